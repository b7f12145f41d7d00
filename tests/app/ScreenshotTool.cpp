// SPDX-License-Identifier: Apache-2.0
// Test utility: opens the main window as the program does, works one example
// through its buttons, and saves what Qt draws of it, bars included, to the
// PNG file named by its first argument; with a second argument, also the
// workbench window with a diagnosis of that example. The main window is
// left with a stale variant chosen, to show its warning.

#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/FormMain.h"
#include "app/MainMenu.h"
#include "app/Workbench.h"
#include "app/WorkbenchTabs.h"

namespace {

bool Save(QWidget& widget, const char* path) {
    if (widget.grab().save(QString::fromLocal8Bit(path), "PNG")) return true;
    std::fprintf(stderr, "keymint_screenshot: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: keymint_screenshot WINDOW.png [WORKBENCH.png]\n", stderr);
        return 2;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    keymint::TApplication application(qtArgc, qtArgv);
    application.SetTitle("Orvessa Keymint");
    keymint::TForm1 window;
    window.show();
    window.MainMenu().RunStartUpSelfTest();
    // An example session: a test key, its variants, a message encrypted
    // under the MAC Send variant, and a short Base64 conversion.
    window.Edit1->SetText("0123456789ABCDEF FEDCBA9876543210");
    window.Button5->click();
    window.Memo2->SetText("Hello, terminal 0042\r\nAmount 12.50");
    window.RadioGroup1->SetItemIndex(2);
    window.Button3->click();
    window.RadioGroup1->SetItemIndex(0);
    window.Edit2->SetText("4B 65 79 6D 69 6E 74");
    window.Button1->click();
    if (argc == 3) {
        window.MainMenu().ShowWorkbench();
        keymint::TWorkbench& bench = *window.MainMenu().Workbench();
        bench.Tabs->setCurrentWidget(bench.DiagnosisTab);
        bench.DiagnosisTab->FromMainWindow();
        bench.move(window.Frame().pos() + QPoint(80, 80));
    }
    // Then the key field changes while "Use key" holds a variant made from
    // the old key: the variant fields are tinted, and the status bar warns,
    // also ahead of the next command's message.
    window.RadioGroup1->SetItemIndex(1);
    window.Edit1->SetText("FEDCBA9876543210 0123456789ABCDEF");
    window.Button3->click();
    int result = 1;
    // Let the windows show and settle before they are drawn.
    QTimer::singleShot(500, &application, [&] {
        const bool saved = Save(window.Frame(), argv[1]) &&
                           (argc == 2 || Save(*window.MainMenu().Workbench(), argv[2]));
        result = saved ? 0 : 1;
        application.quit();
    });
    application.exec();
    return result;
}
