// Test utility: opens the main window as the program does, works one example
// through its buttons, and saves what Qt draws of it to the PNG file named by
// its one argument.

#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/FormMain.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: keymint_screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    keymint::TApplication application(qtArgc, qtArgv);
    application.SetTitle("Orvessa Keymint");
    keymint::TForm1 window;
    window.show();
    // An example session: a test key, its variants, a message encrypted
    // under it, and a short Base64 conversion.
    window.Edit1->SetText("0123456789ABCDEF FEDCBA9876543210");
    window.Button5->click();
    window.Memo2->SetText("Hello, terminal 0042\r\nAmount 12.50");
    window.Button3->click();
    window.Edit2->SetText("4B 65 79 6D 69 6E 74");
    window.Button1->click();
    int result = 1;
    // Let the window show and settle before it is drawn.
    QTimer::singleShot(500, &application, [&] {
        result = window.grab().save(output, "PNG") ? 0 : 1;
        if (result != 0) std::fprintf(stderr, "keymint_screenshot: cannot write %s\n", argv[1]);
        application.quit();
    });
    application.exec();
    return result;
}
