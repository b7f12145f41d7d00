// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench window (Tools > Workbench, not modal): MAC, PIN-block,
// key-parts and diagnosis tabs, opened beside the main window; Escape (when
// no list or pop-up is open to take it) and Ctrl+W close it, Ctrl+Q quits
// the program as File > Quit does. It does not keep the program running on
// its own: closing the main window ends the program. A new tab is made as
// WorkbenchTab.h says and added to the list in the constructor.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

class QKeyEvent;
class QTabWidget;

namespace keymint {

// Where the frame (title bar and border included) of a window of the given
// frame size goes beside the main window's frame within the room of the
// screen: right of it where it fits, else left of it, else at the room's
// right edge, covering as little as may be; level with the main window's
// top, moved up as far as the room's bottom needs, never above its top.
QPoint PlaceBeside(const QRect& mainFrame, const QSize& frame, const QRect& room);

struct TMainWindowLink;
class TMacTab;
class TPinBlockTab;
class TKeyPartsTab;
class TDiagnosisTab;
class TDukptTab;
class TCipherTab;
class TKeyBlockTab;
class TEmvDataTab;
class TCryptogramTab;
class TOdaTab;
class TCardValuesTab;
class TTransactionTab;
class TWorkbenchTab;

class TWorkbench : public QWidget {
    Q_OBJECT
public:
    // mainWindow lends its font and icon.
    TWorkbench(const TMainWindowLink& link, const QWidget& mainWindow);

    // The main window's keys may have changed: refresh every tab's check
    // value.
    void MainKeyChanged();
    // Shows the window beside the main window, where the screen has room.
    void ShowBeside(const QWidget& mainWindow);

    TMacTab* MacTab;
    TPinBlockTab* PinBlockTab;
    TKeyPartsTab* KeyPartsTab;
    TDiagnosisTab* DiagnosisTab;
    TDukptTab* DukptTab;
    TCipherTab* CipherTab;
    TKeyBlockTab* KeyBlockTab;
    TEmvDataTab* EmvDataTab;
    TCryptogramTab* CryptogramTab;
    TOdaTab* OdaTab;
    TCardValuesTab* CardValuesTab;
    TTransactionTab* TransactionTab;
    QTabWidget* Tabs;

signals:
    // Ctrl+Q in the workbench: the program is to end.
    void QuitRequested();
    // A tab's message line said this ("MAC: MAC of 8 bytes of message").
    void MessageShown(const QString& text);

protected:
    // Escape closes the window once nothing inside took it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RememberChoices();

    std::vector<TWorkbenchTab*> FTabs;
};

}  // namespace keymint
