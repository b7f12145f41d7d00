// SPDX-License-Identifier: Apache-2.0
#include "app/ResultField.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "app/Edit.h"
#include "app/FieldLook.h"
#include "cipher/SecureWipe.h"

namespace keymint {

TResultField::TResultField(const char* name, TResultKind kind, TUseAsKey useAsKey, QWidget* parent)
    : QWidget(parent),
      Field(new TEdit(this)),
      CopyButton(new QPushButton(QStringLiteral("Copy"), this)),
      UseAsKeyButton(nullptr),
      FUseAsKey(std::move(useAsKey)) {
    const QString base = QLatin1String(name);
    Field->setObjectName(base);
    Field->setReadOnly(true);
    if (kind != TResultKind::Text) Field->setFont(FixedPitchFont(parent->font()));
    CopyButton->setObjectName(base + QStringLiteral("Copy"));
    CopyButton->setToolTip(QStringLiteral("Copy this result to the clipboard"));
    CopyButton->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Field, 1);
    layout->addWidget(CopyButton);
    // The button says "Copied" for a moment: the sign that it worked.
    connect(CopyButton, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(QString::fromLatin1(Text()));
        CopyButton->setText(QStringLiteral("Copied"));
        QTimer::singleShot(1500, CopyButton,
                           [this] { CopyButton->setText(QStringLiteral("Copy")); });
    });
    if (kind == TResultKind::Key && FUseAsKey) {
        UseAsKeyButton = new QPushButton(QStringLiteral("Use as key"), this);
        UseAsKeyButton->setObjectName(base + QStringLiteral("UseAsKey"));
        UseAsKeyButton->setToolTip(QStringLiteral("Put this key into the main window's key field"));
        UseAsKeyButton->setEnabled(false);
        layout->addWidget(UseAsKeyButton);
        connect(UseAsKeyButton, &QPushButton::clicked, this, [this] {
            std::string keyText = Text();
            WipeOnExit wipeKeyText(keyText);
            FUseAsKey(keyText);
        });
    }
}

std::string TResultField::Text() const { return Field->Text(); }

void TResultField::SetText(const std::string& text) {
    Field->SetText(text);
    CopyButton->setEnabled(!text.empty());
    if (UseAsKeyButton != nullptr) UseAsKeyButton->setEnabled(!text.empty());
}

}  // namespace keymint
