// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench window (Tools > Workbench, not modal): MAC, PIN-block,
// key-parts and diagnosis tabs beside the main window, each taking its key
// from the main window's chosen key unless given its own.

#include <QWidget>

class QTabWidget;

namespace keymint {

class TForm1;
class TMacTab;
class TPinBlockTab;
class TKeyPartsTab;
class TDiagnosisTab;

class TWorkbench : public QWidget {
    Q_OBJECT
public:
    explicit TWorkbench(TForm1& form);

    // The main window's chosen key may have changed: refresh every tab's
    // check value.
    void MainKeyChanged();

    TMacTab* MacTab;
    TPinBlockTab* PinBlockTab;
    TKeyPartsTab* KeyPartsTab;
    TDiagnosisTab* DiagnosisTab;
    QTabWidget* Tabs;
};

}  // namespace keymint
