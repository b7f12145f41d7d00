// SPDX-License-Identifier: Apache-2.0
#include "app/ResultField.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "app/Edit.h"
#include "app/FieldLook.h"
#include "app/Memo.h"
#include "cipher/SecureWipe.h"

namespace keymint {

// Shows one result in a read-only edit or memo, with buttons that act on the value shown. Just one
// of Field and Lines exists, chosen by kind, and Value, Text and SetText work on whichever is not
// null. The buttons start disabled because there is no value yet; after that SetText switches them
// along with the text. Their handlers call Text at the moment of the click, so they hand over the
// current value.
TResultField::TResultField(const char* name, TResultKind kind, TUseAsKey useAsKey, QWidget* parent)
    : QWidget(parent),
      Field(kind == TResultKind::Long ? nullptr : new TEdit(this)),
      Lines(kind == TResultKind::Long ? new TMemo(this) : nullptr),
      CopyButton(new QPushButton(QStringLiteral("Copy"), this)),
      UseAsKeyButton(nullptr),
      FUseAsKey(std::move(useAsKey)) {
    const QString base = QLatin1String(name);
    Value().setObjectName(base);
    // Set before the memo's height is worked out, because its three lines are measured in
    // Lines->font().
    if (kind != TResultKind::Text) Value().setFont(FixedPitchFont(parent->font()));
    if (Field != nullptr) Field->setReadOnly(true);
    if (Lines != nullptr) {
        Lines->setReadOnly(true);
        Lines->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Three lines in sight: a 64-byte cipher text or a long key block.
        Lines->setFixedHeight(QFontMetrics(Lines->font()).lineSpacing() * 3 +
                              2 * (Lines->frameWidth() + 4));
    }
    CopyButton->setObjectName(base + QStringLiteral("Copy"));
    CopyButton->setToolTip(QStringLiteral("Copy this result to the clipboard"));
    CopyButton->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&Value(), 1);
    layout->addWidget(CopyButton);
    // The button says "Copied" for a moment: the sign that it worked.
    connect(CopyButton, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(QString::fromLatin1(Text()));
        CopyButton->setText(QStringLiteral("Copied"));
        // CopyButton is the timer's context object, so if it is destroyed within the 1.5 seconds
        // the call is dropped and no deleted button is touched.
        QTimer::singleShot(1500, CopyButton,
                           [this] { CopyButton->setText(QStringLiteral("Copy")); });
    });
    // Tests the member, not the parameter: useAsKey has already been moved from in the initialiser
    // list.
    if (kind == TResultKind::Key && FUseAsKey) {
        UseAsKeyButton = new QPushButton(QStringLiteral("Use as key"), this);
        UseAsKeyButton->setObjectName(base + QStringLiteral("UseAsKey"));
        UseAsKeyButton->setToolTip(QStringLiteral("Put this key into the main window's key field"));
        UseAsKeyButton->setEnabled(false);
        layout->addWidget(UseAsKeyButton);
        connect(UseAsKeyButton, &QPushButton::clicked, this, [this] {
            // This copy is wiped when the handler returns, so the receiver must copy whatever it
            // wants to keep of the reference.
            std::string keyText = Text();
            WipeOnExit wipeKeyText(keyText);
            FUseAsKey(keyText);
        });
    }
}

QWidget& TResultField::Value() const {
    return Field != nullptr ? static_cast<QWidget&>(*Field) : static_cast<QWidget&>(*Lines);
}

std::string TResultField::Text() const { return Field != nullptr ? Field->Text() : Lines->Text(); }

// Clear comes through here with an empty text, which disables the buttons again.
void TResultField::SetText(const std::string& text) {
    if (Field != nullptr) {
        Field->SetText(text);
    } else {
        Lines->SetText(text);
    }
    CopyButton->setEnabled(!text.empty());
    if (UseAsKeyButton != nullptr) UseAsKeyButton->setEnabled(!text.empty());
}

}  // namespace keymint
