// SPDX-License-Identifier: Apache-2.0
#include "app/CryptogramTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>

#include "app/CryptogramScript.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/CryptogramSearch.h"
#include "payment/emv/CryptogramTlv.h"

namespace keymint {
namespace {

// Builds the tab for EMV application cryptograms and runs its commands: make an ARQC, verify the
// card's, search for the recipe behind it, and answer it with an ARPC. Each command notes itself
// in FLast, has Load turn the fields into an input and a recipe, calls the core, and wipes the
// input before it shows results. Generate and Verify share MakeArqc. The ARQC result is also an
// input, since Arpc and the script part take it when the card's field is empty. Switching the key
// display runs the last command again, guided by FLast.
constexpr int kCustom = -1;  // the version choice of a custom recipe

// The steps' lines as the command line prints them ("label: AB CD (note)"),
// with the keys themselves after the version's line when they are shown.
std::vector<std::string> StepLines(const std::vector<RecipeStep>& steps,
                                   const CryptogramSteps& keys, bool showKeys) {
    std::vector<std::string> lines;
    for (const RecipeStep& step : steps)
        lines.push_back(RecipeStepLine(step, BytesToHex(step.bytes)));
    // The keys go in behind the first line, so version, A, B becomes version, UDK, session key, A,
    // B. Without any line there would be no valid place after the first one, hence the test for
    // empty.
    if (showKeys && !lines.empty())
        lines.insert(lines.begin() + 1, {"UDK: " + BytesToHex(keys.cardKey),
                                         "session key: " + BytesToHex(keys.sessionKey)});
    return lines;
}

}  // namespace

TCryptogramTab::TCryptogramTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent) {
    KeyKind = new QComboBox(this);
    KeyKind->setObjectName(QStringLiteral("CryptogramKeyKind"));
    // Load and the script part read the item's data, not its place in the list: 1 means an IMK, 0
    // the card's own key. The IMK is added first and so is the choice at the start.
    KeyKind->addItem(QStringLiteral("Issuer master key (IMK)"), 1);
    KeyKind->addItem(QStringLiteral("Card master key (UDK)"), 0);
    KeyKind->setToolTip(
        QStringLiteral("The IMK, from which the PAN and PSN derive the card's "
                       "key; or the card's master key itself"));
    MasterKey = new TStrictField(TFieldReading::Hex, QStringLiteral("Master key"), this);
    MasterKey->setObjectName(QStringLiteral("CryptogramKey"));
    AddRow(QStringLiteral("Key (hex)"), Row(this, {{KeyKind, 0}, {MasterKey, 1}}));
    Pan = new TStrictField(TFieldReading::Digits, QStringLiteral("PAN"), this);
    Pan->setObjectName(QStringLiteral("CryptogramPan"));
    Psn = new TStrictField(TFieldReading::Digits, QStringLiteral("PSN"), this);
    Psn->setObjectName(QStringLiteral("CryptogramPsn"));
    // Load and the script part put in 00 for an empty field, so the placeholder shows the value
    // that is really used.
    Psn->setPlaceholderText(QStringLiteral("00"));
    auto* psnLabel = new QLabel(QStringLiteral("PSN"), this);
    AddRow(QStringLiteral("PAN"), Row(this, {{Pan, 4}, {psnLabel, 0}, {Psn, 1}}));

    Version = new QComboBox(this);
    Version->setObjectName(QStringLiteral("CryptogramVersion"));
    const auto versions = CryptogramVersions();
    // Each item carries its index in CryptogramVersions(), which Load and the script part use to
    // fetch the recipe.
    for (std::size_t i = 0; i < versions.size(); ++i)
        Version->addItem(QLatin1String(versions[i].name), static_cast<int>(i));
    // Its data is -1, which can be no index of the table, so it must be tested for before the
    // table is read.
    Version->addItem(QLatin1String(kCustomVersionName), kCustom);
    Session = new QComboBox(this);
    Session->setObjectName(QStringLiteral("CryptogramSession"));
    // The enum value travels as the item's data and Load casts it back, so the order of this list
    // is free to change.
    for (const SessionMethod method : {SessionMethod::None, SessionMethod::Common,
                                       SessionMethod::Mastercard, SessionMethod::Emv2000})
        Session->addItem(QString::fromStdString(SessionMethodText(method, EmvTree{})),
                         static_cast<int>(method));
    Padding = new QComboBox(this);
    Padding->setObjectName(QStringLiteral("CryptogramPadding"));
    Padding->addItem(QStringLiteral("padding 1"), ZeroPadding);
    Padding->addItem(QStringLiteral("padding 2"), BitPadding);
    AddRow(QStringLiteral("Version"), Row(this, {{Version, 0}, {Session, 1}, {Padding, 0}}));
    connect(Version, &QComboBox::currentIndexChanged, this, &TCryptogramTab::FollowVersion);
    // The first items were chosen before the signal was connected, so the starting state has to be
    // set by hand.
    FollowVersion();

    // The data is 1 for TLV objects and 0 for finished data. Load, Arpc and the script part test
    // these numbers.
    DataKind = AddChoice("CryptogramDataKind", QStringLiteral("Card data is"),
                         {{"TLV objects (9F02 .. 9F10, any order)", 1}, {"finished data", 0}});
    CardData = AddMemo("CryptogramCardData", QStringLiteral("Card data (hex)"), TFieldReading::Hex);
    CardData->setMaximumHeight(fontMetrics().height() * 5);
    Atc = new TStrictField(TFieldReading::Hex, QStringLiteral("ATC"), this);
    Atc->setObjectName(QStringLiteral("CryptogramAtc"));
    Un = new TStrictField(TFieldReading::Hex, QStringLiteral("UN"), this);
    Un->setObjectName(QStringLiteral("CryptogramUn"));
    auto* unLabel = new QLabel(QStringLiteral("UN"), this);
    AddRow(QStringLiteral("ATC (hex)"), Row(this, {{Atc, 1}, {unLabel, 0}, {Un, 2}}));
    // Finished data does not tell which bytes are the ATC and UN, so they are typed; TLV objects
    // bring their own, and the fields are disabled.
    const auto followData = [this, unLabel] {
        const bool finished = DataKind->currentData().toInt() == 0;
        Atc->setEnabled(finished);
        Un->setEnabled(finished);
        unLabel->setEnabled(finished);
    };
    connect(DataKind, &QComboBox::currentIndexChanged, this, followData);
    followData();
    CardArqc =
        AddField("CryptogramCardArqc", QStringLiteral("Card's ARQC (hex)"), TFieldReading::Hex);
    Arc = new TStrictField(TFieldReading::Hex, QStringLiteral("ARC"), this);
    Arc->setObjectName(QStringLiteral("CryptogramArc"));
    Csu = new TStrictField(TFieldReading::Hex, QStringLiteral("CSU"), this);
    Csu->setObjectName(QStringLiteral("CryptogramCsu"));
    Proprietary = new TStrictField(TFieldReading::Hex, QStringLiteral("Proprietary data"), this);
    Proprietary->setObjectName(QStringLiteral("CryptogramProprietary"));
    Arc->setToolTip(QStringLiteral("ARPC method 1: the authorisation response code, 2 bytes"));
    Csu->setToolTip(QStringLiteral("ARPC method 2: the card status update, 4 bytes"));
    Proprietary->setToolTip(QStringLiteral("ARPC method 2: up to 8 bytes, may be empty"));
    AddRow(QStringLiteral("ARC (hex)"),
           Row(this, {{Arc, 1},
                      {new QLabel(QStringLiteral("CSU"), this), 0},
                      {Csu, 2},
                      {new QLabel(QStringLiteral("Proprietary"), this), 0},
                      {Proprietary, 3}}));
    const auto runAgain = [this] { ShowKeysChanged(); };
    ShowKeys = AddShowKeys("CryptogramShowKeys", QStringLiteral("Show keys"),
                           QStringLiteral("Shows the keys themselves beside their check values"),
                           runAgain, runAgain);
    ShowScript = new QCheckBox(QStringLiteral("Issuer script"), this);
    ShowScript->setObjectName(QStringLiteral("CryptogramShowScript"));
    ShowScript->setToolTip(QStringLiteral("A script command's MAC, a PIN change command"));
    // Through these four calls the part's faults clear this tab's results and its steps land in
    // the Recipe field. It keeps a reference to the tab and reads the tab's fields only on a
    // click, so ArqcResult can be made further down, but must exist before any button is pressed.
    Script = new TCryptogramScript(
        *this, {[this](TStrictInput& input, std::string& value) { return Read(input, value); },
                [this](const std::string& text) { Fail(text); },
                [this](const std::string& text) { ShowMessage(text); },
                [this](const std::vector<std::string>& lines) { ShowSteps(lines); }});
    Script->setVisible(false);  // closed at every start: no room taken until asked for
    connect(ShowScript, &QCheckBox::toggled, Script, &QWidget::setVisible);
    auto* switches = new QWidget(this);
    // The switches and the part share one form row, so hiding the part leaves no empty labelled
    // row behind.
    auto* column = new QVBoxLayout(switches);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Row(this, {{ShowKeys, 0}, {ShowScript, 0}, {new QWidget(this), 1}}));
    column->addWidget(Script);
    AddRow(QString(), switches);

    connect(AddButton("GenerateArqc", QStringLiteral("Generate"),
                      QStringLiteral("The ARQC by the version's recipe, step by step")),
            &QPushButton::clicked, this, &TCryptogramTab::Generate);
    connect(AddButton("VerifyArqc", QStringLiteral("Verify"),
                      QStringLiteral("Whether the card's ARQC is the one the recipe makes")),
            &QPushButton::clicked, this, &TCryptogramTab::Verify);
    connect(AddButton("WhichRecipe", QStringLiteral("Which recipe?"),
                      QStringLiteral("Tries every recipe on the card's ARQC and names those "
                                     "that made it")),
            &QPushButton::clicked, this, &TCryptogramTab::WhichRecipe);
    connect(AddButton("GenerateArpc", QStringLiteral("ARPC"),
                      QStringLiteral("The issuer's answer to the card's ARQC (or the one "
                                     "generated), by the version's method")),
            &QPushButton::clicked, this, &TCryptogramTab::Arpc);
    ArqcResult = AddResult("CryptogramArqcResult", QStringLiteral("ARQC"), TResultKind::Hex);
    ArpcResult = AddResult("CryptogramArpcResult", QStringLiteral("ARPC"), TResultKind::Hex);
    Steps = AddResult("CryptogramSteps", QStringLiteral("Recipe"), TResultKind::Long);
    for (QWidget* input : std::initializer_list<QWidget*>{
             KeyKind, MasterKey, Pan, Psn, Version, Session, Padding, Atc, Un, Arc, Csu,
             Proprietary, Script->ImkSmi, Script->ImkSmc, Script->Command, Script->Mac,
             Script->NewPin, Script->CurrentPin})
        WatchInput(input);
}

// A listed version brings its own session method and padding. The disabled boxes keep their last
// choice, which Load ignores until the custom recipe is chosen again.
void TCryptogramTab::FollowVersion() {
    const bool custom = Version->currentData().toInt() == kCustom;
    Session->setEnabled(custom);
    Padding->setEnabled(custom);
}

// Clearing comes first, so no result of an earlier command stands beside the fault. It also
// removes the ARQC that Arpc and the script part would fall back to.
void TCryptogramTab::Fail(const std::string& text) {
    ClearResults();
    ShowMessage(text);
}

// Replaces only the Recipe text; callers that want the other results gone call ClearResults before
// this.
void TCryptogramTab::ShowSteps(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Steps->SetText(text);
}

// False means that the fault is already shown. By then input may hold the master key, so callers
// wipe it on that path too. With withData false it stops after the keys and the recipe.
bool TCryptogramTab::Load(CryptogramInput& input, CryptogramRecipe& recipe, std::string& name,
                          bool withData) {
    input.fromImk = KeyKind->currentData().toInt() == 1;
    if (!Read(*MasterKey, input.masterKey)) return false;
    if (input.masterKey.size() != kEmvKeyBytes) {
        Fail("Master key: " + ByteCount(input.masterKey.size()) + ", " +
             EmvKeyFaultText(EmvKeyFault::KeyLength));
        return false;
    }
    // The card's own key needs no derivation, so PAN and PSN are neither read nor checked for it,
    // and a faulty PAN left in the field does no harm.
    if (input.fromImk) {
        if (!Read(*Pan, input.pan) || !Read(*Psn, input.psn)) return false;
        // Filled in before the check, so that an empty PSN is judged as 00.
        if (input.psn.empty()) input.psn = "00";
        if (const EmvKeyFault fault = CheckPanPsn(input.pan, input.psn);
            fault != EmvKeyFault::None) {
            Fail(std::string(fault == EmvKeyFault::PanDigits ? "PAN: " : "PSN: ") +
                 EmvKeyFaultText(fault));
            return false;
        }
    }
    // The custom choice has to branch off here, because its -1 must not reach the table index
    // below.
    const int chosen = Version->currentData().toInt();
    if (chosen == kCustom) {
        recipe = CustomRecipe(static_cast<SessionMethod>(Session->currentData().toInt()),
                              static_cast<TMacPadding>(Padding->currentData().toInt()));
        name = kCustomVersionName;
    } else {
        recipe = CryptogramVersions()[static_cast<std::size_t>(chosen)].recipe;
        name = CryptogramVersions()[static_cast<std::size_t>(chosen)].name;
    }
    // Arpc leaves here: it needs the keys' inputs and the recipe, but not the data that the ARQC
    // was made over.
    if (!withData) return true;
    std::string bytes;
    if (!Read(*CardData, bytes)) return false;
    if (DataKind->currentData().toInt() == 1) {
        // Such a recipe wants its data already put together, so objects are refused before they
        // are even parsed.
        if (TakesFinishedData(recipe)) {
            Fail("Card data: a custom recipe takes the finished data");
            return false;
        }
        CardDataReport report;
        if (ReadCardData(bytes, input.card, report) != CardDataFault::None) {
            Fail("Card data: " + CardDataFaultText(report));
            return false;
        }
        // The ATC and UN are copied from the objects into the session, so whatever the disabled
        // fields still hold has no effect.
        input.fromObjects = true;
        input.session.atc = input.card.atc;
        input.session.un = input.card.un;
        return true;
    }
    input.data = bytes;
    if (!Read(*Atc, input.session.atc) || !Read(*Un, input.session.un)) return false;
    // Checked here for the typed ATC, so that the message can name the field and the length found.
    if (input.session.atc.size() != kAtcBytes) {
        Fail("ATC: " + ByteCount(input.session.atc.size()) + ", " +
             EmvKeyFaultText(EmvKeyFault::AtcLength));
        return false;
    }
    return true;
}

// Makes the ARQC and shows it with its steps; arqc is set only on success. Every fault is shown
// before it returns false, so Generate and Verify need no message of their own for that.
bool TCryptogramTab::MakeArqc(std::string& arqc) {
    CryptogramInput input;
    CryptogramRecipe recipe;
    std::string name;
    const bool loaded = Load(input, recipe, name, true);
    CryptogramSteps steps;
    std::string problem;
    // The recipe runs only on a completely loaded input; otherwise problem stays empty and Load's
    // own message stands.
    const bool made = loaded && RunRecipe(recipe, input, KcvMethod::Zeros, steps, problem);
    // The lines are made now because ExplainRecipe still needs input, which is wiped next.
    const std::vector<std::string> lines =
        made ? StepLines(ExplainRecipe(name, recipe, input, steps, KcvMethod::Zeros), steps,
                         ShowKeys->isChecked())
             : std::vector<std::string>{};
    // Stands before both failure returns, so the key is wiped whether loading, the recipe or
    // nothing failed.
    input.Wipe();
    if (!loaded) return false;
    if (!made) {
        Fail(problem);
        return false;
    }
    // Also removes an earlier ARPC, which would not belong to the new ARQC.
    ClearResults();
    ShowSteps(lines);
    ArqcResult->SetText(BytesToHex(steps.cryptogram));
    arqc = steps.cryptogram;
    return true;
}

void TCryptogramTab::Generate() {
    // Set before the work, so that switching the key display repeats this command even if it
    // failed.
    FLast = Command::Generate;
    std::string arqc;
    if (MakeArqc(arqc)) ShowMessage("ARQC by " + Version->currentText().toStdString());
}

void TCryptogramTab::Verify() {
    FLast = Command::Verify;
    std::string card;
    if (!Read(*CardArqc, card)) return;
    // A cryptogram of another length could never match, so it is reported as a length fault before
    // anything is computed, rather than as a mismatch.
    if (card.size() != kCryptogramBytes)
        return Fail("Card's ARQC: " + ByteCount(card.size()) + ", " +
                    CryptogramFaultText(CryptogramFault::CryptogramLength));
    std::string arqc;
    if (!MakeArqc(arqc)) return;
    // MakeArqc has already put up the computed ARQC and its steps, so only the verdict is left to
    // show.
    if (card == arqc) return ShowMessage("The ARQC verifies");
    std::string text = ArqcMismatchText(card, arqc);
    // The text opens the message here, so its first letter is raised. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    ShowMessage(text + "; \"Which recipe?\" searches for the one that made it");
}

void TCryptogramTab::WhichRecipe() {
    FLast = Command::WhichRecipe;
    std::string card;
    if (!Read(*CardArqc, card)) return;
    if (card.size() != kCryptogramBytes)
        return Fail("Card's ARQC: " + ByteCount(card.size()) + ", " +
                    CryptogramFaultText(CryptogramFault::CryptogramLength));
    CryptogramInput input;
    CryptogramRecipe recipe;
    std::string name;
    // The recipe and name are not passed to the search. The chosen version still matters in one
    // way: Load refuses TLV objects for a recipe that takes finished data.
    const bool loaded = Load(input, recipe, name, true);
    RecipeSearch search;
    std::string problem;
    const bool searched = loaded && SearchRecipes(input, card, KcvMethod::Zeros, search, problem);
    input.Wipe();
    if (!loaded) return;
    if (!searched) return Fail(problem);
    ClearResults();
    std::vector<std::string> lines;
    // Each match gives two lines, the recipe and the check values of its keys. The keys themselves
    // are not listed, whatever the key display is set to.
    for (const RecipeMatch& match : search.matches) {
        lines.push_back("made by: " + MatchText(match));
        lines.push_back("  UDK KCV " + BytesToHex(match.cardKeyKcv) + ", session key KCV " +
                        BytesToHex(match.sessionKeyKcv));
    }
    // Without a match the list opens with the verdict, followed by the lines on what was tried.
    if (search.matches.empty()) {
        lines.push_back(NoMatchText(search));
        lines.insert(lines.end(), search.triedLines.begin(), search.triedLines.end());
    }
    ShowSteps(lines);
    // With several matches the message names only the first; the Recipe field lists them all.
    ShowMessage(search.matches.empty() ? NoMatchText(search) : lines.front());
}

void TCryptogramTab::Arpc() {
    FLast = Command::Arpc;
    ArpcInput arpcInput;
    if (!Read(*CardArqc, arpcInput.arqc)) return;
    // Taken now, while the result still stands: a fault further down goes through Fail, which
    // clears it.
    if (arpcInput.arqc.empty()) arpcInput.arqc = HexToBytes(ArqcResult->Text());
    CryptogramInput input;
    CryptogramRecipe recipe;
    std::string name;
    // Load skips the card data, and with it the ATC and UN, so these are read separately into the
    // session for the key derivation below.
    bool loaded = Load(input, recipe, name, false) && Read(*Atc, input.session.atc) &&
                  Read(*Un, input.session.un);
    if (loaded && DataKind->currentData().toInt() == 1) {
        // The ATC and UN come from the card's objects.
        std::string bytes;
        CardDataReport report;
        loaded = Read(*CardData, bytes);
        if (loaded && ReadCardData(bytes, input.card, report) == CardDataFault::None) {
            input.session.atc = input.card.atc;
            input.session.un = input.card.un;
        }
    }
    // The method is settled by whether a CSU was typed. This has to come before RunArpc, the
    // explanation and the message, which all use the recipe.
    SettleArpcMethod(recipe, !Csu->Text().empty());
    loaded = loaded && Read(*Arc, arpcInput.arc) && Read(*Csu, arpcInput.csu) &&
             Read(*Proprietary, arpcInput.proprietary);
    CryptogramSteps steps;
    std::string arpc;
    std::string problem;
    // The keys come first, because RunArpc takes them from steps; a failure of either call leaves
    // its reason in problem.
    const bool made = loaded && DeriveRecipeKeys(recipe, input, KcvMethod::Zeros, steps, problem) &&
                      RunArpc(recipe, steps, arpcInput, arpc, problem);
    const std::vector<std::string> lines =
        made ? StepLines(ExplainArpc(name, recipe, input, steps, arpcInput, arpc, KcvMethod::Zeros),
                         steps, ShowKeys->isChecked())
             : std::vector<std::string>{};
    input.Wipe();
    if (!loaded) return;
    if (!made) return Fail("ARPC: " + problem);
    // The results are not cleared here, so the ARQC that was answered stays visible beside its
    // ARPC and can be used again.
    ShowSteps(lines);
    ArpcResult->SetText(BytesToHex(arpc));
    ShowMessage("ARPC by method " + std::to_string(recipe.arpcMethod) + " of " + name);
}

// The keys are made again rather than kept: none stays in memory while
// only check values show.
void TCryptogramTab::ShowKeysChanged() {
    // The command reads the fields as they are now, not as they were at its last run. WhichRecipe
    // shows only check values, so the switch changes nothing for it, and None means that no
    // command has run yet.
    switch (FLast) {
        case Command::Generate:
            return Generate();
        case Command::Verify:
            return Verify();
        case Command::Arpc:
            return Arpc();
        case Command::WhichRecipe:
        case Command::None:
            return;
    }
}

}  // namespace keymint
