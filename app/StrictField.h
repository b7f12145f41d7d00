// SPDX-License-Identifier: Apache-2.0
#pragma once

// Workbench fields that read their text strictly (see StrictText.h). Each
// checks itself as it is typed: a faulty text tints the field and its
// tooltip names the fault; an empty text is no fault (the command decides).
// Hex fields use a fixed-pitch font.
//
// A new workbench tab makes its inputs with TWorkbenchTab::AddField or
// AddMemo and reads them in its command with TWorkbenchTab::Read, which
// refuses a faulty field and names the fault in the tab's message line:
//     std::string key;
//     if (!Read(*KeyField, key)) return;
//     WipeOnExit wipeKey(key);

#include <QString>
#include <string>

#include "app/Edit.h"
#include "app/Memo.h"
#include "app/StrictText.h"

namespace keymint {

// What a command needs of a strict input, a field or a memo alike.
class TStrictInput {
public:
    virtual ~TStrictInput() = default;
    // True with the value; false with the problem, the field tinted.
    virtual bool Read(std::string& value, std::string& problem) = 0;
    // The field's name in messages ("PAN").
    QString Label() const { return FLabel; }
    QWidget& Widget() { return FWidget; }

protected:
    TStrictInput(QWidget& widget, QString label) : FWidget(widget), FLabel(std::move(label)) {}
    // Reads the text by the reading, tints the widget on a fault and names
    // it in the tooltip; the value is wiped unless wanted.
    bool Check(TFieldReading reading, const std::string& text, std::string* value,
               std::string& problem);

private:
    QWidget& FWidget;
    QString FLabel;
};

class TStrictField : public TEdit, public TStrictInput {
    Q_OBJECT
public:
    TStrictField(TFieldReading reading, const QString& label, QWidget* parent);
    bool Read(std::string& value, std::string& problem) override;
    // The fault of the text as it stands, "" when sound.
    QString Problem() const { return toolTip(); }

private:
    TFieldReading FReading;
};

class TStrictMemo : public TMemo, public TStrictInput {
    Q_OBJECT
public:
    TStrictMemo(TFieldReading reading, const QString& label, QWidget* parent);
    bool Read(std::string& value, std::string& problem) override;
    // A message given as text or as hex: the same memo, read anew.
    void SetReading(TFieldReading reading);
    TFieldReading Reading() const { return FReading; }
    QString Problem() const { return toolTip(); }

private:
    void Recheck();
    TFieldReading FReading;
};

}  // namespace keymint
