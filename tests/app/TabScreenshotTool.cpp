// SPDX-License-Identifier: Apache-2.0
// Test utility: opens the main window and its workbench as the program
// does, works an example through one workbench tab and saves what Qt draws
// of the workbench to a PNG file, for each TAB=FILE argument:
//   keymint_tab_screenshot dukpt=docs/dukpt.png keyblock=docs/keyblock.png
//                          transaction=docs/transaction.png

#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/Application.h"
#include "app/FormMain.h"
#include "app/KeySource.h"
#include "app/MainMenu.h"
#include "app/StrictField.h"
#include "app/Workbench.h"
#include "app/WorkbenchTabs.h"

namespace {

using Example = std::function<QWidget*(keymint::TWorkbench&)>;

// The Triple-DES example of the DUKPT standard: its keys' check values, and
// a PIN block at the first counter.
QWidget* DukptExample(keymint::TWorkbench& bench) {
    keymint::TDukptTab& tab = *bench.DukptTab;
    tab.BaseKey->SetText("01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10");
    tab.KsnField->SetText("FF FF 98 76 54 32 10 E0 00 01");
    tab.Pin->SetText("1234");
    tab.Pan->SetText("4012 3456 7890 9");
    tab.EncryptPin();
    tab.DeriveKeys();
    return &tab;
}

// A published version C block with a key serial number, opened.
QWidget* KeyBlockExample(keymint::TWorkbench& bench) {
    keymint::TKeyBlockTab& tab = *bench.KeyBlockTab;
    tab.KeySource()->UseOwnKey("B8ED59E0A279A295E9F5ED7944FD06B9");
    tab.Block->SetText(
        "C0096B0TX12S0100KS1800604B120F9292800000BFB9B689CB567E66FC3FEE5AD5F52161FC6545B9D60989015D"
        "02155C");
    tab.Unwrap();
    return &tab;
}

// The DDA transaction of tests/cli/trace as a replay file, its first TVR
// contradicting the trace; checked with its IMK, GET PROCESSING OPTIONS open.
QWidget* TransactionExample(keymint::TWorkbench& bench) {
    const auto fixture = [](const char* name) {
        std::ifstream file(std::string(KEYMINT_TRACE_FIXTURES) + "/" + name, std::ios::binary);
        std::string pasted;  // line breaks as a paste makes them
        for (char c; file.get(c);) pasted += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return pasted;
    };
    keymint::TTransactionTab& tab = *bench.TransactionTab;
    tab.KeySource()->UseOwnKey("0123456789ABCDEFFEDCBA9876543210");
    tab.CaKeys->SetText(fixture("ca-keys.txt"));
    tab.Trace->SetText(fixture("tvr.replay"));
    tab.Check();
    tab.Exchanges->topLevelItem(2)->setExpanded(true);
    return &tab;
}

const std::map<std::string, Example>& Examples() {
    static const std::map<std::string, Example> examples = {{"dukpt", DukptExample},
                                                            {"keyblock", KeyBlockExample},
                                                            {"transaction", TransactionExample}};
    return examples;
}

bool Save(QWidget& widget, const std::string& path) {
    if (widget.grab().save(QString::fromStdString(path), "PNG")) return true;
    std::fprintf(stderr, "keymint_tab_screenshot: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> shots;  // tab, file
    for (int i = 1; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        const std::string tab =
            equals != nullptr ? std::string(argv[i], static_cast<std::size_t>(equals - argv[i]))
                              : "";
        if (equals == nullptr || Examples().count(tab) == 0) {
            std::fputs(
                "usage: keymint_tab_screenshot TAB=FILE.png... (TAB: dukpt, keyblock, "
                "transaction)\n",
                stderr);
            return 2;
        }
        shots[tab] = equals + 1;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    keymint::TApplication application(qtArgc, qtArgv);
    application.SetTitle("Orvessa Keymint");
    keymint::TForm1 window;
    window.show();
    window.Edit1->SetText("0123456789ABCDEF FEDCBA9876543210");
    window.MainMenu().ShowWorkbench();
    keymint::TWorkbench& bench = *window.MainMenu().Workbench();
    bench.resize(720, 860);
    int result = 0;
    auto next = shots.begin();
    // One tab at a time, each shown and settled before it is drawn.
    std::function<void()> step = [&] {
        if (next == shots.end()) return application.quit();
        bench.Tabs->setCurrentWidget(Examples().at(next->first)(bench));
        QTimer::singleShot(500, &application, [&] {
            if (!Save(bench, next->second)) result = 1;
            ++next;
            step();
        });
    };
    QTimer::singleShot(0, &application, step);
    application.exec();
    return result;
}
