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
    MessageIsHex->setProperty(kRememberedProperty, true);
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
    WipeOnExit wipeMessage(message);
    Report->clear();
    if (!ReadKey(key) || !Read(*Message, message) || !Read(*CipherText, cipherText) ||
        !Read(*Mac, peerMac))
        return;
    // The key use chosen in the main window, named when the finding lies
    // under another; an own key has no choice.
    const int chosen = KeySource()->UsesOwnKey() ? -1 : Link().chosenUse();
    const TDiagnosis diagnosis(0);
    std::string lines;
    std::string error;
    auto section = [&](const char* title, bool messageGiven, const std::string& peer,
                       bool peerIsMac) {
        TDiagnosisRequest request;
        request.key = key;
        request.messageGiven = messageGiven;
        request.message = messageGiven ? message : "";
        request.peer = peer;
        request.peerIsMac = peerIsMac;
        request.chosenUse = chosen;
        TDiagnosisOutcome outcome;
        const std::int32_t n = diagnosis.Diagnose(request, outcome);
        if (n != 0 && error.empty())
            error = "Error " + std::to_string(n) + ": " + diagnosis.ErrorText(n);
        if (n == 0) lines += std::string(title) + "\n" + Lines(outcome.lines);
    };
    if (!cipherText.empty() && !message.empty()) section("Cipher text:", true, cipherText, false);
    if (!cipherText.empty()) section("Decryption:", false, cipherText, false);
    if (!peerMac.empty()) section("MAC:", true, peerMac, true);
    Report->setPlainText(QString::fromStdString(lines).trimmed());
    if (!error.empty()) return ShowMessage(error);
    ShowMessage(lines.empty() ? "Give the peer's cipher text or MAC to compare with." : "");
}

}  // namespace keymint
