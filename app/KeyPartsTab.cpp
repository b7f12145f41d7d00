// SPDX-License-Identifier: Apache-2.0
#include "app/KeyPartsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/FieldLook.h"
#include "app/KeyTypeChoice.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "cipher/SystemRandom.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"

namespace keymint {
namespace {

// "bytes 1, 9 of 16", "byte 3 of 8" or "every byte of 16", counted from 1.
std::string EvenBytesText(const std::vector<std::size_t>& evenBytes, std::size_t keyLength) {
    // The caller gives 0-based indexes, none twice, so an equal count means that the whole key is
    // even and a list would say no more.
    if (evenBytes.size() == keyLength) return "every byte of " + std::to_string(keyLength);
    std::string list;
    // Each index goes up by one for the reader: 0 and 8 in a 16-byte key give "bytes 1, 9 of 16".
    for (const std::size_t i : evenBytes)
        list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
    return std::string(evenBytes.size() == 1 ? "byte " : "bytes ") + list + " of " +
           std::to_string(keyLength);
}

}  // namespace

// Builds the rows from top to bottom and ties each button to its command. Some handlers set up
// here reach widgets that are made further down; they read the members through this when they run,
// so those widgets must exist before a signal can come.
TKeyPartsTab::TKeyPartsTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent), Parts{}, PartCheckValues{} {
    KeyTypeChoice = new TKeyTypeChoice("KeyParts", this);
    AddRow(QStringLiteral("Key type"), KeyTypeChoice);
    // The type and the KCV method bear on all three components, so a change of either one works
    // out every label again, not just that of the field last edited.
    connect(KeyTypeChoice, &TKeyTypeChoice::Changed, this, [this] {
        for (int i = 0; i < 3; ++i) ShowPartCheckValue(i);
    });
    const char* names[] = {"Part1", "Part2", "Part3"};
    const char* checkValueNames[] = {"Part1Kcv", "Part2Kcv", "Part3Kcv"};
    for (int i = 0; i < 3; ++i) {
        const QString label = QStringLiteral("Component %1 (hex)").arg(i + 1);
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        Parts[i] =
            new TStrictField(TFieldReading::Hex, QStringLiteral("Component %1").arg(i + 1), row);
        Parts[i]->setObjectName(QLatin1String(names[i]));
        PartCheckValues[i] = new QLabel(row);
        PartCheckValues[i]->setObjectName(QLatin1String(checkValueNames[i]));
        PartCheckValues[i]->setMinimumWidth(
            fontMetrics().horizontalAdvance(QStringLiteral("KCV 00 00 00  ")));
        rowLayout->addWidget(Parts[i], 1);
        rowLayout->addWidget(PartCheckValues[i]);
        AddRow(label, row);
        // The index is captured by value, because the loop variable is gone by the time the user
        // types.
        connect(Parts[i], &QLineEdit::textChanged, this, [this, i] { ShowPartCheckValue(i); });
        WatchInput(Parts[i]);
    }
    ParityKey = AddField("ParityKey", QStringLiteral("Key for parity (hex)"), TFieldReading::Hex);
    // The number beside each caption is the item's data, the length in bytes that Generate reads
    // back; the caption can change freely, the number cannot.
    GenerateLength =
        AddChoice("GenerateLength", QStringLiteral("Generate"),
                  {{"8 bytes", 8}, {"16 bytes", 16}, {"24 bytes", 24}, {"32 bytes", 32}});
    // Index 1 is the 16-byte entry, so it has to move with the list if entries are put before it.
    GenerateLength->setCurrentIndex(1);
    GenerateCount = new QSpinBox(this);
    GenerateCount->setObjectName(QStringLiteral("GenerateCount"));
    // The upper bound comes from TKeyParts itself, so the box cannot ask Generate for more
    // components than that class names as its maximum.
    GenerateCount->setRange(1, static_cast<int>(TKeyParts::kMaxGeneratedParts));
    GenerateCount->setValue(3);
    GenerateCount->setSuffix(QStringLiteral(" components"));
    // Two handlers go along: the first makes the key again from the kept components, the second
    // empties its field. GeneratedKey is assigned only further down, which works because the
    // second one looks the pointer up when it runs.
    ShowGeneratedKey = AddShowKeys(
        "ShowGeneratedKey", QStringLiteral("Show key"),
        QStringLiteral("Shows the generated key beside its components while ticked"),
        [this] { ShowGeneratedKeyNow(); }, [this] { GeneratedKey->Clear(); });
    auto* generateRow = new QWidget(this);
    auto* generateLayout = new QHBoxLayout(generateRow);
    generateLayout->setContentsMargins(0, 0, 0, 0);
    generateLayout->addWidget(GenerateCount);
    generateLayout->addWidget(ShowGeneratedKey);
    generateLayout->addStretch(1);
    AddRow(QString(), generateRow);
    connect(AddButton("CombineParts", QStringLiteral("Combine components"),
                      QStringLiteral("The key is the XOR of the components; it goes to the "
                                     "parity field too")),
            &QPushButton::clicked, this, &TKeyPartsTab::Combine);
    connect(AddButton("CheckParity", QStringLiteral("Check parity"),
                      QStringLiteral("Names the bytes of the parity key that have even parity")),
            &QPushButton::clicked, this, &TKeyPartsTab::CheckParity);
    connect(AddButton("AdjustParity", QStringLiteral("Adjust parity"),
                      QStringLiteral("Flips the lowest bit of each byte of the parity key with "
                                     "even parity")),
            &QPushButton::clicked, this, &TKeyPartsTab::AdjustParity);
    connect(AddButton("GenerateKey", QStringLiteral("Generate"),
                      QStringLiteral("A random key of the type and length in components, each "
                                     "with its check value")),
            &QPushButton::clicked, this, &TKeyPartsTab::Generate);
    GeneratedParts = new QPlainTextEdit(this);
    GeneratedParts->setObjectName(QStringLiteral("GeneratedParts"));
    GeneratedParts->setReadOnly(true);
    GeneratedParts->setFont(FixedPitchFont(font()));
    // Three components whole, each wrapped over two lines at most; more
    // scroll.
    GeneratedParts->setFixedHeight(QFontMetrics(GeneratedParts->font()).lineSpacing() * 6 +
                                   2 * (GeneratedParts->frameWidth() + 4));
    AddRow(QStringLiteral("Generated"), GeneratedParts);
    CombinedKey = AddResult("CombinedKey", QStringLiteral("Combined key"), TResultKind::Key);
    CombinedCheckValue = AddResult("CombinedKcv", QStringLiteral("KCV"), TResultKind::Hex);
    AdjustedKey = AddResult("AdjustedKey", QStringLiteral("Adjusted key"), TResultKind::Key);
    AdjustedCheckValue = AddResult("AdjustedKcv", QStringLiteral("KCV"), TResultKind::Hex);
    GeneratedKey = AddResult("GeneratedKey", QStringLiteral("Generated key"), TResultKind::Key);
    GeneratedCheckValue = AddResult("GeneratedKcv", QStringLiteral("KCV"), TResultKind::Hex);
}

// A component's check value as it is typed; nothing while it is no key.
void TKeyPartsTab::ShowPartCheckValue(int index) {
    std::string part;
    std::string problem;
    std::string checkValue;
    WipeOnExit wipePart(part);
    // The type needs a value from the start, since MethodFor below is asked even when the
    // component was not sound and TypeOf never ran.
    KeyType type = KeyType::Tdes;
    // The tests build on each other: the text must read as hex, then hold at least one byte, and
    // only then is its length matched to a type. The problem text is dropped on purpose of the
    // label: a half-typed component shows a blank, not a fault.
    const bool sound = Parts[index]->Read(part, problem) && !part.empty() &&
                       KeyTypeChoice->TypeOf(part.size(), type, problem);
    const KcvMethod method = KeyTypeChoice->MethodFor(type);
    // KeyCheckValue runs as part of the condition and fills checkValue before the text is put
    // together; when it returns false the label is emptied, so no check value of an earlier text
    // stays.
    PartCheckValues[index]->setText(
        sound && KeyCheckValue(type, method, part, kDefaultKcvLength, checkValue)
            ? QString::fromStdString("KCV (" + std::string(KcvMethodName(method)) + ") " +
                                     BytesToHex(checkValue))
            : QString());
}

TKeyPartsTab::~TKeyPartsTab() { ForgetGeneratedParts(); }

// Each string is overwritten before the vector is cleared, because clear() only gives the memory
// back and leaves the key bytes in it. Generate calls this before it makes new components, and the
// destructor calls it for the last ones.
void TKeyPartsTab::ForgetGeneratedParts() {
    for (std::string& part : FGeneratedParts) SecureWipe(part);
    FGeneratedParts.clear();
}

void TKeyPartsTab::ShowGeneratedKeyNow() {
    // With nothing generated yet there is no first component to take the length from, and front()
    // of an empty vector is undefined.
    if (FGeneratedParts.empty()) return;
    // Zero bytes are the neutral start for XOR: after the first component the key equals that
    // component, and each further one is folded in.
    std::string key(FGeneratedParts.front().size(), '\0');
    WipeOnExit wipeKey(key);
    for (const std::string& part : FGeneratedParts) {
        // Every component must be as long as the first, whose length bounds the loop. For one
        // byte, components 0F, F0 and 3C give FF after two and C3 after three. The XOR is done in
        // int, hence the cast back.
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(key[i] ^ part[i]);
    }
    GeneratedKey->SetText(BytesToHex(key));
}

// Shared by all four commands, which stop when it returns false. It clears the results before it
// shows the fault, so that no key of an earlier command stands beside the message.
bool TKeyPartsTab::ReadType(std::size_t keyLength, KeyType& type) {
    std::string problem;
    if (KeyTypeChoice->TypeOf(keyLength, type, problem)) return true;
    ClearResults();
    ShowMessage("Key type: " + problem);
    return false;
}

void TKeyPartsTab::Combine() {
    std::vector<std::string> parts;
    // A local guard that wipes the collected components on every way out, the early returns
    // included. It holds a reference, so it must be declared after the vector: locals are
    // destroyed in reverse order, and the strings are still there when it runs.
    struct WipeParts {
        std::vector<std::string>& parts;
        ~WipeParts() {
            for (std::string& part : parts) SecureWipe(part);
        }
    } wipeParts{parts};
    for (TStrictField* field : Parts) {
        std::string part;
        WipeOnExit wipePart(part);
        if (!Read(*field, part)) return;
        // Only the third field may drop out. An empty first or second component stays in the list,
        // so the list has at least two entries and front() below is valid. push_back copies, which
        // is why part and the list each have their own wipe.
        if (field != Parts[2] || !part.empty()) parts.push_back(part);
    }
    KeyType type = KeyType::Tdes;
    // The first component alone decides the type here: with the type left to its length, 16 bytes
    // make it Triple-DES.
    if (!ReadType(parts.front().size(), type)) return;
    const KcvMethod method = KeyTypeChoice->MethodFor(type);
    const TKeyParts keyParts(0);
    TKeyCombination combination;
    // When the KCV method does not suit the type, the components are still combined, by the
    // overload that takes neither. A fault in the components themselves is thus reported ahead of
    // the fault in the method.
    const std::int32_t n =
        KcvMethodFits(method, type)
            ? keyParts.Combine(type, method, kDefaultKcvLength, parts, combination)
            : keyParts.Combine(parts, combination);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    // Reached only when the components combined without error. The key is still not shown, since
    // the check value could not be given by the method chosen.
    if (!KcvMethodFits(method, type)) {
        ClearResults();
        return ShowMessage(std::string("KCV method: ") + KcvMethodFaultText(method, type));
    }
    ClearResults();
    CombinedKey->SetText(BytesToHex(combination.key));
    CombinedCheckValue->SetText(BytesToHex(combination.keyCheckValue));
    ParityKey->SetText(BytesToHex(combination.key));
    const std::string combined = "Combined " + std::to_string(parts.size()) +
                                 " components (KCV by " + std::string(KcvMethodName(method)) + ")";
    // AES gives no meaning to parity bits, so the check below is for DES and Triple-DES keys
    // alone.
    if (type == KeyType::Aes) return ShowMessage(combined + "; an AES key has no parity");
    std::vector<std::size_t> evenBytes;
    // Even parity is a normal outcome of sound components: XOR of two odd bytes is even, as 01 ^
    // 02 = 03 with two bits set. Two components of odd parity therefore give a key that is even in
    // every byte, while three give an odd one.
    keyParts.CheckParity(combination.key, evenBytes);
    ShowMessage(evenBytes.empty() ? combined + "; odd parity in every byte"
                                  : "Warning: the combined key has even parity in " +
                                        EvenBytesText(evenBytes, combination.key.size()) +
                                        "; \"Adjust parity\" sets odd parity");
}

void TKeyPartsTab::CheckParity() {
    std::string key;
    WipeOnExit wipeKey(key);
    KeyType type = KeyType::Tdes;
    // The order matters: the type is looked up by the length of the key, which is known only after
    // the field was read. Both calls show their own fault, so there is nothing to add here.
    if (!Read(*ParityKey, key) || !ReadType(key.size(), type)) return;
    const TKeyParts keyParts(0);
    std::vector<std::size_t> evenBytes;
    const std::int32_t n = keyParts.CheckParity(type, key, evenBytes);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    if (evenBytes.empty()) return ShowMessage("Every byte has odd parity");
    ShowMessage("Even parity in " + EvenBytesText(evenBytes, key.size()) + " (counting from 1)");
}

void TKeyPartsTab::AdjustParity() {
    std::string key;
    std::string adjusted;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeAdjusted(adjusted);
    KeyType type = KeyType::Tdes;
    // As in CheckParity, the key is read first and its length then settles the type.
    if (!Read(*ParityKey, key) || !ReadType(key.size(), type)) return;
    const TKeyParts keyParts(0);
    // The result goes to a string of its own, so the key as typed is still there for the
    // comparison at the end. A byte 03 has two bits set and becomes 02; a byte 01 is odd and
    // stays. DES does not use the lowest bit of a key byte, so the adjusted key enciphers just as
    // before.
    const std::int32_t n = keyParts.AdjustParity(type, key, adjusted);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    std::string checkValue;
    KeyCheckValue(type, KeyTypeChoice->MethodFor(type), adjusted, kDefaultKcvLength, checkValue);
    AdjustedKey->SetText(BytesToHex(adjusted));
    AdjustedCheckValue->SetText(BytesToHex(checkValue));
    // Equal bytes mean that nothing was flipped; the result fields are filled in that case too.
    ShowMessage(adjusted == key ? "The key has odd parity already" : "Parity adjusted");
}

void TKeyPartsTab::Generate() {
    const auto length = static_cast<std::size_t>(GenerateLength->currentData().toInt());
    KeyType type = KeyType::Tdes;
    // The old components leave the screen and the memory before anything can be refused, so a
    // failed request never leaves components that look like its result.
    GeneratedParts->clear();
    ForgetGeneratedParts();
    // With the type left to the length, 16 bytes make a Triple-DES key; with AES named, the same
    // length makes an AES-128 key, and 8 bytes are refused.
    if (!ReadType(length, type)) return;
    const KcvMethod method = KeyTypeChoice->MethodFor(type);
    const TKeyParts keyParts(0);
    TKeyGeneration generation;
    const std::int32_t n =
        keyParts.Generate(type, length, static_cast<std::size_t>(GenerateCount->value()), method,
                          kDefaultKcvLength, SystemRandom, generation);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    // This has to come before the fields are filled below, or it would empty them again.
    ClearResults();
    QString lines;
    for (std::size_t i = 0; i < generation.parts.size(); ++i) {
        std::string line = "Component " + std::to_string(i + 1) + ": " +
                           BytesToHex(generation.parts[i]) + "   KCV (" +
                           std::string(KcvMethodName(method)) + ") " +
                           BytesToHex(generation.partCheckValues[i]);
        lines += QString::fromStdString(line) + u'\n';
        SecureWipe(line);
        // The raw bytes are kept beside the text on screen, so that ticking "Show key" later needs
        // no parsing. They must all be in place before ShowGeneratedKeyNow is called below, which
        // works from this list only.
        FGeneratedParts.push_back(generation.parts[i]);
    }
    // Each line was added with a line break after it; trimming takes off the last one, which would
    // show as an empty line.
    GeneratedParts->setPlainText(lines.trimmed());
    // The check value of the whole key is shown even while the key is hidden.
    GeneratedCheckValue->SetText(BytesToHex(generation.keyCheckValue));
    if (ShowGeneratedKey->isChecked()) ShowGeneratedKeyNow();
    ShowMessage("Generated a " + std::to_string(length) + "-byte key in " +
                std::to_string(generation.parts.size()) + " component" +
                (generation.parts.size() == 1 ? "" : "s") + " (KCV by " +
                std::string(KcvMethodName(method)) + ")" +
                (ShowGeneratedKey->isChecked() ? "" : "; the key itself shows with \"Show key\""));
}

}  // namespace keymint
