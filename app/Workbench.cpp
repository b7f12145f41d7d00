// SPDX-License-Identifier: Apache-2.0
#include "app/Workbench.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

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
    Tabs->addTab(MacTab, QStringLiteral("&MAC"));
    Tabs->addTab(PinBlockTab, QStringLiteral("&PIN block"));
    Tabs->addTab(KeyPartsTab, QStringLiteral("&Key parts"));
    Tabs->addTab(DiagnosisTab, QStringLiteral("&Diagnosis"));
    Tabs->addTab(DukptTab, QStringLiteral("D&UKPT"));
    Tabs->addTab(CipherTab, QStringLiteral("&Cipher"));
    Tabs->addTab(KeyBlockTab, QStringLiteral("Key &block"));
    FTabs = {MacTab, PinBlockTab, KeyPartsTab, DiagnosisTab, DukptTab, CipherTab, KeyBlockTab};
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    for (const QKeySequence& close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(close, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(640, 600);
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
