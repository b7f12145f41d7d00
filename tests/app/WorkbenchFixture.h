// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window with its workbench open, for the tests of one workbench
// tab: press a tab's button, read one of its result fields or its message
// line, by object name as a person finds them by caption.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <string>

#include "app/Edit.h"
#include "app/MainMenu.h"
#include "app/Memo.h"
#include "app/Workbench.h"
#include "app/WorkbenchTab.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {

class WorkbenchTabTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        OpenWorkbench();
    }

    // Tools > Workbench, as a person opens it.
    void OpenWorkbench() {
        form->Frame().findChild<QAction*>(QStringLiteral("actionWorkbench"))->trigger();
        bench = form->MainMenu().Workbench();
        ASSERT_NE(bench, nullptr);
    }

    static void Press(QWidget* tab, const char* button) {
        auto* control = tab->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(control, nullptr) << button;
        control->click();
    }
    // A result's value, from its field or, for a long one, its memo.
    static std::string Result(QWidget* tab, const char* name) {
        if (auto* field = tab->findChild<TEdit*>(QLatin1String(name))) return field->Text();
        auto* memo = tab->findChild<TMemo*>(QLatin1String(name));
        EXPECT_NE(memo, nullptr) << name;
        return memo != nullptr ? memo->Text() : "";
    }
    static std::string MessageOf(const TWorkbenchTab& tab) {
        return tab.MessageText().toStdString();
    }

    TWorkbench* bench = nullptr;
};

}  // namespace keymint::testing
