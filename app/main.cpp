// SPDX-License-Identifier: Apache-2.0
// Keymint: one window, no settings, nothing saved. The only arguments read
// are --help and --version, which print and end without opening a window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "KeymintVersion.h"
#include "app/Application.h"
#include "app/FormMain.h"
#include "app/MainMenu.h"

namespace {

constexpr const char* kUsage =
    "Usage: keymint [--help | --version]\n"
    "Opens the Keymint window: ep2 session key variants, two-key Triple-DES\n"
    "messages with $80 padding, and hex, ASCII and Base64 conversions.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Any other argument is ignored. keymint-cli does the same work from scripts.\n";

// Qt aborts with a page of advice when it finds no display; one line is
// enough to say what to do.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

bool Is(const char* argument, const char* shortName, const char* longName) {
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

int RunWindow(char* programName) {
    // Only the program's name reaches Qt, so no argument is read.
    int argc = 1;
    char* programOnly[] = {programName, nullptr};
    keymint::TApplication application(argc, programOnly);
    application.SetTitle("Orvessa Keymint");
    keymint::TForm1 window;
    keymint::Form1 = &window;
    window.show();
    window.MainMenu().RunStartUpSelfTest();
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && Is(argv[1], "-h", "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && Is(argv[1], "-V", "--version")) {
        std::printf("keymint %s\n", keymint::kVersion);
        return 0;
    }
    if (!DisplayAvailable()) {
        std::fputs(
            "keymint: no display found; on a machine without one run it as "
            "xvfb-run -a ./keymint.sh run\n",
            stderr);
        return 1;
    }
    try {
        return RunWindow(argv[0]);
    } catch (const std::bad_alloc&) {
        std::fputs("keymint: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keymint: %s\n", e.what());
    }
    return 1;
}
