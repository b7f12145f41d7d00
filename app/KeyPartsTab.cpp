// SPDX-License-Identifier: Apache-2.0
#include "app/KeyPartsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"

namespace keymint {
namespace {

// "bytes 1, 9 of 16", "byte 3 of 8" or "every byte of 16", counted from 1.
std::string EvenBytesText(const std::vector<std::size_t>& evenBytes, std::size_t keyLength) {
    if (evenBytes.size() == keyLength) return "every byte of " + std::to_string(keyLength);
    std::string list;
    for (const std::size_t i : evenBytes)
        list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
    return std::string(evenBytes.size() == 1 ? "byte " : "bytes ") + list + " of " +
           std::to_string(keyLength);
}

}  // namespace

TKeyPartsTab::TKeyPartsTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent), Parts{}, PartCheckValues{} {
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
        connect(Parts[i], &QLineEdit::textChanged, this, [this, i] { ShowPartCheckValue(i); });
    }
    ParityKey = AddField("ParityKey", QStringLiteral("Key for parity (hex)"), TFieldReading::Hex);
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
    CombinedKey = AddResult("CombinedKey", QStringLiteral("Combined key"), TResultKind::Key);
    CombinedCheckValue = AddResult("CombinedKcv", QStringLiteral("KCV"), TResultKind::Hex);
    AdjustedKey = AddResult("AdjustedKey", QStringLiteral("Adjusted key"), TResultKind::Key);
    AdjustedCheckValue = AddResult("AdjustedKcv", QStringLiteral("KCV"), TResultKind::Hex);
}

// A component's check value as it is typed; nothing while it is no key.
void TKeyPartsTab::ShowPartCheckValue(int index) {
    std::string part;
    std::string problem;
    std::string checkValue;
    WipeOnExit wipePart(part);
    const bool sound = Parts[index]->Read(part, problem);
    PartCheckValues[index]->setText(sound && KeyCheckValue(part, checkValue)
                                        ? QString::fromStdString("KCV " + BytesToHex(checkValue))
                                        : QString());
}

void TKeyPartsTab::Combine() {
    std::vector<std::string> parts;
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
        if (field != Parts[2] || !part.empty()) parts.push_back(part);
    }
    const TKeyParts keyParts(0);
    TKeyCombination combination;
    const std::int32_t n = keyParts.Combine(parts, combination);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    ClearResults();
    CombinedKey->SetText(BytesToHex(combination.key));
    CombinedCheckValue->SetText(BytesToHex(combination.keyCheckValue));
    ParityKey->SetText(BytesToHex(combination.key));
    std::vector<std::size_t> evenBytes;
    keyParts.CheckParity(combination.key, evenBytes);
    ShowMessage(evenBytes.empty() ? "Combined " + std::to_string(parts.size()) +
                                        " components; odd parity in every byte"
                                  : "Warning: the combined key has even parity in " +
                                        EvenBytesText(evenBytes, combination.key.size()) +
                                        "; \"Adjust parity\" sets odd parity");
}

void TKeyPartsTab::CheckParity() {
    std::string key;
    WipeOnExit wipeKey(key);
    if (!Read(*ParityKey, key)) return;
    const TKeyParts keyParts(0);
    std::vector<std::size_t> evenBytes;
    const std::int32_t n = keyParts.CheckParity(key, evenBytes);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    if (evenBytes.empty()) return ShowMessage("Every byte has odd parity");
    ShowMessage("Even parity in " + EvenBytesText(evenBytes, key.size()) + " (counting from 1)");
}

void TKeyPartsTab::AdjustParity() {
    std::string key;
    std::string adjusted;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeAdjusted(adjusted);
    if (!Read(*ParityKey, key)) return;
    const TKeyParts keyParts(0);
    const std::int32_t n = keyParts.AdjustParity(key, adjusted);
    if (n != 0) return ShowError(n, keyParts.ErrorText(n));
    std::string checkValue;
    KeyCheckValue(adjusted, checkValue);
    AdjustedKey->SetText(BytesToHex(adjusted));
    AdjustedCheckValue->SetText(BytesToHex(checkValue));
    ShowMessage(adjusted == key ? "The key has odd parity already" : "Parity adjusted");
}

}  // namespace keymint
