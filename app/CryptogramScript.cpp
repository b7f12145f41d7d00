// SPDX-License-Identifier: Apache-2.0
#include "app/CryptogramScript.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/CryptogramTab.h"
#include "app/ResultField.h"
#include "app/StrictField.h"
#include "app/WorkbenchTab.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/CryptogramTlv.h"

namespace keymint {
namespace {

// "label: AB CD (note)", as the command line prints a step.
std::vector<std::string> StepTexts(const std::vector<RecipeStep>& steps) {
    std::vector<std::string> lines;
    for (const RecipeStep& step : steps)
        lines.push_back(RecipeStepLine(step, BytesToHex(step.bytes)));
    return lines;
}

// The range is set before the value, because QSpinBox clamps a value to the range it has at that
// moment.
QSpinBox* SpinBox(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

}  // namespace

// Cards live on the stack of MacOf and PinChange, so the key is wiped on each of their return
// paths without a call there.
TScriptCard::~TScriptCard() { SecureWipe(imkAc); }

TCryptogramScript::TCryptogramScript(TCryptogramTab& tab, TScriptLink link)
    : QWidget(&tab),
      ImkSmi(TWorkbenchTab::Field(this, "ScriptImkSmi", QStringLiteral("IMK-SMI"),
                                  TFieldReading::Hex)),
      ImkSmc(TWorkbenchTab::Field(this, "ScriptImkSmc", QStringLiteral("IMK-SMC"),
                                  TFieldReading::Hex)),
      Command(TWorkbenchTab::Field(this, "ScriptCommand", QStringLiteral("Script command"),
                                   TFieldReading::Hex)),
      CommandNumber(SpinBox(this, "ScriptCommandNumber", 1, kMaxScriptCommands, 1)),
      MacLength(
          SpinBox(this, "ScriptMacLength", TMac::kMinLength, TMac::kMaxLength, kScriptMacBytes)),
      Mac(TWorkbenchTab::Field(this, "ScriptMac", QStringLiteral("MAC"), TFieldReading::Hex)),
      NewPin(TWorkbenchTab::Field(this, "ScriptNewPin", QStringLiteral("New PIN"),
                                  TFieldReading::Digits)),
      CurrentPin(TWorkbenchTab::Field(this, "ScriptCurrentPin", QStringLiteral("Current PIN"),
                                      TFieldReading::Digits)),
      Result(new TResultField("CryptogramScriptResult", TResultKind::Hex, nullptr, this)),
      FTab(tab),
      FLink(std::move(link)) {
    ImkSmi->setToolTip(QStringLiteral("The issuer's master key for secure messaging integrity"));
    ImkSmc->setToolTip(
        QStringLiteral("The issuer's master key for secure messaging "
                       "confidentiality"));
    // Lc is typed as it will stand in the finished command: 4 bytes of data with a MAC of 8 take
    // an Lc of 0C, although only the 4 bytes follow it here.
    Command->setToolTip(
        QStringLiteral("CLA INS P1 P2 Lc and the data, without the MAC; Lc counts the MAC"));
    CommandNumber->setToolTip(QStringLiteral("The command's place in the script"));
    MacLength->setToolTip(QStringLiteral("The MAC's length in bytes"));
    CurrentPin->setPlaceholderText(QStringLiteral("none"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto label = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
    form->addRow(QStringLiteral("SM keys (hex)"),
                 TWorkbenchTab::Row(this, {{ImkSmi, 1}, {label("SMC"), 0}, {ImkSmc, 1}}));
    form->addRow(QStringLiteral("Command (hex)"), TWorkbenchTab::Row(this, {{Command, 3},
                                                                            {label("No."), 0},
                                                                            {CommandNumber, 0},
                                                                            {label("MAC bytes"), 0},
                                                                            {MacLength, 0}}));
    form->addRow(QStringLiteral("MAC (hex)"), TWorkbenchTab::Row(this, {{Mac, 2},
                                                                        {label("New PIN"), 0},
                                                                        {NewPin, 1},
                                                                        {label("Current"), 0},
                                                                        {CurrentPin, 1}}));
    auto* makeMac = TWorkbenchTab::Button(this, "ScriptMacButton", QStringLiteral("Script MAC"),
                                          QStringLiteral("The command's MAC by the version"));
    auto* verifyMac = TWorkbenchTab::Button(this, "VerifyScriptMac", QStringLiteral("Verify MAC"),
                                            QStringLiteral("Whether the MAC is the command's"));
    auto* pinChange =
        TWorkbenchTab::Button(this, "PinChangeButton", QStringLiteral("PIN change"),
                              QStringLiteral("The PIN CHANGE/UNBLOCK command for the new PIN"));
    form->addRow(QString(),
                 TWorkbenchTab::Row(
                     this, {{makeMac, 0}, {verifyMac, 0}, {pinChange, 0}, {new QWidget(this), 1}}));
    form->addRow(QStringLiteral("Result"), Result);
    connect(makeMac, &QPushButton::clicked, this, &TCryptogramScript::MakeMac);
    connect(verifyMac, &QPushButton::clicked, this, &TCryptogramScript::VerifyMac);
    connect(pinChange, &QPushButton::clicked, this, &TCryptogramScript::PinChange);
}

// Clears the part's own Result here and leaves the tab's results and the message to the link, so
// that no earlier MAC or command stands beside a fault.
void TCryptogramScript::Fail(const std::string& text) {
    Result->Clear();
    FLink.fail(text);
}

// False means that the fault is already shown. The key may have been filled by then, when only its
// length was wrong, so callers set up their wiping before they call this.
bool TCryptogramScript::ReadImk(TStrictField& field, const char* label, std::string& key) {
    if (!FLink.read(field, key)) return false;
    if (key.size() == kEmvKeyBytes) return true;
    Fail(std::string(label) + ": " + std::to_string(key.size()) + " bytes, " +
         EmvKeyFaultText(EmvKeyFault::KeyLength));
    return false;
}

// The version, PAN, PSN, the ATC (from the card's objects when the tab takes
// them), the card's ARQC (or the one generated), and the IMK as the AC key.
bool TCryptogramScript::Card(TScriptCard& card) {
    // The tab stores a version's index in the table as the item's data and -1 for the custom
    // recipe, so the custom choice is refused here before the value is used as an index.
    const int chosen = FTab.Version->currentData().toInt();
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= CryptogramVersions().size()) {
        Fail("Script: a script takes one of the versions " + CryptogramVersionList());
        return false;
    }
    card.recipe = CryptogramVersions()[static_cast<std::size_t>(chosen)].recipe;
    card.name = CryptogramVersions()[static_cast<std::size_t>(chosen)].name;
    ScriptInput& input = card.input;
    if (!FLink.read(*FTab.Pan, input.pan) || !FLink.read(*FTab.Psn, input.psn) ||
        !FLink.read(*FTab.CardArqc, input.arqc))
        return false;
    // The same default as in the tab's Load, so that a script and an ARQC made from the same
    // fields are for the same card.
    if (input.psn.empty()) input.psn = "00";
    // An empty field falls back to the ARQC that the tab's result field shows, so Generate
    // followed by a script command needs no copying.
    if (input.arqc.empty()) input.arqc = HexToBytes(FTab.ArqcResult->Text());
    // The data kind is 0 for finished data, whose ATC is typed, and 1 for TLV objects, which carry
    // it themselves; the tab disables its ATC field for the latter.
    if (FTab.DataKind->currentData().toInt() == 0) {
        if (!FLink.read(*FTab.Atc, input.atc)) return false;
    } else {
        std::string bytes;
        CardData objects;
        CardDataReport report;
        if (!FLink.read(*FTab.CardData, bytes)) return false;
        if (ReadCardData(bytes, objects, report) != CardDataFault::None) {
            Fail("Card data: " + CardDataFaultText(report));
            return false;
        }
        input.atc = objects.atc;
    }
    // With the card's own key chosen imkAc stays empty. That is no fault here, since a script MAC
    // does without it; PinChange tests for it where the PIN block needs it.
    if (FTab.KeyKind->currentData().toInt() == 1 && !FLink.read(*FTab.MasterKey, card.imkAc))
        return false;
    input.commandNumber = static_cast<unsigned>(CommandNumber->value());
    // This is the spin box's length; MacOf replaces it with the length its caller asks for.
    input.macLength = static_cast<std::size_t>(MacLength->value());
    return true;
}

// The common path of MakeMac and VerifyMac. It shows nothing but faults and fills lines only on
// success, so both callers simply return on false and put up the results themselves.
bool TCryptogramScript::MacOf(std::size_t macLength, ScriptMacSteps& steps,
                              std::vector<std::string>& lines) {
    TScriptCard card;
    std::string command, imk;
    // Stands before the first read, so the key is wiped also when a later field or the MAC itself
    // fails.
    WipeOnExit wipeImk(imk);
    if (!Card(card) || !FLink.read(*Command, command) || !ReadImk(*ImkSmi, "IMK-SMI", imk))
        return false;
    // VerifyMac passes the length of the MAC under test, so a MAC of n bytes is compared with one
    // of n bytes whatever the spin box says.
    card.input.macLength = macLength;
    std::string problem;
    if (!ScriptMac(card.recipe, imk, card.input, command, KcvMethod::Zeros, steps, problem)) {
        Fail("Script MAC: " + problem);
        return false;
    }
    lines =
        StepTexts(ExplainScriptMac(card.name, card.recipe, card.input, steps, KcvMethod::Zeros));
    return true;
}

void TCryptogramScript::MakeMac() {
    ScriptMacSteps steps;
    std::vector<std::string> lines;
    if (!MacOf(static_cast<std::size_t>(MacLength->value()), steps, lines)) return;
    // The link replaces only the tab's Recipe text. The ARQC result stays, and Card can fall back
    // to it again on the next click.
    FLink.steps(lines);
    Result->SetText(BytesToHex(steps.mac));
    FLink.message("Script MAC by the version's secure messaging");
}

void TCryptogramScript::VerifyMac() {
    std::string expected;
    if (!FLink.read(*Mac, expected)) return;
    // The typed MAC sets the length to compute, so it has to be within the limits of TMac before
    // MacOf is called; the spin box keeps its own value within them by its range.
    if (expected.size() < TMac::kMinLength || expected.size() > TMac::kMaxLength)
        return Fail("MAC: " + std::to_string(expected.size()) + " bytes, " + kScriptMacLengthText);
    ScriptMacSteps steps;
    std::vector<std::string> lines;
    if (!MacOf(expected.size(), steps, lines)) return;
    FLink.steps(lines);
    // The computed MAC is shown, not the typed one, on a match as well as on a mismatch.
    Result->SetText(BytesToHex(steps.mac));
    FLink.message(expected == steps.mac ? "The script MAC verifies"
                                        : ScriptMacMismatchText(expected, steps.mac));
}

// Reads the card, both PINs and both messaging keys, stopping at the first fault, then checks what
// the version's PIN method needs before the core builds the command.
void TCryptogramScript::PinChange() {
    TScriptCard card;
    PinChangeInput input;
    // Wipes input when the function is left, by whichever return. It is declared before the first
    // read and after input, so input still exists when the destructor runs.
    struct WipeInput {
        PinChangeInput& input;
        ~WipeInput() { input.Wipe(); }
    } wipeInput{input};
    if (!Card(card) || !FLink.read(*NewPin, input.pin) ||
        !FLink.read(*CurrentPin, input.currentPin) || !ReadImk(*ImkSmi, "IMK-SMI", input.imkSmi) ||
        !ReadImk(*ImkSmc, "IMK-SMC", input.imkSmc))
        return;
    // A current PIN that the version cannot use is refused rather than silently left out of the
    // command.
    if (!input.currentPin.empty() && !TakesCurrentPin(card.recipe))
        return Fail("Current PIN: " + card.name +
                    " takes no current PIN (ISO 9564-1 "
                    "format 2)");
    const ScriptPinMethod method = card.recipe.script.pin;
    // Visa uses its own block in every case; Format2OrVisa uses it only when a current PIN is
    // given, and otherwise needs no AC key.
    const bool visaBlock = method == ScriptPinMethod::Visa ||
                           (method == ScriptPinMethod::Format2OrVisa && !input.currentPin.empty());
    // imkAc is empty when the tab is set to the card's master key, and no IMK can be had from
    // that.
    if (visaBlock && card.imkAc.empty())
        return Fail("PIN change: " + card.name +
                    "'s PIN block takes the AC key: the issuer master key (IMK) above");
    input.imkAc = card.imkAc;
    input.script = card.input;
    PinChangeSteps steps;
    std::string problem;
    // The qualified name is needed: plain PinChange would find this member function, which takes
    // no arguments.
    if (!keymint::PinChange(card.recipe, input, KcvMethod::Zeros, steps, problem))
        return Fail("PIN change: " + problem);
    // The explanation is given the card's data and the steps, not the PinChangeInput with the PINs
    // and the issuer's keys.
    FLink.steps(
        StepTexts(ExplainPinChange(card.name, card.recipe, card.input, steps, KcvMethod::Zeros)));
    Result->SetText(BytesToHex(steps.command));
    FLink.message("PIN CHANGE/UNBLOCK command by " + card.name);
}

}  // namespace keymint
