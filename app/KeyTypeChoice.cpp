// SPDX-License-Identifier: Apache-2.0
#include "app/KeyTypeChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/StatusText.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {
namespace {

// Stands in the item data of both boxes for "not named", so it must differ from every KeyType and
// KcvMethod value.
constexpr int kByDefault = -1;

std::string CheckValueTextOf(const std::string& key, KeyType type, KcvMethod method) {
    std::string checkValue;
    // The pair is tested first, and a method that does not suit the type gives the reason in place
    // of a check value. The caller has already matched the type to the length of the key.
    if (!KcvMethodFits(method, type))
        return ByteCount(key.size()) + ": " + KcvMethodFaultText(method, type);
    KeyCheckValue(type, method, key, kDefaultKcvLength, checkValue);
    return ByteCount(key.size()) + ", KCV (" + std::string(KcvMethodName(method)) + ") " +
           BytesToHex(checkValue);
}

}  // namespace

// For places without a type box: the type comes from the length and the method from the type. A
// length that belongs to no type gives a text that names the lengths allowed.
std::string DefaultCheckValueText(const std::string& key) {
    KeyType type = KeyType::Tdes;
    if (!DefaultKeyType(key.size(), type))
        return ByteCount(key.size()) +
               ": a key has 8 bytes (DES), 16 or 24 (Triple-DES) or 32 (AES)";
    return CheckValueTextOf(key, type, DefaultKcvMethod(type));
}

TKeyTypeChoice::TKeyTypeChoice(const char* name, QWidget* parent)
    : QWidget(parent), Type(new QComboBox(this)), Method(new QComboBox(this)) {
    // The stem keeps the object names of several choosers apart: "KeyParts" gives
    // "KeyPartsKeyType" and "KeyPartsKcvMethod".
    const QString stem = QLatin1String(name);
    Type->setObjectName(stem + QStringLiteral("KeyType"));
    Method->setObjectName(stem + QStringLiteral("KcvMethod"));
    Type->addItem(QStringLiteral("type by length"), kByDefault);
    Type->addItem(QStringLiteral("DES"), int(KeyType::Des));
    Type->addItem(QStringLiteral("Triple-DES"), int(KeyType::Tdes));
    Type->addItem(QStringLiteral("AES"), int(KeyType::Aes));
    Type->setToolTip(
        QStringLiteral("By length: 8 bytes DES, 16 and 24 Triple-DES, 32 AES; an "
                       "AES-128 or AES-192 key must be named AES"));
    Method->addItem(QStringLiteral("KCV by type"), kByDefault);
    for (const KcvMethod method : {KcvMethod::Zeros, KcvMethod::Cmac})
        Method->addItem(QStringLiteral("KCV ") + QLatin1String(KcvMethodName(method)), int(method));
    Method->setToolTip(
        QStringLiteral("zeros: a zero block enciphered (DES, Triple-DES; for AES "
                       "what older HSMs print); CMAC of a zero block (the only "
                       "method the standard allows for AES)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Type);
    layout->addWidget(Method);
    layout->addStretch(1);
    // Connected only after the items are in, because the first item added moves the index from -1
    // to 0 and would send Changed during construction.
    connect(Type, &QComboBox::currentIndexChanged, this, &TKeyTypeChoice::Changed);
    connect(Method, &QComboBox::currentIndexChanged, this, &TKeyTypeChoice::Changed);
}

bool TKeyTypeChoice::TypeOf(std::size_t keyLength, KeyType& type, std::string& problem) const {
    const int chosen = Type->currentData().toInt();
    if (chosen == kByDefault) {
        // By length, 16 bytes always come out as Triple-DES; an AES key of that length passes only
        // by the named branch below.
        if (DefaultKeyType(keyLength, type)) return true;
        problem = ByteCount(keyLength) +
                  ": no type by that length (8 DES, 16 or 24 Triple-DES, 32 AES; name AES for "
                  "16 or 24 bytes)";
        return false;
    }
    // The cast is sound because the item data other than kByDefault were made from KeyType values.
    // The type is written before the length is tested, so the caller must not use it after false:
    // AES with 8 bytes sets it and is then refused.
    type = static_cast<KeyType>(chosen);
    if (KeyLengthFits(type, keyLength)) return true;
    problem = ByteCount(keyLength) + (type == KeyType::Aes ? ": an " : ": a ") +
              KeyTypeCaption(type) + " key has " + KeyLengthsText(type);
    return false;
}

// A method chosen by name is returned as it is, whether or not it suits the type; callers that
// need to know ask KcvMethodFits.
KcvMethod TKeyTypeChoice::MethodFor(KeyType type) const {
    const int chosen = Method->currentData().toInt();
    return chosen == kByDefault ? DefaultKcvMethod(type) : static_cast<KcvMethod>(chosen);
}

std::string TKeyTypeChoice::CheckValueText(const std::string& key) const {
    KeyType type = KeyType::Tdes;
    std::string problem;
    // The fault takes the place of the check value in the text, so a caller can show whatever
    // comes back.
    if (!TypeOf(key.size(), type, problem)) return problem;
    return CheckValueTextOf(key, type, MethodFor(type));
}

}  // namespace keymint
