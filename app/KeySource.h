// SPDX-License-Identifier: Apache-2.0
#pragma once

// Where a workbench tab takes its key: by default the key chosen under "Use
// key" in the main window, or the tab's own key field. Shows the key's check
// value, or what is wrong with it, and follows every change of either.

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QRadioButton;

namespace keymint {

class TEdit;

class TKeySource : public QWidget {
    Q_OBJECT
public:
    using TMainKey = std::function<std::string()>;
    // mainKey gives the main window's chosen key bytes.
    TKeySource(TMainKey mainKey, QWidget* parent);

    // The key bytes now; the caller wipes them.
    std::string Key() const;
    bool UsesOwnKey() const;
    void UseMainKey();
    void UseOwnKey(const std::string& keyText);
    QString CheckValueText() const;

    // Call when the main window's chosen key may have changed.
    void Refresh();

private:
    TMainKey FMainKey;
    QRadioButton* FMain;
    QRadioButton* FOwn;
    TEdit* FOwnKey;
    QLabel* FCheckValue;
};

}  // namespace keymint
