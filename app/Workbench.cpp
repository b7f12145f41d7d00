// SPDX-License-Identifier: Apache-2.0
#include "app/Workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Settings.h"
#include "app/WorkbenchTabs.h"

namespace keymint {
namespace {

constexpr int kGap = 8;  // pixels between the two windows

}  // namespace

TWorkbench::TWorkbench(const TMainWindowLink& link, const QWidget& mainWindow)
    : QWidget(nullptr), Tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("Workbench"));
    setWindowTitle(QStringLiteral("Keymint Workbench"));
    setWindowIcon(mainWindow.windowIcon());
    setFont(mainWindow.font());
    MacTab = new TMacTab(link, Tabs);
    PinBlockTab = new TPinBlockTab(link, Tabs);
    KeyPartsTab = new TKeyPartsTab(link, Tabs);
    DiagnosisTab = new TDiagnosisTab(link, Tabs);
    DukptTab = new TDukptTab(link, Tabs);
    CipherTab = new TCipherTab(link, Tabs);
    KeyBlockTab = new TKeyBlockTab(link, Tabs);
    OdaTab = new TOdaTab(link, Tabs);
    Tabs->addTab(MacTab, QStringLiteral("&MAC"));
    Tabs->addTab(PinBlockTab, QStringLiteral("&PIN block"));
    Tabs->addTab(KeyPartsTab, QStringLiteral("&Key parts"));
    Tabs->addTab(DiagnosisTab, QStringLiteral("&Diagnosis"));
    Tabs->addTab(DukptTab, QStringLiteral("D&UKPT"));
    Tabs->addTab(CipherTab, QStringLiteral("&Cipher"));
    Tabs->addTab(KeyBlockTab, QStringLiteral("Key &block"));
    Tabs->addTab(OdaTab, QStringLiteral("&Offline authentication"));
    FTabs = {MacTab,   PinBlockTab, KeyPartsTab, DiagnosisTab,
             DukptTab, CipherTab,   KeyBlockTab, OdaTab};
    const char* tabNames[] = {"MacTab",   "PinBlockTab", "KeyPartsTab", "DiagnosisTab",
                              "DukptTab", "CipherTab",   "KeyBlockTab", "OdaTab"};
    for (std::size_t i = 0; i < FTabs.size(); ++i)
        FTabs[i]->setObjectName(QLatin1String(tabNames[i]));
    RememberChoices();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    for (const QKeySequence& close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(close, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(640, 600);
}

// Each choice is saved as it changes and comes back at the next start; a
// stored choice that no longer exists is passed over.
void TWorkbench::RememberChoices() {
    QSettings settings(kSettingsScope, kSettingsScope);
    const int tab = settings.value(QStringLiteral("workbench/tab"), 0).toInt();
    if (tab >= 0 && tab < Tabs->count()) Tabs->setCurrentIndex(tab);
    connect(Tabs, &QTabWidget::currentChanged, this, [](int index) {
        QSettings(kSettingsScope, kSettingsScope).setValue(QStringLiteral("workbench/tab"), index);
    });
    for (TWorkbenchTab* tab : FTabs) {
        const QString prefix = QStringLiteral("workbench/") + tab->objectName() + u'/';
        for (QComboBox* box : tab->findChildren<QComboBox*>()) {
            if (box->objectName().isEmpty()) continue;
            const QString key = prefix + box->objectName();
            const int index = settings.value(key, -1).toInt();
            if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
            connect(box, &QComboBox::currentIndexChanged, this,
                    [key](int i) { QSettings(kSettingsScope, kSettingsScope).setValue(key, i); });
        }
        for (QCheckBox* box : tab->findChildren<QCheckBox*>()) {
            if (!box->property(kRememberedProperty).toBool()) continue;
            const QString key = prefix + box->objectName();
            box->setChecked(settings.value(key, box->isChecked()).toBool());
            connect(box, &QCheckBox::toggled, this, [key](bool checked) {
                QSettings(kSettingsScope, kSettingsScope).setValue(key, checked);
            });
        }
    }
}

void TWorkbench::MainKeyChanged() {
    for (TWorkbenchTab* tab : FTabs) {
        if (tab->KeySource() != nullptr) tab->KeySource()->Refresh();
    }
}

QPoint PlaceBeside(const QRect& mainFrame, const QSize& frame, const QRect& room) {
    const QPoint right(mainFrame.right() + 1 + kGap, mainFrame.top());
    if (!room.isValid() || right.x() + frame.width() <= room.right() + 1) return right;
    const int left = mainFrame.left() - kGap - frame.width();
    if (left >= room.left()) return {left, mainFrame.top()};
    return {std::max(room.left(), room.right() + 1 - frame.width()), mainFrame.top()};
}

void TWorkbench::ShowBeside(const QWidget& mainWindow) {
    if (!isVisible()) {
        const QScreen* screen = mainWindow.screen();
        move(PlaceBeside(mainWindow.frameGeometry(), frameGeometry().size(),
                         screen != nullptr ? screen->availableGeometry() : QRect()));
    }
    show();
    raise();
    activateWindow();
}

}  // namespace keymint
