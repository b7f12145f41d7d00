// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's diagnosis tab: which key use and padding reproduce what a
// peer sent (ep2/Diagnosis). It starts from the base key, the main window's
// key field, whatever "Use key" holds, and tries the plain key and every
// variant. It says which input it found empty, and when nothing matches
// while the main window's variant fields were made from another key, names
// that as the likely cause.

#include "app/WorkbenchTab.h"

class QCheckBox;
class QPlainTextEdit;

namespace keymint {

class TDiagnosisTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TDiagnosisTab(const TMainWindowLink& link, QWidget* parent);
    // "Why don't these match?": the main window's key field, left memo (as
    // text) and right memo (the cipher text) as they stand; the tab's own
    // fields and key choice stay as they are.
    void FromMainWindow();
    // The tab's own fields.
    void Diagnose();
    QString ReportText() const;

    TStrictMemo* Message;
    QCheckBox* MessageIsHex;
    TStrictField* CipherText;  // hex
    TStrictField* Mac;         // hex
    QPlainTextEdit* Report;

private:
    struct TInputs;
    void Run(const TInputs& inputs);
};

}  // namespace keymint
