// SPDX-License-Identifier: Apache-2.0
#include "app/StrictField.h"

#include "app/FieldLook.h"
#include "cipher/SecureWipe.h"

namespace keymint {

// Checks the text of an input widget as it changes and once more when its value is wanted. The
// field and the memo both go through Check, which reads the text, then tints the widget and sets
// its tooltip by the outcome. The change handlers pass no value pointer and so only update the
// look; Read passes one and gets the value, which is left untouched when the text is not sound.
// The local copies of the text are wiped after use.
bool TStrictInput::Check(TFieldReading reading, const std::string& text, std::string* value,
                         std::string& problem) {
    std::string read;
    const bool sound = ReadFieldText(reading, text, read, problem);
    if (value != nullptr && sound) {
        *value = std::move(read);
    } else {
        SecureWipe(read);
    }
    TintField(FWidget, !sound);
    FWidget.setToolTip(QString::fromStdString(problem));
    return sound;
}

TStrictField::TStrictField(TFieldReading reading, const QString& label, QWidget* parent)
    : TEdit(parent), TStrictInput(*this, label), FReading(reading) {
    setAccessibleName(label);
    if (reading == TFieldReading::Hex) setFont(FixedPitchFont(font()));
    // Connected for later changes only: an empty new field is not checked or tinted until its text
    // changes.
    connect(this, &QLineEdit::textChanged, this, [this] {
        std::string text = Text();
        WipeOnExit wipeText(text);
        std::string problem;
        Check(FReading, text, nullptr, problem);
    });
}

bool TStrictField::Read(std::string& value, std::string& problem) {
    std::string text = Text();
    WipeOnExit wipeText(text);
    return Check(FReading, text, &value, problem);
}

TStrictMemo::TStrictMemo(TFieldReading reading, const QString& label, QWidget* parent)
    : TMemo(parent), TStrictInput(*this, label), FReading(reading) {
    setAccessibleName(label);
    SetReading(reading);
    connect(this, &QPlainTextEdit::textChanged, this, &TStrictMemo::Recheck);
}

void TStrictMemo::SetReading(TFieldReading reading) {
    FReading = reading;
    // The font comes from the parent, so leaving Hex brings the ordinary font back. The memo must
    // therefore have a parent.
    setFont(reading == TFieldReading::Hex ? FixedPitchFont(parentWidget()->font())
                                          : parentWidget()->font());
    // A new reading can change the verdict on the same text, so it is checked again here without
    // waiting for an edit.
    Recheck();
}

void TStrictMemo::Recheck() {
    std::string text = Text();
    WipeOnExit wipeText(text);
    std::string problem;
    Check(FReading, text, nullptr, problem);
}

bool TStrictMemo::Read(std::string& value, std::string& problem) {
    std::string text = Text();
    WipeOnExit wipeText(text);
    return Check(FReading, text, &value, problem);
}

}  // namespace keymint
