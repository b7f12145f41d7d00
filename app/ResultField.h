// SPDX-License-Identifier: Apache-2.0
#pragma once

// One result of a workbench command: a read-only field with the value alone
// (no "MAC:" prefix), in the fixed-pitch font when it is hex, a "Copy"
// button, and for a key a "Use as key" button that hands the key's hex
// text to the main window's key field.
//
// A new workbench tab makes one per result with TWorkbenchTab::AddResult
// (name, label, kind) and fills it with SetText; TWorkbenchTab clears every
// result when a command fails, so no stale value stands beside an error.

#include <QWidget>
#include <functional>
#include <string>

class QPushButton;

namespace keymint {

class TEdit;
class TMemo;

// Takes a key as hex text into the main window's key field.
using TUseAsKey = std::function<void(const std::string& keyText)>;

// Long: a value of any length (a cipher text, a key block), in the
// fixed-pitch font, wrapped over as many lines as it takes in a read-only
// memo, so that none of it is cut off; Field is then nullptr.
enum class TResultKind : std::uint8_t { Hex, Key, Text, Long };

class TResultField : public QWidget {
    Q_OBJECT
public:
    // name: the object name of the field; its buttons are name + "Copy" and
    // name + "UseAsKey" (Key results only, and only with useAsKey given).
    TResultField(const char* name, TResultKind kind, TUseAsKey useAsKey, QWidget* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    void Clear() { SetText(""); }
    // The field or memo that shows the value.
    QWidget& Value() const;

    TEdit* Field;  // nullptr for a Long result
    TMemo* Lines;  // a Long result's memo; nullptr for the others
    QPushButton* CopyButton;
    QPushButton* UseAsKeyButton;  // nullptr unless a key with somewhere to go

private:
    TUseAsKey FUseAsKey;
};

}  // namespace keymint
