// SPDX-License-Identifier: Apache-2.0
#include "app/FormMain.h"

#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <stdexcept>

#include "KeymintVersion.h"
#include "app/Artwork.h"
#include "app/FormDefinition.h"
#include "app/MainMenu.h"
#include "app/StatusLine.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

TForm1* Form1 = nullptr;

namespace {

constexpr std::size_t kDoubleLengthKey = 16;

// The window's font is "MS Sans Serif" at 11 pixels (8 points at 96 DPI).
// Where it is not installed, a common sans-serif at the same pixel size is
// narrowed to about its width, so that every caption fits the size that its
// control has in the window definition.
QFont WindowFont(int pixelSize) {
    struct Candidate {
        const char* family;
        int stretch;  // percent of the normal width
    };
    constexpr Candidate kCandidates[] = {
        {"MS Sans Serif", 100},
        {"Liberation Sans", 94},
        {"DejaVu Sans", 80},
    };
    const QStringList installed = QFontDatabase::families();
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    for (const Candidate& candidate : kCandidates) {
        if (!installed.contains(QLatin1String(candidate.family))) continue;
        font.setFamily(QLatin1String(candidate.family));
        font.setStretch(candidate.stretch);
        break;
    }
    font.setPixelSize(pixelSize);
    return font;
}

// The maker's contact block: a fictional firm with reserved example values.
constexpr const char* kContactBlock =
    "Orvessa Example Ltd\r\n"
    "1 Sample Street\r\n"
    "0000 Exampleton\r\n"
    "\r\n"
    "Tel +00 000 000 00 00\r\n"
    "Fax +00 000 000 00 01\r\n"
    "info@example.com\r\n"
    "\r\n"
    "www.example.com";

std::string ErrorText(std::int32_t errorNumber) { return "Error " + std::to_string(errorNumber); }

template <class T>
void Bind(const TForm& form, T*& field, const char* name) {
    field = form.findChild<T*>(QLatin1String(name));
    if (field == nullptr) throw std::logic_error(std::string("window has no control ") + name);
}

}  // namespace

TForm1::TForm1() {
    setObjectName(QStringLiteral("Form1"));
    SetCaption("Orvessa Keymint");
    setFont(WindowFont(11));
    SetClientSize(kDesignClientWidth, kDesignClientHeight);
    CreateControls();
    BindControls();
    ApplyControlSettings();
    ApplyTabOrder();
    ConnectEvents();
    FStatusLine = new TStatusLine(*this);
    FMainMenu = new TMainMenu(*this, *FStatusLine);
    DoCreate();
}

void TForm1::CreateControls() {
    for (const TControlDefinition& d : kForm1Definition) {
        QWidget* parent = d.Parent ? findChild<QWidget*>(QLatin1String(d.Parent)) : this;
        if (parent == nullptr) throw std::logic_error(std::string("no parent for ") + d.Name);
        TControl* control = nullptr;
        switch (d.Kind) {
            case TControlKind::PanelRaised:
            case TControlKind::PanelPlain: {
                const auto bevel = d.Kind == TControlKind::PanelRaised ? TPanel::TBevel::bvRaised
                                                                       : TPanel::TBevel::bvNone;
                auto* panel = new TPanel(parent, bevel);
                if (d.Caption) panel->SetCaption(d.Caption);
                control = panel;
                break;
            }
            case TControlKind::Label: {
                auto* label = new TLabel(parent);
                label->SetCaption(d.Caption);
                control = label;
                break;
            }
            case TControlKind::Edit:
                control = new TEdit(parent);
                break;
            case TControlKind::Memo:
                control = new TMemo(parent);
                break;
            case TControlKind::Button: {
                auto* button = new TButton(parent);
                button->SetCaption(d.Caption);
                control = button;
                break;
            }
            case TControlKind::RadioGroup: {
                auto* group = new TRadioGroup(parent);
                group->SetCaption(d.Caption);
                control = group;
                break;
            }
            case TControlKind::CheckBox: {
                auto* box = new TCheckBox(parent);
                box->SetCaption(d.Caption);
                control = box;
                break;
            }
            case TControlKind::Image:
                control = new TImage(parent);
                break;
        }
        control->Widget().setObjectName(QLatin1String(d.Name));
        control->SetBounds(d.Left, d.Top, d.Width, d.Height);
        control->SetAlign(d.Align);
        control->SetTabOrder(d.TabOrder);
    }
}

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
    for (TLabel* label : {Label7, Label8, Label9, Label10, Label11}) label->SetRightAligned();

    // Fields and memos carry their label's text for screen readers.
    const std::pair<TLabel*, QWidget*> labelled[] = {
        {Label1, Edit1},   {Label7, Edit7}, {Label8, Edit8}, {Label9, Edit9},  {Label10, Edit10},
        {Label11, Edit11}, {Label2, Edit2}, {Label3, Edit3}, {Label12, Memo2}, {Label13, Memo3},
    };
    for (const auto& [label, field] : labelled) {
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }
    Memo1->setAccessibleName(QStringLiteral("Contact"));

    std::vector<std::string> keyUses;
    for (const TKeyUseRow& row : kKeyUses) keyUses.emplace_back(row.caption);
    RadioGroup1->SetItems(keyUses);
    RadioGroup1->SetItemIndex(0);
    CheckBox1->SetChecked(true);

    Memo1->SetBorder(false);
    Memo1->SetScrollBars(TMemo::TScrollStyle::ssNone);
    Memo1->setFont(WindowFont(12));
    QPalette contactColours = Memo1->palette();
    contactColours.setColor(QPalette::Base, Qt::white);
    contactColours.setColor(QPalette::Text, Qt::blue);
    Memo1->setPalette(contactColours);
    // Nine lines at 13 pixels fill the 118 pixels of the contact block.
    Memo1->document()->setDocumentMargin(1);
    Memo1->SetLineHeight(13);
    Memo1->SetText(kContactBlock);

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
    for (TEdit* field : {Edit1, Edit7, Edit8, Edit9, Edit10, Edit11}) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { ShowKeyCheckValue(field); });
    }
}

// ---- Layout ----

void TForm1::FormCreate(TObject*) {
    // The bounds are the right edge of Memo1 and the bottom edge of Button1
    // in the top band, whose origin is the client area's, plus 50 pixels.
    const int widthBound = Memo1->Left() + Memo1->Width() + 50;
    if (Width() < widthBound) SetWidth(widthBound);
    const int heightBound = Button1->Top() + Button1->Height() + 50;
    if (Height() < heightBound) SetHeight(heightBound);
    SetCaption(Caption() + " Version " + kVersionMajorMinor);
}

void TForm1::FormResize(TObject*) {
    // Integer division truncates toward zero: the odd pixel goes to Panel5,
    // and a client narrower than Panel8 gives a negative width, which the
    // toolkit shows as none.
    Panel2->SetWidth((Panel1->Width() - Panel8->Width()) / 2);
}

// ---- Key commands ----

void TForm1::Button5Click(TObject*) {
    TSECep2Security security(0);
    std::string keyText = Edit1->Text();
    std::string key = HexToBytes(keyText);
    std::string variant;
    std::string variantText;
    WipeOnExit wipe[] = {WipeOnExit(keyText), WipeOnExit(key), WipeOnExit(variant),
                         WipeOnExit(variantText)};
    TEdit* const variantFields[] = {Edit7, Edit8, Edit9, Edit10, Edit11};
    for (std::int32_t index = 0; index < 5; ++index) {
        // A key that is not 16 bytes long leaves the variant empty, which
        // empties the field: that is the only sign of the fault.
        security.KeyVariant(index, key, variant);
        variantText = BytesToHex(variant);
        variantFields[index]->SetText(variantText);
    }
}

std::string TForm1::GetSelectedKey() {
    TEdit* const keyFields[] = {Edit1, Edit7, Edit8, Edit9, Edit10, Edit11};
    const int index = RadioGroup1->ItemIndex();
    if (index < 0 || index >= static_cast<int>(std::size(keyFields))) return {};
    std::string keyText = keyFields[index]->Text();
    WipeOnExit wipeKeyText(keyText);
    return HexToBytes(keyText);
}

void TForm1::ShowKeyCheckValue(TEdit* field) {
    std::string keyText = field->Text();
    std::string key = HexToBytes(keyText);
    WipeOnExit wipeKeyText(keyText);
    WipeOnExit wipeKey(key);
    std::string checkValue;
    if (key.size() == kDoubleLengthKey && KeyCheckValue(key, checkValue)) {
        field->setToolTip(QString::fromLatin1("KCV " + BytesToHex(checkValue)));
    } else {
        field->setToolTip(QString());
    }
}

// ---- Conversion commands ----

void TForm1::Button1Click(TObject*) {
    std::string base64;
    {
        TUTBase64 codec;
        codec.Encode(HexToBytes(Edit2->Text()), base64);
    }
    Edit3->SetText(base64);
}

void TForm1::Button2Click(TObject*) {
    std::string bytes;
    {
        TUTBase64 codec;
        // On a fault the bytes decoded before it are shown; no message.
        codec.Decode(Edit3->Text(), bytes);
    }
    Edit2->SetText(BytesToHex(bytes));
}

void TForm1::Button9Click(TObject*) { Memo3->SetText(BytesToHex(Memo2->Text())); }

void TForm1::Button8Click(TObject*) { Memo2->SetText(HexToBytes(Memo3->Text())); }

void TForm1::Button6Click(TObject*) { Memo2->SetText(""); }

void TForm1::Button7Click(TObject*) { Memo3->SetText(""); }

// ---- Cipher commands ----
// Each writes its whole output memo once, at the end, so an exception on the
// way leaves the old text standing. The key bytes are wiped on every way out;
// the operations wipe their own copies.

void TForm1::Button3Click(TObject*) {
    TSECep2Security security(0);
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    std::string cipherText;
    const std::int32_t n =
        security.Encrypt3DES(Memo2->Text(), key, CheckBox1->Checked(), cipherText);
    Memo3->SetText(n == 0 ? BytesToHex(cipherText) : ErrorText(n));
}

void TForm1::Button10Click(TObject*) {
    TSECep2Security security(0);
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    std::string cipherText;
    const std::int32_t n =
        security.Encrypt3DES(HexToBytes(Memo2->Text()), key, CheckBox1->Checked(), cipherText);
    Memo3->SetText(n == 0 ? BytesToHex(cipherText) : ErrorText(n));
}

void TForm1::Button4Click(TObject*) {
    TSECep2Security security(0);
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    std::string message;
    const std::int32_t n =
        security.Decrypt3DES(HexToBytes(Memo3->Text()), key, CheckBox1->Checked(), message);
    // A zero byte in the message ends the shown text before the line break.
    Memo2->SetText(n == 0 ? message + "\r\n" + BytesToHex(message) : ErrorText(n));
}

void TForm1::Button11Click(TObject*) {
    TSECep2Security security(0);
    std::string key = GetSelectedKey();
    WipeOnExit wipeKey(key);
    std::string message;
    const std::int32_t n =
        security.Decrypt3DES(HexToBytes(Memo3->Text()), key, CheckBox1->Checked(), message);
    Memo2->SetText(n == 0 ? BytesToHex(message) : ErrorText(n));
}

}  // namespace keymint
