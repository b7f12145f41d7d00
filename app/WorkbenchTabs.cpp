// SPDX-License-Identifier: Apache-2.0
#include "app/WorkbenchTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/Edit.h"
#include "app/KeySource.h"
#include "app/Memo.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/Diagnosis.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"
#include "payment/Mac.h"
#include "payment/PinBlock.h"

namespace keymint {
namespace {

// Runs the workbench's MAC, PIN block, key parts and diagnosis tabs on a base widget that stacks a
// key source, a form of fields, a row of buttons and a result box. Apart from Combine, which takes
// its components from its own fields, a calculation reads the key afresh from the key source at
// each click, hands it with the field contents to a core unit, and shows either the result or the
// unit's error number and words. A status of 0 means success. Derived constructors only add rows
// and buttons, so the base must be built first.
std::string ErrorLine(std::int32_t error, const std::string& words) {
    return "Error " + std::to_string(error) + ": " + words;
}

// Ends the last line with a newline too, so that Diagnose can append one section straight after
// another; ShowResult trims the final one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Each item's number is stored as its user data, and the handlers cast that to the core unit's
// enum. The position in the list does not matter: "3: retail MAC" sits at index 1 but yields 3.
// Changing a number here changes what the core unit is asked for.
QComboBox* Choice(QWidget* parent, const char* name,
                  std::initializer_list<std::pair<const char*, int>> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& [caption, value] : items) box->addItem(QLatin1String(caption), value);
    return box;
}

// Hands back the same pointer with its own type, so that a control can be created, named and
// stored within one member initializer.
template <class Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

}  // namespace

// ---- TWorkbenchTab ----

TWorkbenchTab::TWorkbenchTab(TMainKey mainKey, QWidget* parent)
    : QWidget(parent),
      FKeySource(new TKeySource(std::move(mainKey), this)),
      FFields(new QFormLayout),
      FButtons(new QHBoxLayout),
      FResult(Named(new QPlainTextEdit(this), "Result")) {
    FResult->setReadOnly(true);
    // FFields and FButtons were created without a parent; addLayout below gives them to this
    // layout, which then owns them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FKeySource);
    layout->addLayout(FFields);
    layout->addLayout(FButtons);
    // Only the result box has a stretch factor, so it takes the spare height when the tab grows.
    layout->addWidget(FResult, 1);
}

void TWorkbenchTab::AddRow(const QString& label, QWidget* field) { FFields->addRow(label, field); }

QString TWorkbenchTab::ResultText() const { return FResult->toPlainText(); }

// Replaces whatever was shown before. The string is read as UTF-8, which is why the handlers turn
// raw key, MAC and block bytes into hex first.
void TWorkbenchTab::ShowResult(const std::string& lines) {
    FResult->setPlainText(QString::fromStdString(lines).trimmed());
}

QPushButton* TWorkbenchTab::AddButton(const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, this), name);
    FButtons->addWidget(button);
    return button;
}

// ---- MAC ----

TMacTab::TMacTab(TMainKey mainKey, QWidget* parent)
    : TWorkbenchTab(std::move(mainKey), parent),
      Algorithm(Choice(this, "Algorithm", {{"1: CBC-MAC", 1}, {"3: retail MAC", 3}})),
      Padding(Choice(this, "Padding",
                     {{"1: zeros", 1}, {"2: $80, then zeros", 2}, {"3: length block", 3}})),
      Length(Named(new QSpinBox(this), "MacLength")),
      Message(Named(new TMemo(this), "MacMessage")) {
    // The spin box holds its value within 4 to 8, so the cast to std::size_t in Compute never sees
    // a negative number.
    Length->setRange(4, 8);
    Length->setValue(8);
    AddRow(QStringLiteral("Algorithm"), Algorithm);
    AddRow(QStringLiteral("Padding method"), Padding);
    AddRow(QStringLiteral("MAC bytes"), Length);
    AddRow(QStringLiteral("Message (hex)"), Message);
    connect(AddButton("ComputeMac", QStringLiteral("Compute MAC")), &QPushButton::clicked, this,
            &TMacTab::Compute);
}

void TMacTab::Compute() {
    std::string key = KeySource().Key();
    WipeOnExit wipeKey(key);
    TMac mac(0);
    std::string result;
    const std::int32_t n =
        mac.Compute(static_cast<TMacAlgorithm>(Algorithm->currentData().toInt()),
                    static_cast<TMacPadding>(Padding->currentData().toInt()), key,
                    HexToBytes(Message->Text()), static_cast<std::size_t>(Length->value()), result);
    // The error words come from the same object that returned the code.
    ShowResult(n == 0 ? "MAC: " + BytesToHex(result) : ErrorLine(n, mac.ErrorText(n)));
}

// ---- PIN block ----

TPinBlockTab::TPinBlockTab(TMainKey mainKey, QWidget* parent)
    : TWorkbenchTab(std::move(mainKey), parent),
      Format(Choice(this, "PinFormat", {{"ISO 0", 0}, {"ISO 1", 1}, {"ISO 3", 3}})),
      Pin(Named(new TEdit(this), "Pin")),
      Pan(Named(new TEdit(this), "Pan")),
      Block(Named(new TEdit(this), "PinBlock")) {
    AddRow(QStringLiteral("Format"), Format);
    AddRow(QStringLiteral("PIN"), Pin);
    AddRow(QStringLiteral("PAN"), Pan);
    AddRow(QStringLiteral("PIN block (hex)"), Block);
    connect(AddButton("BuildPinBlock", QStringLiteral("Build PIN block")), &QPushButton::clicked,
            this, &TPinBlockTab::Build);
    connect(AddButton("OpenPinBlock", QStringLiteral("Open PIN block")), &QPushButton::clicked,
            this, &TPinBlockTab::Open);
}

// A built block goes into the block field as well as the result box, so that Open can be pressed
// next without copying anything.
void TPinBlockTab::Build() {
    std::string key = KeySource().Key();
    std::string pin = Pin->Text();
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    TPinBlock pinBlock(0);
    std::string block;
    const std::int32_t n = pinBlock.Build(static_cast<TPinFormat>(Format->currentData().toInt()),
                                          key, pin, Pan->Text(), block);
    // Leaves before the block field is touched, so after a failure it still holds its earlier
    // text, which need not belong to the PIN now entered.
    if (n != 0) return ShowResult(ErrorLine(n, pinBlock.ErrorText(n)));
    Block->SetText(BytesToHex(block));
    ShowResult("PIN block: " + BytesToHex(block));
}

// Takes the block from the field, whether Build put it there or the user typed it, and needs the
// format and PAN to be set as well.
void TPinBlockTab::Open() {
    std::string key = KeySource().Key();
    WipeOnExit wipeKey(key);
    TPinBlock pinBlock(0);
    std::string pin;
    // The guard is attached while pin is still empty, before Open can fill it, so it covers
    // success and failure alike.
    WipeOnExit wipePin(pin);
    const std::int32_t n = pinBlock.Open(static_cast<TPinFormat>(Format->currentData().toInt()),
                                         key, HexToBytes(Block->Text()), Pan->Text(), pin);
    ShowResult(n == 0 ? "PIN: " + pin : ErrorLine(n, pinBlock.ErrorText(n)));
}

// ---- Key parts ----

TKeyPartsTab::TKeyPartsTab(TMainKey mainKey, QWidget* parent)
    : TWorkbenchTab(std::move(mainKey), parent), Parts{} {
    const char* names[] = {"Part1", "Part2", "Part3"};
    for (int i = 0; i < 3; ++i) {
        Parts[i] = Named(new TEdit(this), names[i]);
        AddRow(QStringLiteral("Component %1 (hex)").arg(i + 1), Parts[i]);
    }
    connect(AddButton("CombineParts", QStringLiteral("Combine components")), &QPushButton::clicked,
            this, &TKeyPartsTab::Combine);
    // Both parity buttons work on the key source's key, not on the components typed above or on
    // the result of Combine.
    connect(AddButton("CheckParity", QStringLiteral("Check parity of the key")),
            &QPushButton::clicked, this, &TKeyPartsTab::CheckParity);
    connect(AddButton("AdjustParity", QStringLiteral("Adjust parity of the key")),
            &QPushButton::clicked, this, &TKeyPartsTab::AdjustParity);
}

// Joins the typed components into one key and shows its check value, followed by one for each
// component.
void TKeyPartsTab::Combine() {
    std::vector<std::string> parts;
    for (TEdit* field : Parts) {
        std::string text = field->Text();
        // Declared inside the loop, so each field's text has its own guard, which ends with that
        // turn.
        WipeOnExit wipeText(text);
        // Only the third component is optional. With Part3 blank the unit gets two parts; a blank
        // Part1 or Part2 is still passed on, so the unit can judge it and the other parts keep
        // their numbers.
        if (field != Parts[2] || !text.empty()) parts.push_back(HexToBytes(text));
    }
    TKeyParts keyParts(0);
    TKeyCombination combination;
    const std::int32_t n = keyParts.Combine(parts, combination);
    // Wiping comes before the status check because the error path returns early.
    for (std::string& part : parts) SecureWipe(part);
    if (n != 0) return ShowResult(ErrorLine(n, keyParts.ErrorText(n)));
    std::string lines =
        "Key: " + BytesToHex(combination.key) + "\nKCV: " + BytesToHex(combination.keyCheckValue);
    for (std::size_t i = 0; i < combination.partCheckValues.size(); ++i) {
        lines += "\nComponent " + std::to_string(i + 1) +
                 " KCV: " + BytesToHex(combination.partCheckValues[i]);
    }
    ShowResult(lines);
}

// A nonzero status means that the check could not be made; an even byte is not an error but an
// entry in evenBytes.
void TKeyPartsTab::CheckParity() {
    std::string key = KeySource().Key();
    WipeOnExit wipeKey(key);
    TKeyParts keyParts(0);
    std::vector<std::size_t> evenBytes;
    const std::int32_t n = keyParts.CheckParity(key, evenBytes);
    if (n != 0) return ShowResult(ErrorLine(n, keyParts.ErrorText(n)));
    if (evenBytes.empty()) return ShowResult("Every byte has odd parity");
    std::string list;
    for (std::size_t position : evenBytes) {
        // Positions count from 0 in the list and from 1 on screen: {0, 7} is shown as "1, 8".
        list += (list.empty() ? "" : ", ") + std::to_string(position + 1);
    }
    ShowResult("Even parity in byte " + list + " (counting from 1)");
}

// Shows the adjusted key without writing it back, so the key source keeps the key as it was. The
// check value is taken from the adjusted bytes.
void TKeyPartsTab::AdjustParity() {
    std::string key = KeySource().Key();
    std::string adjusted;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeAdjusted(adjusted);
    TKeyParts keyParts(0);
    const std::int32_t n = keyParts.AdjustParity(key, adjusted);
    if (n != 0) return ShowResult(ErrorLine(n, keyParts.ErrorText(n)));
    std::string checkValue;
    KeyCheckValue(adjusted, checkValue);
    ShowResult("Adjusted key: " + BytesToHex(adjusted) + "\nKCV: " + BytesToHex(checkValue));
}

// ---- Diagnosis ----

TDiagnosisTab::TDiagnosisTab(TMainKey mainKey, TMainMemos mainMemos, QWidget* parent)
    : TWorkbenchTab(std::move(mainKey), parent),
      Message(Named(new TMemo(this), "DiagnosisMessage")),
      MessageIsHex(
          Named(new QCheckBox(QStringLiteral("Message is hex text"), this), "MessageIsHex")),
      CipherText(Named(new TEdit(this), "DiagnosisCipherText")),
      Mac(Named(new TEdit(this), "DiagnosisMac")),
      FMainMemos(std::move(mainMemos)) {
    AddRow(QStringLiteral("Message"), Message);
    AddRow(QString(), MessageIsHex);
    AddRow(QStringLiteral("Peer's cipher text (hex)"), CipherText);
    AddRow(QStringLiteral("Peer's MAC (hex)"), Mac);
    connect(AddButton("WhyNoMatch", QStringLiteral("Why don't these match?")),
            &QPushButton::clicked, this, &TDiagnosisTab::FromMainWindow);
    connect(AddButton("Diagnose", QStringLiteral("Diagnose")), &QPushButton::clicked, this,
            &TDiagnosisTab::Diagnose);
}

// Fills the tab from the main window's two memos, the left as message and the right as cipher
// text, then diagnoses at once. The key source has to be switched to the main key before Diagnose,
// which reads the key from there. The MAC field is left alone, so a MAC already entered is tried
// against the new message.
void TDiagnosisTab::FromMainWindow() {
    const auto [left, right] = FMainMemos();
    KeySource().UseMainKey();
    Message->SetText(left);
    // The left memo is taken as plain text; with the box still ticked, Diagnose would decode it as
    // hex.
    MessageIsHex->setChecked(false);
    // Decoding and encoding again puts the text into the uniform form that BytesToHex writes.
    CipherText->SetText(BytesToHex(HexToBytes(right)));
    Diagnose();
}

// The filled fields decide which trials run. Cipher text alone gives only the decryption section,
// cipher text with a message adds the comparison before it, and a MAC is tried even when the
// message is empty.
void TDiagnosisTab::Diagnose() {
    std::string key = KeySource().Key();
    WipeOnExit wipeKey(key);
    const std::string text = Message->Text();
    const std::string message = MessageIsHex->isChecked() ? HexToBytes(text) : text;
    const std::string cipherText = HexToBytes(CipherText->Text());
    const std::string peerMac = HexToBytes(Mac->Text());
    TDiagnosis diagnosis(0);
    std::string lines;
    // Writes a failure under its own title instead of returning, so one failed section does not
    // keep the others from running.
    auto section = [&](const char* title, std::int32_t n, const std::vector<std::string>& report) {
        lines += std::string(title) + "\n" +
                 (n == 0 ? Lines(report) : ErrorLine(n, diagnosis.ErrorText(n)) + "\n");
    };
    if (!cipherText.empty() && !message.empty()) {
        std::vector<TCipherTrial> trials;
        const std::int32_t n = diagnosis.Cipher(key, message, cipherText, trials);
        section("Cipher text:", n, Report(trials));
    }
    if (!cipherText.empty()) {
        std::vector<TDecryptTrial> trials;
        const std::int32_t n = diagnosis.Decryption(key, cipherText, trials);
        section("Decryption:", n, Report(trials));
        // The trials hold decrypted text, so they are wiped, but only after Report has made its
        // lines from them.
        for (TDecryptTrial& trial : trials) SecureWipe(trial.plainText);
    }
    if (!peerMac.empty()) {
        std::vector<TMacTrial> trials;
        const std::int32_t n = diagnosis.Mac(key, message, peerMac, trials);
        section("MAC:", n, Report(trials));
    }
    // Each section writes at least its title, so lines is empty only when neither cipher text nor
    // MAC was given.
    if (lines.empty()) lines = "Give the peer's cipher text or MAC to compare with.";
    ShowResult(lines);
}

}  // namespace keymint
