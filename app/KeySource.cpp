// SPDX-License-Identifier: Apache-2.0
#include "app/KeySource.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "app/Edit.h"
#include "app/StatusText.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

TKeySource::TKeySource(TMainKey mainKey, QWidget* parent)
    : QWidget(parent),
      FMainKey(std::move(mainKey)),
      FMain(new QRadioButton(QStringLiteral("Key chosen under \"Use key\""), this)),
      FOwn(new QRadioButton(QStringLiteral("Own key:"), this)),
      FOwnKey(new TEdit(this)),
      FCheckValue(new QLabel(this)) {
    FMain->setObjectName(QStringLiteral("MainKey"));
    FOwn->setObjectName(QStringLiteral("OwnKey"));
    FOwnKey->setObjectName(QStringLiteral("OwnKeyText"));
    FCheckValue->setObjectName(QStringLiteral("KeyCheckValue"));
    FMain->setChecked(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FMain, 0, 0, 1, 2);
    layout->addWidget(FOwn, 1, 0);
    layout->addWidget(FOwnKey, 1, 1);
    layout->addWidget(FCheckValue, 2, 0, 1, 2);
    connect(FOwn, &QRadioButton::toggled, this, &TKeySource::Refresh);
    connect(FOwnKey, &QLineEdit::textChanged, this, [this] {
        if (!FOwn->isChecked() && !FOwnKey->text().isEmpty()) FOwn->setChecked(true);
        Refresh();
    });
    Refresh();
}

std::string TKeySource::Key() const {
    if (!FOwn->isChecked()) return FMainKey();
    std::string text = FOwnKey->Text();
    WipeOnExit wipeText(text);
    return HexToBytes(text);
}

bool TKeySource::UsesOwnKey() const { return FOwn->isChecked(); }

void TKeySource::UseMainKey() { FMain->setChecked(true); }

void TKeySource::UseOwnKey(const std::string& keyText) {
    FOwn->setChecked(true);
    FOwnKey->SetText(keyText);
}

QString TKeySource::CheckValueText() const { return FCheckValue->text(); }

// Single and double-length keys both have a check value here: the MAC and
// key-part work takes 8-byte keys too.
void TKeySource::Refresh() {
    std::string key = Key();
    WipeOnExit wipeKey(key);
    std::string checkValue;
    if (KeyCheckValue(key, checkValue)) {
        FCheckValue->setText(
            QString::fromStdString(ByteCount(key.size()) + ", KCV " + BytesToHex(checkValue)));
    } else {
        FCheckValue->setText(
            QString::fromStdString(ByteCount(key.size()) + ": a key has 8 or 16 bytes"));
    }
}

}  // namespace keymint
