// SPDX-License-Identifier: Apache-2.0
#include "tests/app/WindowFixture.h"

#include <QSettings>
#include <QTest>

#include "app/Settings.h"
#include "app/StatusLine.h"

namespace keymint::testing {

// Gives each test a new window and collects the errors and boxes that arise while it runs. Both
// lists are function-local statics that outlive a single test, so SetUp empties them, and the
// stored settings, before it builds the form. TearDown destroys the form first and only then reads
// the errors, so one raised during destruction still fails the test.
QStringList& ShownErrors() {
    static QStringList errors;
    return errors;
}

std::vector<TBox>& ShownBoxes() {
    static std::vector<TBox> boxes;
    return boxes;
}

void WindowTest::SetUp() {
    ShownErrors().clear();
    ShownBoxes().clear();
    QSettings(kSettingsScope, kSettingsScope).clear();  // each test starts as a first run
    form = std::make_unique<TForm1>();
    form->show();
    // A failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void WindowTest::TearDown() {
    form.reset();
    EXPECT_TRUE(ShownErrors().isEmpty()) << ShownErrors().join(u'\n').toStdString();
}

std::string WindowTest::Text(const char* name) {
    // An unknown name gives null, which both casts pass on, so it ends in the same failure as a
    // control of another kind.
    QWidget* control = form->findChild<QWidget*>(QLatin1String(name));
    if (auto* edit = dynamic_cast<TEdit*>(control)) return edit->Text();
    if (auto* memo = dynamic_cast<TMemo*>(control)) return memo->Text();
    ADD_FAILURE() << name << " is no field or memo";
    return {};
}

void WindowTest::SetText(const char* name, const std::string& text) {
    QWidget* control = form->findChild<QWidget*>(QLatin1String(name));
    if (auto* edit = dynamic_cast<TEdit*>(control)) return edit->SetText(text);
    if (auto* memo = dynamic_cast<TMemo*>(control)) return memo->SetText(text);
    ADD_FAILURE() << name << " is no field or memo";
}

void WindowTest::Click(const char* name) {
    auto* button = Find<TButton>(name);
    // This leaves Click only; the calling test runs on, already marked as failed.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowTest::GenerateVariants(const std::string& keyText) {
    SetText("Edit1", keyText);
    Click("Button5");
}

std::string WindowTest::StatusCommand() { return form->StatusLine().CommandText().toStdString(); }

std::string WindowTest::StatusKey() { return form->StatusLine().KeyText().toStdString(); }

}  // namespace keymint::testing
