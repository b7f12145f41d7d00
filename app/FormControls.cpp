// SPDX-License-Identifier: Apache-2.0
#include "app/FormControls.h"

#include <QFontDatabase>
#include <QPalette>
#include <QTextDocument>
#include <stdexcept>
#include <string>

#include "app/Controls.h"
#include "app/Form.h"

namespace keymint {

namespace {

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

// Finds a control by object name at any depth below the form. A missing name and a control of
// another type both end in the exception, so a renamed row in the definition shows up at once
// instead of as a null pointer.
template <class T>
T& Child(const TForm& form, const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    if (child == nullptr) throw std::logic_error(std::string("window has no control ") + name);
    return *child;
}

}  // namespace

// The window's font is "MS Sans Serif" at 11 pixels (8 points at 96 DPI).
// Where it is not installed, a common sans-serif at the same pixel size is
// narrowed to about its width, so that every caption fits the size that its
// control has in the window definition.
QFont WindowFont(int pixelSize) {
    struct Candidate {
        const char* family;
        int stretch;  // percent of the normal width
    };
    // In order of preference. The stretch makes up for wider letters: at 80, a DejaVu Sans caption
    // that would take 100 pixels takes about 80.
    constexpr Candidate kCandidates[] = {
        {"MS Sans Serif", 100},
        {"Liberation Sans", 94},
        {"DejaVu Sans", 80},
    };
    const QStringList installed = QFontDatabase::families();
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // The first installed family wins. If none is installed, the font keeps its default family and
    // normal width, with the sans-serif hint set above.
    for (const Candidate& candidate : kCandidates) {
        if (!installed.contains(QLatin1String(candidate.family))) continue;
        font.setFamily(QLatin1String(candidate.family));
        font.setStretch(candidate.stretch);
        break;
    }
    // Set in pixels because the control sizes in the definition are pixels too; a size in points
    // would grow with the screen's DPI and overrun them.
    font.setPixelSize(pixelSize);
    return font;
}

// Goes through the rows once, in order. A throw partway leaves the controls already made under the
// form.
void CreateFormControls(TForm& form, std::span<const TControlDefinition> definition) {
    for (const TControlDefinition& d : definition) {
        // A parent is found by the object name given to it further down in its own pass, so its
        // row must come before those of its children, and names must be unique. A null Parent
        // means the form itself.
        QWidget* parent = d.Parent ? form.findChild<QWidget*>(QLatin1String(d.Parent)) : &form;
        if (parent == nullptr) throw std::logic_error(std::string("no parent for ") + d.Name);
        // Each kind has to set this in its case; a new TControlKind without one would leave it
        // null for the calls after the switch.
        TControl* control = nullptr;
        switch (d.Kind) {
            case TControlKind::PanelRaised:
            case TControlKind::PanelPlain: {
                const auto bevel = d.Kind == TControlKind::PanelRaised ? TPanel::TBevel::bvRaised
                                                                       : TPanel::TBevel::bvNone;
                auto* panel = new TPanel(parent, bevel);
                // Only panels may go without a caption. Labels, buttons, radio groups and check
                // boxes pass theirs on untested, so their rows need one.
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
        // The bounds come before the alignment, so a docked panel already has its defined size
        // when it is aligned: Panel1 is 249 pixels high before it becomes alTop.
        control->SetBounds(d.Left, d.Top, d.Width, d.Height);
        control->SetAlign(d.Align);
        control->SetTabOrder(d.TabOrder);
    }
}

void ShowContactBlock(TMemo& memo) {
    memo.SetBorder(false);
    memo.SetScrollBars(TMemo::TScrollStyle::ssNone);
    memo.setFont(WindowFont(12));
    // Changes two roles in a copy of the memo's palette, so the others keep their colours. White
    // and blue are fixed and do not follow the desktop's theme.
    QPalette contactColours = memo.palette();
    contactColours.setColor(QPalette::Base, Qt::white);
    contactColours.setColor(QPalette::Text, Qt::blue);
    memo.setPalette(contactColours);
    // Nine lines at 13 pixels fill the 118 pixels of the contact block.
    memo.document()->setDocumentMargin(1);
    memo.SetLineHeight(13);
    memo.SetText(kContactBlock);
}

// Needs the controls to exist already: run before CreateFormControls, the first lookup would
// throw.
void ApplyToolTips(TForm& form) {
    // Looked up as a plain QWidget, which is all a tooltip needs, so the control's own class does
    // not matter.
    Child<QWidget>(form, "CheckBox1")
        .setToolTip(QStringLiteral(
            "Checked: always pad with $80 and zeros, and drop from the last $80 when decrypting. "
            "Unchecked: a partial last block is still padded with $80 and zeros; nothing is "
            "dropped."));
    // The names must match those in the form definition, and a button added there gets a tooltip
    // only through a row here. The numbers do not follow the places on the form: Button9 stands
    // above Button8, and Button10 above both.
    const std::pair<const char*, const char*> tips[] = {
        {"Button1", "Writes the bytes of Text (hex) as Base64 text"},
        {"Button2", "Writes the bytes of the Base64 text as hex; decoding stops at a fault"},
        {"Button3",
         "Encrypts the left memo's characters under the key chosen under \"Use key\"; hex on the "
         "right"},
        {"Button4",
         "Decrypts the right memo's hex under the chosen key; text, a line break and hex on the "
         "left"},
        {"Button5", "Derives the five session key variants from the key field"},
        {"Button6", "Empties the left memo"},
        {"Button7", "Empties the right memo"},
        {"Button8", "Writes the bytes of the right memo's hex as text on the left"},
        {"Button9", "Writes the left memo's characters as hex on the right"},
        {"Button10",
         "Encrypts the bytes of the left memo's hex under the chosen key; hex on the right"},
        {"Button11",
         "Decrypts the right memo's hex under the chosen key; the message as hex on the left"},
    };
    // The tips are plain char pointers at run time, so they are converted here and not by
    // QStringLiteral, which takes literals only.
    for (const auto& [button, tip] : tips)
        Child<QWidget>(form, button).setToolTip(QString::fromUtf8(tip));
}

}  // namespace keymint
