// SPDX-License-Identifier: Apache-2.0
#pragma once

// The key chooser of a workbench tab: a key of the main window (the key
// chosen under "Use key", or for the diagnosis the key field itself), or
// the tab's own key, typed as strict hex. Shows the key's length and check
// value, or what is wrong with it, and follows every change of either;
// below it, in red, the warning of a main window's key that is a stale
// variant.
//
// A new tab that takes a key calls TWorkbenchTab::AddKeySource(mainKey,
// caption) and reads the key in its command with TWorkbenchTab::ReadKey,
// which refuses a faulty own key like any other strict field.

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QRadioButton;

namespace keymint {

class TStrictField;
class TKeyTypeChoice;

using TMainKey = std::function<std::string()>;

class TKeySource : public QWidget {
    Q_OBJECT
public:
    // mainKey gives the main window's key bytes; caption names it.
    TKeySource(TMainKey mainKey, const QString& caption, QWidget* parent);

    // True with the key bytes now, which the caller wipes. False with a
    // problem when the own key is chosen and its text is faulty.
    bool Read(std::string& key, std::string& problem) const;
    bool UsesOwnKey() const;
    void UseMainKey();
    void UseOwnKey(const std::string& keyText);
    QString CheckValueText() const;

    // Call when the main window's key may have changed.
    void Refresh();
    // What to warn of while the main window's key is chosen ("" nothing);
    // nullptr for none.
    void SetWarning(std::function<std::string()> warning);
    // The warning now, "" when the own key is chosen or nothing is amiss.
    std::string Warning() const;
    QString WarningText() const;
    // The check value then follows the key type and method chosen there;
    // without one, the defaults of the key's length.
    void SetTypeChoice(const TKeyTypeChoice* choice);

    TStrictField* OwnKey;

private:
    TMainKey FMainKey;
    QRadioButton* FMain;
    QRadioButton* FOwn;
    QLabel* FCheckValue;
    QLabel* FWarningLabel;
    std::function<std::string()> FWarning;
    const TKeyTypeChoice* FTypeChoice = nullptr;
};

}  // namespace keymint
