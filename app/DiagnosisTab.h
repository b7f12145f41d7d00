// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's diagnosis tab: which key use and padding reproduce what a
// peer sent (ep2/Diagnosis). It starts from the base key, the main window's
// key field, whatever "Use key" holds, and tries the plain key and every
// variant.

#include "app/WorkbenchTab.h"

class QCheckBox;
class QPlainTextEdit;

namespace keymint {

class TDiagnosisTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TDiagnosisTab(const TMainWindowLink& link, QWidget* parent);
    // "Why don't these match?": the main window's key field, left memo (as
    // text) and right memo (the cipher text), then Diagnose.
    void FromMainWindow();
    void Diagnose();
    QString ReportText() const;

    TStrictMemo* Message;
    QCheckBox* MessageIsHex;
    TStrictField* CipherText;  // hex
    TStrictField* Mac;         // hex
    QPlainTextEdit* Report;
};

}  // namespace keymint
