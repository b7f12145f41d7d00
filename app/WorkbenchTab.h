// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every workbench tab is made of, top to bottom: an optional key
// chooser, its input fields, a row of command buttons, a message line for
// errors and warnings, and one read-only field per result.
//
// A new tab derives from TWorkbenchTab, takes a TMainWindowLink, and in its
// constructor calls, in this order:
//   AddKeySource(link.chosenKey, caption)   when its commands take a key
//   AddField / AddMemo / AddChoice          inputs; fields read strictly
//   AddButton(name, caption, tooltip)       one per command
//   AddResult(name, label, kind)            one per result; TResultKind::Key
//                                           gets "Use as key" and "Copy"
// Each command then reads with ReadKey() and Read(field, value) and returns
// at once when either refuses; it shows a failed operation with
// ShowError(n, words), which clears every result, and a warning or a note
// with ShowMessage. Its combo boxes with an object name, and check boxes
// marked with the kRememberedProperty property, are remembered between runs
// by the workbench; fields never are.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/KeySource.h"
#include "app/ResultField.h"
#include "app/StrictText.h"

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace keymint {

// A check box with this property true is remembered between runs.
inline constexpr const char* kRememberedProperty = "keymintRemembered";

class TStrictField;
class TStrictInput;
class TStrictMemo;

// What a tab may take from the main window, and give back to it.
struct TMainWindowLink {
    TMainKey chosenKey;              // the bytes of the key chosen under "Use key"
    TMainKey keyField;               // the bytes of the key field itself: the base key
    std::function<int()> chosenUse;  // the index chosen under "Use key"; -1 for none
    std::function<std::pair<std::string, std::string>()> memos;  // left and right memo
    TUseAsKey useAsKey;  // puts a key, as hex text, into the key field
};

class TWorkbenchTab : public QWidget {
    Q_OBJECT
public:
    // nullptr for a tab whose commands take no key.
    TKeySource* KeySource() const { return FKeySource; }
    QString MessageText() const;

protected:
    TWorkbenchTab(TMainWindowLink link, QWidget* parent);

    TKeySource* AddKeySource(TMainKey mainKey, const QString& caption);
    TStrictField* AddField(const char* name, const QString& label, TFieldReading reading);
    TStrictMemo* AddMemo(const char* name, const QString& label, TFieldReading reading);
    QComboBox* AddChoice(const char* name, const QString& label,
                         std::initializer_list<std::pair<const char*, int>> items);
    void AddRow(const QString& label, QWidget* field);
    // Widgets side by side for one line of a form, each with its stretch
    // factor, without margins of their own.
    static QWidget* Row(QWidget* parent, std::initializer_list<std::pair<QWidget*, int>> widgets);
    QPushButton* AddButton(const char* name, const QString& caption, const QString& tooltip);
    TResultField* AddResult(const char* name, const QString& label, TResultKind kind);
    // A result that is more than a field (a table, a tree), below the others.
    void AddResultRow(const QString& label, QWidget* widget);

    // False, with the fault named in the message line and the results
    // cleared, when the field (or the own key) is faulty.
    bool Read(TStrictInput& input, std::string& value);
    bool ReadKey(std::string& key);

    void ShowMessage(const std::string& text);
    void ShowError(std::int32_t errorNumber, const std::string& words);
    void ClearResults();

    const TMainWindowLink& Link() const { return FLink; }

private:
    TMainWindowLink FLink;
    TKeySource* FKeySource = nullptr;
    QVBoxLayout* FLayout;
    QFormLayout* FFields;
    QHBoxLayout* FButtons;
    QLabel* FMessage;
    QFormLayout* FResults;
    std::vector<TResultField*> FResultFields;
};

}  // namespace keymint
