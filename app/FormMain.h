// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window: a key with its five session key variants, Base64 and
// ASCII/hex conversions, and two-key Triple-DES encryption and decryption of
// the left memo into the right one and back. Every piece of state is a text
// or a setting of one of its controls.

#include <array>
#include <string>

#include "app/Controls.h"
#include "app/Form.h"
#include "ep2/KeyUse.h"

namespace keymint {

class TMainMenu;
class TStatusLine;
struct TCommandOutcome;
struct TKeyReport;
struct TMainWindowLink;

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    TPanel* Panel1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label1;
    TImage* Image2;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TEdit* Edit2;
    TEdit* Edit3;
    TButton* Button1;
    TButton* Button2;
    TEdit* Edit1;
    TMemo* Memo1;
    TButton* Button5;
    TEdit* Edit7;
    TEdit* Edit8;
    TEdit* Edit9;
    TEdit* Edit10;
    TEdit* Edit11;
    TRadioGroup* RadioGroup1;
    TPanel* Panel2;
    TPanel* Panel3;
    TLabel* Label12;
    TPanel* Panel4;
    TButton* Button6;
    TMemo* Memo2;
    TPanel* Panel5;
    TPanel* Panel6;
    TLabel* Label13;
    TPanel* Panel7;
    TButton* Button7;
    TMemo* Memo3;
    TPanel* Panel8;
    TButton* Button3;
    TButton* Button4;
    TButton* Button9;
    TButton* Button8;
    TButton* Button10;
    TButton* Button11;
    TCheckBox* CheckBox1;

    void Button1Click(TObject* Sender);   // "Hex to Base64": Edit2 -> Edit3
    void Button2Click(TObject* Sender);   // "Base64 to Hex": Edit3 -> Edit2
    void Button3Click(TObject* Sender);   // "Tripple DES Encrypt >": Memo2 text -> Memo3
    void Button4Click(TObject* Sender);   // "< Triple DES Decrypt": Memo3 -> Memo2 text + hex
    void FormCreate(TObject* Sender);     // minimum size, version in the caption
    void Button5Click(TObject* Sender);   // "Generate Variants": Edit1 -> Edit7..Edit11
    void Button6Click(TObject* Sender);   // "Clear" Memo2
    void Button7Click(TObject* Sender);   // "Clear" Memo3
    void Button8Click(TObject* Sender);   // "< HexToASCII": Memo3 -> Memo2
    void Button9Click(TObject* Sender);   // "ASCIIToHex >": Memo2 -> Memo3
    void FormResize(TObject* Sender);     // splits the width beside the centre column
    void Button10Click(TObject* Sender);  // "3DES Encrypt Hex >": Memo2 hex -> Memo3
    void Button11Click(TObject* Sender);  // "< 3DES Decrypt Hex": Memo3 -> Memo2 hex

    // The key bytes of the field chosen under "Use key"; empty when no item
    // is selected. The length is not checked here: the cipher commands
    // report a wrong one.
    std::string GetSelectedKey();

    // Around the client area: the menu bar and the status bar.
    TMainMenu& MainMenu() const { return *FMainMenu; }
    TStatusLine& StatusLine() const { return *FStatusLine; }

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the main window saves its place and ends the program.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key field and its five variant fields with their labels, in the
    // order of "Use key": variant n is entry n.
    struct TKeyField {
        TLabel* label;
        TEdit* field;
    };
    std::array<TKeyField, kKeyUseCount> KeyFields() const;
    void BindControls();
    void ApplyControlSettings();
    void ConnectEvents();
    // The key check value of a field holding exactly 16 bytes, as its tooltip.
    void ShowKeyCheckValue(TEdit* field);
    // Tells the status bar of the chosen key, and of variants made from
    // another key than the key field holds.
    void UpdateKeyStatus();
    TKeyReport CurrentKeyReport();
    // A cipher command's outcome leads with the warning of a stale variant.
    void Report(const TCommandOutcome& outcome, bool usedChosenKey = false);
    // One line on what the padding check box and each button do.
    void SetToolTips();
    // The padding check box and "Use key" as last left, saved as changed.
    void RestoreSettings();
    // What the workbench takes from this window and gives back.
    TMainWindowLink WorkbenchLink();

    // The check value of the key that "Generate Variants" last made the
    // variants from ("" before it has made any), and which variant fields
    // still hold what it wrote: no key bytes are kept.
    std::string FVariantsFrom;
    std::array<bool, kVariantCount> FVariantGenerated{};
    bool FGeometryRestored = false;

    TStatusLine* FStatusLine = nullptr;
    TMainMenu* FMainMenu = nullptr;
};

// The one main window of the running program.
extern TForm1* Form1;

}  // namespace keymint
