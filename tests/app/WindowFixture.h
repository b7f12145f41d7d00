// SPDX-License-Identifier: Apache-2.0
#pragma once

// A fresh main window for every test, shown on the offscreen platform, and
// the few moves a person makes on it: type or paste into a field, click a
// button, read a field.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/FormMain.h"

namespace keymint::testing {

// Messages of exceptions that reached the application's error display.
QStringList& ShownErrors();

// Modal boxes that the window asked to show, in order; none is shown.
std::vector<TBox>& ShownBoxes();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T>
    T* Find(const char* name) {
        T* control = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << "no control " << name << " of that kind";
        return control;
    }

    // Text of a field or memo, and setting it as pasted text would.
    std::string Text(const char* name);
    void SetText(const char* name, const std::string& text);
    void Click(const char* name);
    // Sets Edit1 to the key and fills the variant fields from it.
    void GenerateVariants(const std::string& keyText);
    // The status bar's two parts: what the last command did, and the key.
    std::string StatusCommand();
    std::string StatusKey();

    std::unique_ptr<TForm1> form;
};

}  // namespace keymint::testing
