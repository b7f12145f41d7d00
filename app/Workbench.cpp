// SPDX-License-Identifier: Apache-2.0
#include "app/Workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QProxyStyle>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Settings.h"
#include "app/WorkbenchTabs.h"

namespace keymint {
namespace {

constexpr int kGap = 8;  // pixels between the two windows
// The widest the window opens: as wide as its first ten tabs made it, so
// that a tab added does not widen it past a 1366 x 768 screen's use.
constexpr int kWidest = 740;

// The tabs' captions set closer together than the style would, half its
// space around each: twelve captions fit whole where ten did.
class TTightTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};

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
    EmvDataTab = new TEmvDataTab(link, Tabs);
    CryptogramTab = new TCryptogramTab(link, Tabs);
    OdaTab = new TOdaTab(link, Tabs);
    CardValuesTab = new TCardValuesTab(link, Tabs);
    TransactionTab = new TTransactionTab(link, Tabs);
    Tabs->addTab(MacTab, QStringLiteral("&MAC"));
    Tabs->addTab(PinBlockTab, QStringLiteral("&PIN block"));
    Tabs->addTab(KeyPartsTab, QStringLiteral("&Key parts"));
    Tabs->addTab(DiagnosisTab, QStringLiteral("&Diagnosis"));
    Tabs->addTab(DukptTab, QStringLiteral("D&UKPT"));
    Tabs->addTab(CipherTab, QStringLiteral("&Cipher"));
    Tabs->addTab(KeyBlockTab, QStringLiteral("Key &block"));
    Tabs->addTab(EmvDataTab, QStringLiteral("&EMV data"));
    Tabs->addTab(CryptogramTab, QStringLiteral("C&ryptogram"));
    Tabs->addTab(OdaTab, QStringLiteral("&Offline authentication"));
    Tabs->addTab(CardValuesTab, QStringLiteral("Card &values"));
    Tabs->addTab(TransactionTab, QStringLiteral("&Transaction"));
    FTabs = {MacTab,      PinBlockTab, KeyPartsTab,   DiagnosisTab, DukptTab,      CipherTab,
             KeyBlockTab, EmvDataTab,  CryptogramTab, OdaTab,       CardValuesTab, TransactionTab};
    const char* tabNames[] = {"MacTab",        "PinBlockTab", "KeyPartsTab",   "DiagnosisTab",
                              "DukptTab",      "CipherTab",   "KeyBlockTab",   "EmvDataTab",
                              "CryptogramTab", "OdaTab",      "CardValuesTab", "TransactionTab"};
    for (std::size_t i = 0; i < FTabs.size(); ++i)
        FTabs[i]->setObjectName(QLatin1String(tabNames[i]));
    for (int i = 0; i < Tabs->count(); ++i) {
        auto* tab = static_cast<TWorkbenchTab*>(Tabs->widget(i));
        tab->FollowReadingOrder();
        const QString name = Tabs->tabText(i).remove(u'&');
        connect(tab, &TWorkbenchTab::MessageShown, this, [this, name](const QString& text) {
            emit MessageShown(QStringLiteral("Workbench, ") + name + QStringLiteral(": ") + text);
        });
    }
    RememberChoices();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    // Escape is no shortcut: a shortcut would take it from an open list.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
            &QWidget::close);
    // The main window's File > Quit key, whatever the platform makes it.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    quit->setObjectName(QStringLiteral("QuitShortcut"));
    connect(quit, &QShortcut::activated, this, &TWorkbench::QuitRequested);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The tab bar hides no tab and needs no scroll buttons: where the window
    // is narrower than the captions, they are shortened with an ellipsis (each
    // tab's tooltip gives its caption whole). The window opens wide enough
    // for every caption, but no wider than kWidest, which a 1366 by 768
    // screen holds beside the main window. The style is the window's child,
    // made after the tab bar and so deleted after it.
    Tabs->tabBar()->setStyle(new TTightTabStyle);
    Tabs->tabBar()->style()->setParent(this);
    Tabs->setUsesScrollButtons(false);
    Tabs->setElideMode(Qt::ElideRight);
    for (int i = 0; i < Tabs->count(); ++i) Tabs->setTabToolTip(i, Tabs->tabText(i).remove(u'&'));
    const QMargins margins = layout->contentsMargins();
    setMinimumWidth(Tabs->tabBar()->minimumSizeHint().width() + margins.left() + margins.right() +
                    4);
    const int captions = Tabs->tabBar()->sizeHint().width() + margins.left() + margins.right() + 4;
    const int narrowest = std::max(640, minimumWidth());
    resize(std::clamp(captions, narrowest, std::max(narrowest, kWidest)), 600);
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

void TWorkbench::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWorkbench::MainKeyChanged() {
    for (TWorkbenchTab* tab : FTabs) {
        if (tab->KeySource() != nullptr) tab->KeySource()->Refresh();
    }
}

QPoint PlaceBeside(const QRect& mainFrame, const QSize& frame, const QRect& room) {
    if (!room.isValid()) return {mainFrame.right() + 1 + kGap, mainFrame.top()};
    const int top =
        std::max(room.top(), std::min(mainFrame.top(), room.bottom() + 1 - frame.height()));
    const int right = mainFrame.right() + 1 + kGap;
    if (right + frame.width() <= room.right() + 1) return {right, top};
    const int left = mainFrame.left() - kGap - frame.width();
    if (left >= room.left()) return {left, top};
    return {std::max(room.left(), room.right() + 1 - frame.width()), top};
}

// Before its first showing the window manager has not framed the window
// yet: the main window's frame, drawn by the same manager, stands for its
// title bar and border. The client area is placed, which every manager
// takes as it is, with the frame around it inside the room.
void TWorkbench::ShowBeside(const QWidget& mainWindow) {
    if (!isVisible()) {
        const QScreen* screen = mainWindow.screen();
        const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
        const QRect outer = mainWindow.frameGeometry();
        const QRect inner = mainWindow.geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (layout() != nullptr) layout()->activate();
        QSize client = size().expandedTo(minimumSizeHint());
        if (room.isValid()) {
            client.setHeight(
                std::max(minimumSizeHint().height(),
                         std::min(client.height(), room.height() - frame.top() - frame.bottom())));
        }
        const QPoint place = PlaceBeside(outer, client.grownBy(frame), room);
        setGeometry(QRect(place + QPoint(frame.left(), frame.top()), client));
    }
    show();
    raise();
    activateWindow();
}

}  // namespace keymint
