// SPDX-License-Identifier: Apache-2.0
#include "app/DiagnosisTab.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>

#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/Diagnosis.h"

namespace keymint {
namespace {

// Turns one set of inputs into a text report on which key use and padding fit. FromMainWindow and
// Diagnose each fill a TInputs and pass it to Run, which asks the diagnosis for up to three
// sections. Run writes their findings to Report, and puts notes on empty inputs and the first
// error on the message line.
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
    AddBaseKeySource(QStringLiteral("The main window's key field (the base key)"));
    Message = AddMemo("DiagnosisMessage", QStringLiteral("Message"), TFieldReading::Text);
    MessageIsHex->setObjectName(QStringLiteral("MessageIsHex"));
    MessageIsHex->setProperty(kRememberedProperty, true);
    AddRow(QString(), MessageIsHex);
    // The memo starts in the Text reading, which agrees with an unticked box; after that, each
    // toggle switches the reading so the same characters are taken as text or as hex.
    connect(MessageIsHex, &QCheckBox::toggled, this, [this](bool hex) {
        Message->SetReading(hex ? TFieldReading::Hex : TFieldReading::Text);
    });
    CipherText = AddField("DiagnosisCipherText", QStringLiteral("Peer's cipher text (hex)"),
                          TFieldReading::Hex);
    Mac = AddField("DiagnosisMac", QStringLiteral("Peer's MAC (hex)"), TFieldReading::Hex);
    connect(AddButton("WhyNoMatch", QStringLiteral("Why don't these match?"),
                      QStringLiteral("Diagnoses the main window's key field and memos as "
                                     "they stand; this tab's fields stay as they are")),
            &QPushButton::clicked, this, &TDiagnosisTab::FromMainWindow);
    connect(AddButton("Diagnose", QStringLiteral("Diagnose"),
                      QStringLiteral("Tries the plain key and every variant, padding on and off")),
            &QPushButton::clicked, this, &TDiagnosisTab::Diagnose);
    Report->setObjectName(QStringLiteral("DiagnosisReport"));
    Report->setReadOnly(true);
    AddRow(QStringLiteral("Report"), Report);
}

QString TDiagnosisTab::ReportText() const { return Report->toPlainText(); }

// One run's inputs. The destructor wipes the key and message on every way out, including
// Diagnose's early return when a field can't be read.
struct TDiagnosisTab::TInputs {
    std::string key;
    std::string message;
    std::string cipherText;
    std::string peerMac;
    // FromMainWindow relies on this default; Diagnose sets it from the key source.
    bool mainKeyField = true;  // the key is the main window's key field
    std::string taken;         // what was taken, leading the message line
    ~TInputs() {
        SecureWipe(key);
        SecureWipe(message);
    }
};

void TDiagnosisTab::FromMainWindow() {
    const auto [left, right] = Link().memos();
    TInputs inputs;
    inputs.key = Link().keyField();
    inputs.message = left;
    inputs.cipherText = HexToBytes(right);  // the main window's own reading of its memo
    // With both memos empty this reads "the left memo (empty) and the right memo (no cipher
    // text)". peerMac stays empty on this path, so Run makes no MAC section.
    inputs.taken = "From the main window: the key field, the left memo (" +
                   (left.empty() ? std::string("empty") : ByteCount(left.size()) + " of text") +
                   ") and the right memo (" +
                   (inputs.cipherText.empty() ? std::string("no cipher text")
                                              : ByteCount(inputs.cipherText.size())) +
                   ")";
    Run(inputs);
}

void TDiagnosisTab::Diagnose() {
    TInputs inputs;
    // Cleared before reading, so a field that fails to read doesn't leave the previous run's
    // report standing. The reads stop at the first failure.
    Report->clear();
    if (!ReadKey(inputs.key) || !Read(*Message, inputs.message) ||
        !Read(*CipherText, inputs.cipherText) || !Read(*Mac, inputs.peerMac))
        return;
    inputs.mainKeyField = !KeySource()->UsesOwnKey();
    Run(inputs);
}

void TDiagnosisTab::Run(const TInputs& inputs) {
    Report->clear();
    // The key use chosen in the main window, named when the finding lies
    // under another; an own key has no choice.
    const int chosen = inputs.mainKeyField ? Link().chosenUse() : -1;
    const TDiagnosis diagnosis(0);
    std::string lines;
    std::string error;
    bool found = false;
    // Runs one diagnosis and appends its lines under the title. A failing section adds no lines
    // and doesn't stop the later ones; only the first error is kept, while found stays true once
    // any section has matched.
    auto section = [&](const char* title, bool messageGiven, const std::string& peer,
                       bool peerIsMac) {
        TDiagnosisRequest request;
        request.key = inputs.key;
        request.messageGiven = messageGiven;
        request.message = messageGiven ? inputs.message : "";
        request.peer = peer;
        request.peerIsMac = peerIsMac;
        request.chosenUse = chosen;
        TDiagnosisOutcome outcome;
        const std::int32_t n = diagnosis.Diagnose(request, outcome);
        if (n != 0 && error.empty())
            error = "Error " + std::to_string(n) + ": " + diagnosis.ErrorText(n);
        if (n == 0) lines += std::string(title) + "\n" + Lines(outcome.lines);
        found = found || (n == 0 && outcome.found);
    };
    // Cipher text with a message gives both the "Cipher text" and "Decryption" sections; without a
    // message it gives only "Decryption". A MAC is tried even over an empty message.
    const bool message = !inputs.message.empty();
    if (!inputs.cipherText.empty() && message)
        section("Cipher text:", true, inputs.cipherText, false);
    if (!inputs.cipherText.empty()) section("Decryption:", false, inputs.cipherText, false);
    if (!inputs.peerMac.empty()) section("MAC:", true, inputs.peerMac, true);
    std::vector<std::string> notes;
    if (!inputs.taken.empty()) notes.push_back(inputs.taken);
    // At most one of these three notes is added. With cipher text, a MAC and no message, the MAC
    // note wins because it is tested first.
    if (inputs.cipherText.empty() && inputs.peerMac.empty())
        notes.push_back("give the peer's cipher text or MAC to compare with");
    else if (!message && !inputs.peerMac.empty())
        notes.push_back("the message is empty: the MAC was tried over no bytes");
    else if (!message)
        notes.push_back("the message is empty: only the decryption was tried");
    // What made the main window's text when it matches nothing here.
    if (!found && !lines.empty() && inputs.mainKeyField && Link().keyReport) {
        // Reached only when at least one section ran without error and none matched, so a run that
        // only failed isn't blamed on stale variants.
        const std::string stale = StaleVariantsWarning(Link().keyReport());
        if (!stale.empty()) lines += "Likely cause, no match: " + stale + "\n";
    }
    Report->setPlainText(QString::fromStdString(lines).trimmed());
    if (!error.empty()) notes.push_back(error);
    std::string text;
    // Joins the notes with "; ". The guard below keeps text[0] off an empty string, and the cast
    // to unsigned char is needed because toupper is undefined for negative char values.
    for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    ShowMessage(text);
}

}  // namespace keymint
