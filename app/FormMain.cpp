// SPDX-License-Identifier: Apache-2.0
#include "app/FormMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "app/Artwork.h"
#include "app/FieldLook.h"
#include "app/FormControls.h"
#include "app/FormDefinition.h"
#include "app/KeyReport.h"
#include "app/MainMenu.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "app/StatusText.h"
#include "app/WindowCommands.h"
#include "app/WorkbenchTab.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

// Builds the main window from its stored definition and runs its commands. The constructor works
// in a fixed order: create the controls, bind the members, fill them, connect the events, then
// make the status line and the menu. A command's handler usually reads an input control, calls a
// command function, writes the output control and hands the outcome to Report. Edits of the key
// fields go through textChanged to UpdateKeyStatus, which has them judged against FVariantsFrom
// and FVariantGenerated, the record of the last Generate Variants.
TForm1* Form1 = nullptr;

namespace {

template <class T>
void Bind(const TForm& form, T*& field, const char* name) {
    // The search goes through nested panels and matches type as well as name, so a control defined
    // as another kind fails here like a missing one.
    field = form.findChild<T*>(QLatin1String(name));
    if (field == nullptr) throw std::logic_error(std::string("window has no control ") + name);
}

}  // namespace

TForm1::TForm1() {
    setObjectName(QStringLiteral("Form1"));
    SetCaption("Orvessa Keymint");
    setFont(WindowFont(11));
    SetClientSize(kDesignClientWidth, kDesignClientHeight);
    CreateFormControls(*this, kForm1Definition);
    BindControls();
    ApplyControlSettings();
    ApplyTabOrder();
    // Has to follow ApplyControlSettings: it looks up the radio buttons of RadioGroup1 once, after
    // SetItems has filled the group.
    ConnectEvents();
    // Comes before the menu, which takes a reference to it, and before any command can run, as
    // Report uses the pointer unchecked.
    FStatusLine = new TStatusLine(*StatusBar(), this);
    FMainMenu = new TMainMenu(*this, *FStatusLine, WorkbenchLink());
    SetToolTips();
    RestoreSettings();
    // The close event goes to the frame, the top-level widget, and not to this client area, so it
    // has to be caught by a filter.
    Frame().installEventFilter(this);
    // UpdateKeyStatus does nothing until FStatusLine is set, so the first display is asked for
    // here, with the restored choice in place.
    UpdateKeyStatus();
    DoCreate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &Frame() && event->type() == QEvent::Close) {
        // Before the first show the frame does not yet have the stored place; saving then would
        // overwrite that of the last run.
        if (FGeometryRestored) SaveWindowGeometry(Frame());
        QCoreApplication::quit();
    }
    return TForm::eventFilter(watched, event);
}

// The place and size of the last run, once the window has found its own.
void TForm1::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // A window can be shown more than once; restoring again would undo a move or resize made in
    // between.
    if (FGeometryRestored) return;
    FGeometryRestored = true;
    RestoreWindowGeometry(Frame());
}

void TForm1::RestoreSettings() { RememberMainChoices(*CheckBox1, *RadioGroup1); }

void TForm1::SetToolTips() { ApplyToolTips(*this); }

// A control added to kForm1Definition needs a member and a line here as well. The members have no
// initialiser, so one left out here would hold an indeterminate pointer.
void TForm1::BindControls() {
    Bind(*this, Panel1, "Panel1");
    Bind(*this, Label2, "Label2");
    Bind(*this, Label3, "Label3");
    Bind(*this, Label1, "Label1");
    Bind(*this, Image2, "Image2");
    Bind(*this, Label7, "Label7");
    Bind(*this, Label8, "Label8");
    Bind(*this, Label9, "Label9");
    Bind(*this, Label10, "Label10");
    Bind(*this, Label11, "Label11");
    Bind(*this, Edit2, "Edit2");
    Bind(*this, Edit3, "Edit3");
    Bind(*this, Button1, "Button1");
    Bind(*this, Button2, "Button2");
    Bind(*this, Edit1, "Edit1");
    Bind(*this, Memo1, "Memo1");
    Bind(*this, Button5, "Button5");
    Bind(*this, Edit7, "Edit7");
    Bind(*this, Edit8, "Edit8");
    Bind(*this, Edit9, "Edit9");
    Bind(*this, Edit10, "Edit10");
    Bind(*this, Edit11, "Edit11");
    Bind(*this, RadioGroup1, "RadioGroup1");
    Bind(*this, Panel2, "Panel2");
    Bind(*this, Panel3, "Panel3");
    Bind(*this, Label12, "Label12");
    Bind(*this, Panel4, "Panel4");
    Bind(*this, Button6, "Button6");
    Bind(*this, Memo2, "Memo2");
    Bind(*this, Panel5, "Panel5");
    Bind(*this, Panel6, "Panel6");
    Bind(*this, Label13, "Label13");
    Bind(*this, Panel7, "Panel7");
    Bind(*this, Button7, "Button7");
    Bind(*this, Memo3, "Memo3");
    Bind(*this, Panel8, "Panel8");
    Bind(*this, Button3, "Button3");
    Bind(*this, Button4, "Button4");
    Bind(*this, Button9, "Button9");
    Bind(*this, Button8, "Button8");
    Bind(*this, Button10, "Button10");
    Bind(*this, Button11, "Button11");
    Bind(*this, CheckBox1, "CheckBox1");
}

void TForm1::ApplyControlSettings() {
    const auto keyFields = KeyFields();
    // Starts at 1 because entry 0 is the key field, whose label keeps its alignment.
    for (std::size_t use = 1; use < keyFields.size(); ++use)
        keyFields[use].label->SetRightAligned();

    // Fields and memos carry their label's text for screen readers.
    std::vector<std::pair<TLabel*, QWidget*>> labelled;
    for (const TKeyField& row : keyFields) labelled.emplace_back(row.label, row.field);
    labelled.insert(labelled.end(),
                    {{Label2, Edit2}, {Label3, Edit3}, {Label12, Memo2}, {Label13, Memo3}});
    for (const auto& [label, field] : labelled) {
        label->setBuddy(field);
        // The text is taken once; a label changed later does not change the accessible name.
        field->setAccessibleName(label->text());
    }
    // Memo1 has no label in the list above, so its name is given outright.
    Memo1->setAccessibleName(QStringLiteral("Contact"));

    std::vector<std::string> keyUses;
    // The item order is that of kKeyUses, and GetSelectedKey uses the item index as an index into
    // KeyFields, so the two orders must agree.
    for (const TKeyUseRow& row : kKeyUses) keyUses.emplace_back(row.caption);
    RadioGroup1->SetItems(keyUses);
    // Item 0 is the key field itself. RestoreSettings runs later in the constructor and works on
    // this choice and the check box.
    RadioGroup1->SetItemIndex(0);
    CheckBox1->SetChecked(true);

    ShowContactBlock(*Memo1);

    Memo2->SetScrollBars(TMemo::TScrollStyle::ssBoth);
    Memo3->SetScrollBars(TMemo::TScrollStyle::ssBoth);

    Image2->SetPicture(MakeLogo());
    Frame().setWindowIcon(QIcon(QPixmap::fromImage(MakeIcon())));
}

void TForm1::ConnectEvents() {
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    Button6->OnClick = [this](TObject* s) { Button6Click(s); };
    Button7->OnClick = [this](TObject* s) { Button7Click(s); };
    Button8->OnClick = [this](TObject* s) { Button8Click(s); };
    Button9->OnClick = [this](TObject* s) { Button9Click(s); };
    Button10->OnClick = [this](TObject* s) { Button10Click(s); };
    Button11->OnClick = [this](TObject* s) { Button11Click(s); };
    // A variant field changed by hand no longer holds what Generate Variants
    // made; the command's own writes set the mark again afterwards.
    const auto keyFields = KeyFields();
    for (std::size_t use = 1; use < keyFields.size(); ++use) {
        // The marks have no entry for the key field, so uses 1 to 5 go to marks 0 to 4.
        connect(keyFields[use].field, &QLineEdit::textChanged, this,
                [this, use] { FVariantGenerated[use - 1] = false; });
    }
    // Qt calls slots in the order of connection, so after an edit by hand the mark is already
    // cleared when UpdateKeyStatus reads it. With the two loops swapped, the status would show the
    // state before the edit.
    for (const TKeyField& row : keyFields) {
        TEdit* field = row.field;
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            ShowKeyCheckValue(field);
            UpdateKeyStatus();
        });
    }
    // A new choice toggles two buttons, the old one off and the new one on, so the update runs for
    // both and the second leaves the final state shown.
    for (QRadioButton* item : RadioGroup1->findChildren<QRadioButton*>()) {
        connect(item, &QRadioButton::toggled, this, &TForm1::UpdateKeyStatus);
    }
}

// ---- Layout ----

void TForm1::FormCreate(TObject*) {
    // The bounds are the right edge of Memo1 and the bottom edge of Button1
    // in the top band, whose origin is the client area's, plus 50 pixels.
    const int widthBound = Memo1->Left() + Memo1->Width() + 50;
    // The size only grows here. At a width of 1140, a Memo1 ending at 1090 gives a bound of 1140
    // and changes nothing; one ending at 1100 widens the window to 1150.
    if (Width() < widthBound) SetWidth(widthBound);
    const int heightBound = Button1->Top() + Button1->Height() + 50;
    if (Height() < heightBound) SetHeight(heightBound);
    // Appends to the caption set in the constructor, so a second call would add the version twice.
    SetCaption(Caption() + " Version " + kForm1CaptionVersion);
}

// With Panel1 at 1140 and Panel8 at 181, the remaining 959 halves to 479 for Panel2 and leaves 480
// for Panel5.
void TForm1::FormResize(TObject*) {
    // Integer division truncates toward zero: the odd pixel goes to Panel5,
    // and a client narrower than Panel8 gives a negative width, which the
    // toolkit shows as none.
    Panel2->SetWidth((Panel1->Width() - Panel8->Width()) / 2);
}

// ---- Key commands ----

void TForm1::Button5Click(TObject*) {
    std::string keyText = Edit1->Text();
    WipeOnExit wipeKeyText(keyText);
    TVariantResult result;
    GenerateVariants(keyText, result);
    const auto keyFields = KeyFields();
    for (std::size_t use = 1; use < keyFields.size(); ++use) {
        // A changed text fires textChanged, which clears the field's mark, so the marks can be set
        // only after this loop.
        keyFields[use].field->SetText(result.texts[use - 1]);
    }
    // Made from the key field as it stands; a key that is not 16 bytes long
    // emptied the fields and made nothing.
    FVariantsFrom = result.outcome.error == 0 ? WindowKeyCheckValue(keyText) : "";
    // On an error this clears the marks, and FVariantsFrom is empty, so UpdateKeyStatus tints no
    // field.
    FVariantGenerated.fill(result.outcome.error == 0);
    // The writes above may have run this already, but with the old FVariantsFrom and without the
    // new marks; this call shows the finished state.
    UpdateKeyStatus();
    Report(result.outcome);
}

// Made anew from the bound members at each call, so it is usable only after BindControls. It holds
// pointers, no key text.
std::array<TForm1::TKeyField, kKeyUseCount> TForm1::KeyFields() const {
    return {{{Label1, Edit1},
             {Label7, Edit7},
             {Label8, Edit8},
             {Label9, Edit9},
             {Label10, Edit10},
             {Label11, Edit11}}};
}

std::string TForm1::GetSelectedKey() {
    const auto keyFields = KeyFields();
    const int index = RadioGroup1->ItemIndex();
    if (index < 0 || index >= static_cast<int>(keyFields.size())) return {};
    std::string keyText = keyFields[static_cast<std::size_t>(index)].field->Text();
    WipeOnExit wipeKeyText(keyText);
    // Only the hex text is wiped here. The returned bytes are the caller's to wipe, as the cipher
    // handlers do.
    return HexToBytes(keyText);
}

void TForm1::ShowKeyCheckValue(TEdit* field) {
    std::string keyText = field->Text();
    WipeOnExit wipeKeyText(keyText);
    const std::string checkValue = WindowKeyCheckValue(keyText);
    // An empty check value removes the tooltip, so a key being edited does not keep the value of
    // the former one.
    field->setToolTip(checkValue.empty() ? QString()
                                         : QString::fromLatin1("KCV " + BytesToHex(checkValue)));
}

TKeyReport TForm1::CurrentKeyReport() {
    const auto keyFields = KeyFields();
    TKeyFields fields;
    fields.chosen = RadioGroup1->ItemIndex();
    fields.keyText = Edit1->Text();
    if (fields.chosen >= 0 && fields.chosen < static_cast<int>(keyFields.size())) {
        fields.chosenText = keyFields[static_cast<std::size_t>(fields.chosen)].field->Text();
        // The test for more than 0 leaves out the key field, which is no variant, and keeps the
        // index from going below 0: choice 3 reads mark 2.
        fields.chosenGenerated =
            fields.chosen > 0 && FVariantGenerated[static_cast<std::size_t>(fields.chosen - 1)];
    }
    fields.variantsFrom = FVariantsFrom;
    return ReportKey(fields);
}

void TForm1::UpdateKeyStatus() {
    if (FStatusLine == nullptr) return;  // still being built
    const TKeyReport report = CurrentKeyReport();
    const auto keyFields = KeyFields();
    for (std::size_t use = 1; use < keyFields.size(); ++use) {
        // Both conditions count: the variants come from another key than the key field now holds,
        // and this field still has what the command wrote. A variant typed by hand is not tinted.
        TintField(*keyFields[use].field, report.variantsStale && FVariantGenerated[use - 1]);
    }
    FStatusLine->ShowKey(report);
}

void TForm1::Report(const TCommandOutcome& outcome, bool usedChosenKey) {
    // The key report is built after the command has run. The cipher commands write only the memos,
    // so it still describes the key they used.
    FStatusLine->ShowOutcome(outcome, usedChosenKey ? StaleVariantWarning(CurrentKeyReport()) : "");
}

// The functions capture this window and read its controls when called, so the workbench gets the
// current texts and must not call them once the window is gone.
TMainWindowLink TForm1::WorkbenchLink() {
    TMainWindowLink link;
    link.chosenKey = [this] { return GetSelectedKey(); };
    link.keyField = [this] {
        std::string keyText = Edit1->Text();
        WipeOnExit wipeKeyText(keyText);
        return HexToBytes(keyText);
    };
    link.chosenUse = [this] { return RadioGroup1->ItemIndex(); };
    link.memos = [this] { return std::make_pair(Memo2->Text(), Memo3->Text()); };
    link.keyReport = [this] { return CurrentKeyReport(); };
    // The status bar names the key by its check value only.
    link.useAsKey = [this](const std::string& keyText) {
        // Writing the field runs the same slots as typing, so tooltip, tint and key status follow.
        // The variants are not made again.
        Edit1->SetText(keyText);
        const std::string checkValue = WindowKeyCheckValue(keyText);
        const std::string named =
            checkValue.empty() ? "a key" : "the key of KCV " + BytesToHex(checkValue);
        FStatusLine->ShowMessage(
            QString::fromStdString("The key field now holds " + named + " from the workbench"));
    };
    return link;
}

// ---- Conversion commands ----

// Each writes its whole output control once, at the end, so an exception on
// the way leaves the old text standing; then the status bar says what it did.

void TForm1::Button1Click(TObject*) {
    TCommandResult result;
    Convert(TCommandKind::HexToBase64, Edit2->Text(), result);
    // Written whatever the outcome says, so on an error too result.text replaces the old output.
    Edit3->SetText(result.text);
    Report(result.outcome);
}

void TForm1::Button2Click(TObject*) {
    TCommandResult result;
    Convert(TCommandKind::Base64ToHex, Edit3->Text(), result);
    Edit2->SetText(result.text);
    Report(result.outcome);
}

void TForm1::Button9Click(TObject*) {
    TCommandResult result;
    Convert(TCommandKind::AsciiToHex, Memo2->Text(), result);
    Memo3->SetText(result.text);
    Report(result.outcome);
}

void TForm1::Button8Click(TObject*) {
    TCommandResult result;
    Convert(TCommandKind::HexToAscii, Memo3->Text(), result);
    Memo2->SetText(result.text);
    Report(result.outcome);
}

void TForm1::Button6Click(TObject*) {
    TCommandResult result;
    // Clearing needs no input; going through Convert gives it an outcome for the status bar like
    // the other commands.
    Convert(TCommandKind::ClearLeft, "", result);
    Memo2->SetText(result.text);
    Report(result.outcome);
}

void TForm1::Button7Click(TObject*) {
    TCommandResult result;
    Convert(TCommandKind::ClearRight, "", result);
    Memo3->SetText(result.text);
    Report(result.outcome);
}

// ---- Cipher commands ----
// The key bytes are wiped on every way out; the operations wipe their own
// copies.

void TForm1::Button3Click(TObject*) {
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    TCommandResult result;
    // The check box is read at each click, for encryption and decryption alike, so changing it in
    // between gives the two directions different settings.
    Encrypt(TCommandKind::TextEncrypt, Memo2->Text(), key, CheckBox1->Checked(), result);
    Memo3->SetText(result.text);
    Report(result.outcome, true);
}

void TForm1::Button10Click(TObject*) {
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    TCommandResult result;
    // The kind is the difference from Button3Click: the memo is read as hex, so "41" stands for
    // one byte, not for two characters.
    Encrypt(TCommandKind::HexEncrypt, Memo2->Text(), key, CheckBox1->Checked(), result);
    Memo3->SetText(result.text);
    Report(result.outcome, true);
}

void TForm1::Button4Click(TObject*) {
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    TCommandResult result;
    Decrypt(TCommandKind::TextDecrypt, Memo3->Text(), key, CheckBox1->Checked(), result);
    Memo2->SetText(result.text);
    Report(result.outcome, true);
}

void TForm1::Button11Click(TObject*) {
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    TCommandResult result;
    // Memo2 receives hex, the form Button10Click reads from it, so the two hex commands make a
    // pair.
    Decrypt(TCommandKind::HexDecrypt, Memo3->Text(), key, CheckBox1->Checked(), result);
    Memo2->SetText(result.text);
    Report(result.outcome, true);
}

}  // namespace keymint
