// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every workbench tab is made of, top to bottom: an optional key
// chooser, its input fields, a row of command buttons, a message line for
// errors and warnings, and one read-only field per result.
//
// A new tab derives from TWorkbenchTab, takes a TMainWindowLink, and in its
// constructor calls, in this order:
//   AddKeySource(link.chosenKey, caption)   when its commands take a key
//                                           (AddBaseKeySource(caption) for
//                                           the key field itself)
//   AddField / AddMemo / AddChoice          inputs; fields read strictly
//   AddButton(name, caption, tooltip)       one per command
//   AddResult(name, label, kind)            one per result; TResultKind::Key
//                                           gets "Use as key" and "Copy"
// Each command then reads with ReadKey() and Read(field, value) and returns
// at once when either refuses; it shows a failed operation with
// ShowError(n, words), which clears every result, and a warning or a note
// with ShowMessage. A command that took the main window's chosen key while
// it is a stale variant has its message led by the main window's warning,
// as the main window's own commands do; the key chooser shows it too. The
// message line empties when an input changes, and every message goes to
// the main window's View > Messages. Its combo boxes with an object name,
// and check boxes marked with the kRememberedProperty property, are
// remembered between runs by the workbench; fields never are. The Tab key
// follows the reading order of the tab (FollowReadingOrder). A check box
// that shows keys is made with AddShowKeys.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/KeyReport.h"
#include "app/KeySource.h"
#include "app/ResultField.h"
#include "app/StrictText.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLayout;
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
    // The key under "Use key" as the main window's status bar reports it:
    // whether its variants were made from another key.
    std::function<TKeyReport()> keyReport;
};

class TWorkbenchTab : public QWidget {
    Q_OBJECT
public:
    // nullptr for a tab whose commands take no key.
    TKeySource* KeySource() const { return FKeySource; }
    QString MessageText() const;

    // Widgets side by side for one line of a form, each with its stretch
    // factor, without margins of their own.
    static QWidget* Row(QWidget* parent, std::initializer_list<std::pair<QWidget*, int>> widgets);
    // The widgets of the Add functions, made without a place of their own:
    // for rows of several widgets and for pages inside a tab.
    static TStrictField* Field(QWidget* parent, const char* name, const QString& label,
                               TFieldReading reading);
    static QComboBox* Choice(QWidget* parent, const char* name,
                             std::initializer_list<std::pair<const char*, int>> items);
    static QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                               const QString& tooltip);

    // Chains the Tab key through the tab's controls in the order its
    // layouts show them, top to bottom and left to right; the workbench
    // calls it once the tab is built.
    void FollowReadingOrder();

signals:
    // Every message the line shows, for the main window's message list.
    void MessageShown(const QString& text);

protected:
    TWorkbenchTab(TMainWindowLink link, QWidget* parent);

    TKeySource* AddKeySource(TMainKey mainKey, const QString& caption);
    // The main window's key field itself, whatever "Use key" holds.
    TKeySource* AddBaseKeySource(const QString& caption);
    // A "Show keys" switch, off at every start and never remembered:
    // ticking it calls show (which derives the keys again from the inputs
    // and shows them), unticking it calls hide (which empties every key
    // field it filled).
    QCheckBox* AddShowKeys(const char* name, const QString& caption, const QString& tooltip,
                           std::function<void()> show, std::function<void()> hide);
    TStrictField* AddField(const char* name, const QString& label, TFieldReading reading);
    TStrictMemo* AddMemo(const char* name, const QString& label, TFieldReading reading);
    QComboBox* AddChoice(const char* name, const QString& label,
                         std::initializer_list<std::pair<const char*, int>> items);
    void AddRow(const QString& label, QWidget* field);
    QPushButton* AddButton(const char* name, const QString& caption, const QString& tooltip);
    TResultField* AddResult(const char* name, const QString& label, TResultKind kind);
    // A result that is more than a field (a table, a tree), below the others.
    void AddResultRow(const QString& label, QWidget* widget);
    // A result below all others that takes a share (stretch) of the tab's
    // spare height: a list or a tree that shows more as the window grows.
    void AddSpareHeightResult(QWidget* widget, int stretch);

    // False, with the fault named in the message line and the results
    // cleared, when the field (or the own key) is faulty.
    bool Read(TStrictInput& input, std::string& value);
    bool ReadKey(std::string& key);

    void ShowMessage(const std::string& text);
    void ShowError(std::int32_t errorNumber, const std::string& words);
    void ClearResults();

    const TMainWindowLink& Link() const { return FLink; }

    // Empties the message line when the input changes (a field, a memo or a
    // list); the inputs made by AddField, AddMemo and AddChoice are watched
    // already.
    void WatchInput(QWidget* input);

private:
    TMainWindowLink FLink;
    TKeySource* FKeySource = nullptr;
    std::string FKeyWarning;  // leads the next message of a command that read the key
    QVBoxLayout* FLayout;
    QFormLayout* FFields;
    QHBoxLayout* FButtons;
    QLabel* FMessage;
    QFormLayout* FResults;
    std::vector<TResultField*> FResultFields;
};

}  // namespace keymint
