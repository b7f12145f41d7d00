// SPDX-License-Identifier: Apache-2.0
#include "app/KeySource.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "app/KeyTypeChoice.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

TKeySource::TKeySource(TMainKey mainKey, const QString& caption, QWidget* parent)
    : QWidget(parent),
      OwnKey(new TStrictField(TFieldReading::Hex, QStringLiteral("Own key"), this)),
      FMainKey(std::move(mainKey)),
      FMain(new QRadioButton(caption, this)),
      FOwn(new QRadioButton(QStringLiteral("Own key:"), this)),
      FCheckValue(new QLabel(this)),
      FWarningLabel(new QLabel(this)) {
    FMain->setObjectName(QStringLiteral("MainKey"));
    FOwn->setObjectName(QStringLiteral("OwnKey"));
    OwnKey->setObjectName(QStringLiteral("OwnKeyText"));
    FCheckValue->setObjectName(QStringLiteral("KeyCheckValue"));
    FWarningLabel->setObjectName(QStringLiteral("KeyWarning"));
    FWarningLabel->setWordWrap(true);
    FWarningLabel->setTextFormat(Qt::PlainText);
    QPalette warning = FWarningLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    FWarningLabel->setPalette(warning);
    FWarningLabel->hide();
    // Checked before the signals are connected, so Refresh does not run on a half-built widget;
    // the call at the end of the constructor fills the labels.
    FMain->setChecked(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FMain, 0, 0, 1, 2);
    layout->addWidget(FOwn, 1, 0);
    layout->addWidget(OwnKey, 1, 1);
    layout->addWidget(FCheckValue, 2, 0, 1, 2);
    layout->addWidget(FWarningLabel, 3, 0, 1, 2);
    // The two radio buttons share a parent and so exclude each other; each switch toggles FOwn,
    // and one connection is enough.
    connect(FOwn, &QRadioButton::toggled, this, &TKeySource::Refresh);
    connect(OwnKey, &QLineEdit::textChanged, this, [this] {
        // Typing an own key chooses it. Emptying the field does not, so clearing it while the main
        // window's key is chosen leaves that choice alone.
        if (!FOwn->isChecked() && !OwnKey->text().isEmpty()) FOwn->setChecked(true);
        Refresh();
    });
    Refresh();
}

bool TKeySource::Read(std::string& key, std::string& problem) const {
    if (!FOwn->isChecked()) {
        // Asked anew at each read and never kept, so the key is the main window's current one.
        // FMainKey must hold a function, as calling an empty one throws.
        key = FMainKey();
        return true;
    }
    return OwnKey->Read(key, problem);
}

bool TKeySource::UsesOwnKey() const { return FOwn->isChecked(); }

void TKeySource::UseMainKey() { FMain->setChecked(true); }

void TKeySource::UseOwnKey(const std::string& keyText) {
    // Chosen explicitly, because the text handler would not switch to the own key for an empty
    // text.
    FOwn->setChecked(true);
    OwnKey->SetText(keyText);
}

QString TKeySource::CheckValueText() const { return FCheckValue->text(); }

void TKeySource::SetWarning(std::function<std::string()> warning) {
    FWarning = std::move(warning);
    Refresh();
}

std::string TKeySource::Warning() const {
    // The function is tested before it is called, since none may be set; with the own key chosen
    // it is not asked at all.
    return FWarning && !UsesOwnKey() ? FWarning() : std::string();
}

QString TKeySource::WarningText() const { return FWarningLabel->text(); }

void TKeySource::SetTypeChoice(const TKeyTypeChoice* choice) {
    // The pointer is borrowed and must outlive its use here. Nothing here listens to its Changed
    // signal, so Refresh has to be called when the choice changes.
    FTypeChoice = choice;
    Refresh();
}

// Every key with a type has a check value here, its method named: the MAC
// work takes 8-byte keys too.
void TKeySource::Refresh() {
    // The warning is brought up to date before the key is read, so that the early return for a
    // faulty own key cannot leave an old warning standing.
    const QString warning = QString::fromStdString(Warning());
    FWarningLabel->setText(warning);
    FWarningLabel->setVisible(!warning.isEmpty());
    std::string key;
    std::string problem;
    WipeOnExit wipeKey(key);
    if (!Read(key, problem)) {
        FCheckValue->setText(QStringLiteral("Own key: ") + QString::fromStdString(problem));
        return;
    }
    // Without a type choice the length alone decides, so 16 bytes are then reported as a
    // Triple-DES key.
    FCheckValue->setText(QString::fromStdString(
        FTypeChoice != nullptr ? FTypeChoice->CheckValueText(key) : DefaultCheckValueText(key)));
}

}  // namespace keymint
