// SPDX-License-Identifier: Apache-2.0
#include "app/DiagnosisTab.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/Diagnosis.h"

namespace keymint {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TDiagnosisTab::TDiagnosisTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      MessageIsHex(new QCheckBox(QStringLiteral("Message is hex text"), this)),
      Report(new QPlainTextEdit(this)) {
    AddKeySource(link.keyField, QStringLiteral("The main window's key field (the base key)"));
    Message = AddMemo("DiagnosisMessage", QStringLiteral("Message"), TFieldReading::Text);
    MessageIsHex->setObjectName(QStringLiteral("MessageIsHex"));
    AddRow(QString(), MessageIsHex);
    connect(MessageIsHex, &QCheckBox::toggled, this, [this](bool hex) {
        Message->SetReading(hex ? TFieldReading::Hex : TFieldReading::Text);
    });
    CipherText = AddField("DiagnosisCipherText", QStringLiteral("Peer's cipher text (hex)"),
                          TFieldReading::Hex);
    Mac = AddField("DiagnosisMac", QStringLiteral("Peer's MAC (hex)"), TFieldReading::Hex);
    connect(AddButton("WhyNoMatch", QStringLiteral("Why don't these match?"),
                      QStringLiteral("Takes the main window's key field and memos, then "
                                     "diagnoses")),
            &QPushButton::clicked, this, &TDiagnosisTab::FromMainWindow);
    connect(AddButton("Diagnose", QStringLiteral("Diagnose"),
                      QStringLiteral("Tries the plain key and every variant, padding on and off")),
            &QPushButton::clicked, this, &TDiagnosisTab::Diagnose);
    Report->setObjectName(QStringLiteral("DiagnosisReport"));
    Report->setReadOnly(true);
    AddRow(QStringLiteral("Report"), Report);
}

QString TDiagnosisTab::ReportText() const { return Report->toPlainText(); }

void TDiagnosisTab::FromMainWindow() {
    const auto [left, right] = Link().memos();
    KeySource()->UseMainKey();
    Message->SetText(left);
    MessageIsHex->setChecked(false);
    CipherText->SetText(BytesToHex(HexToBytes(right)));
    Diagnose();
}

void TDiagnosisTab::Diagnose() {
    std::string key;
    std::string message;
    std::string cipherText;
    std::string peerMac;
    WipeOnExit wipeKey(key);
    Report->clear();
    if (!ReadKey(key) || !Read(*Message, message) || !Read(*CipherText, cipherText) ||
        !Read(*Mac, peerMac))
        return;
    const TDiagnosis diagnosis(0);
    std::string lines;
    std::string error;
    auto section = [&](const char* title, std::int32_t n, const std::vector<std::string>& report) {
        if (n != 0 && error.empty())
            error = "Error " + std::to_string(n) + ": " + diagnosis.ErrorText(n);
        if (n == 0) lines += std::string(title) + "\n" + Lines(report);
    };
    if (!cipherText.empty() && !message.empty()) {
        std::vector<TCipherTrial> trials;
        const std::int32_t n = diagnosis.Cipher(key, message, cipherText, trials);
        section("Cipher text:", n, keymint::Report(trials));
    }
    if (!cipherText.empty()) {
        std::vector<TDecryptTrial> trials;
        const std::int32_t n = diagnosis.Decryption(key, cipherText, trials);
        section("Decryption:", n, keymint::Report(trials));
        for (TDecryptTrial& trial : trials) SecureWipe(trial.plainText);
    }
    if (!peerMac.empty()) {
        std::vector<TMacTrial> trials;
        const std::int32_t n = diagnosis.Mac(key, message, peerMac, trials);
        section("MAC:", n, keymint::Report(trials));
    }
    Report->setPlainText(QString::fromStdString(lines).trimmed());
    if (!error.empty()) return ShowMessage(error);
    ShowMessage(lines.empty() ? "Give the peer's cipher text or MAC to compare with." : "");
}

}  // namespace keymint
