// SPDX-License-Identifier: Apache-2.0
#include "app/Workbench.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FormMain.h"
#include "app/KeySource.h"
#include "app/WorkbenchTabs.h"

namespace keymint {

TWorkbench::TWorkbench(TForm1& form) : QWidget(nullptr), Tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("Workbench"));
    setWindowTitle(QStringLiteral("Keymint Workbench"));
    setWindowIcon(form.windowIcon());
    setFont(form.font());
    const TMainKey mainKey = [&form] { return form.GetSelectedKey(); };
    MacTab = new TMacTab(mainKey, Tabs);
    PinBlockTab = new TPinBlockTab(mainKey, Tabs);
    KeyPartsTab = new TKeyPartsTab(mainKey, Tabs);
    DiagnosisTab = new TDiagnosisTab(
        mainKey, [&form] { return std::make_pair(form.Memo2->Text(), form.Memo3->Text()); }, Tabs);
    Tabs->addTab(MacTab, QStringLiteral("&MAC"));
    Tabs->addTab(PinBlockTab, QStringLiteral("&PIN block"));
    Tabs->addTab(KeyPartsTab, QStringLiteral("&Key parts"));
    Tabs->addTab(DiagnosisTab, QStringLiteral("&Diagnosis"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    resize(640, 560);
}

void TWorkbench::MainKeyChanged() {
    for (TWorkbenchTab* tab :
         std::initializer_list<TWorkbenchTab*>{MacTab, PinBlockTab, KeyPartsTab, DiagnosisTab}) {
        tab->KeySource().Refresh();
    }
}

}  // namespace keymint
