// Keymint: one window, no command line, no settings, nothing saved.

#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/FormMain.h"

namespace {

// Qt aborts with a page of advice when it finds no display; one line is
// enough to say what to do.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int, char** argv) {
    if (!DisplayAvailable()) {
        std::fputs(
            "keymint: no display found; on a machine without one run it as "
            "xvfb-run -a ./keymint.sh run\n",
            stderr);
        return 1;
    }
    // Only the program's name reaches Qt, so no argument is read.
    int argc = 1;
    char* programOnly[] = {argv[0], nullptr};
    keymint::TApplication application(argc, programOnly);
    application.SetTitle("Orvessa Keymint");
    keymint::TForm1 window;
    keymint::Form1 = &window;
    window.show();
    return application.exec();
}
