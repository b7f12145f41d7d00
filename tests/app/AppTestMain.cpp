// SPDX-License-Identifier: Apache-2.0
// Runs the window's tests inside the program's own application object, on
// Qt's offscreen platform unless another one is named, with the settings
// in a scratch folder.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "app/Application.h"
#include "tests/app/WindowFixture.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Remembered settings go to a scratch folder, never the user's own.
    const QTemporaryDir settings;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    keymint::TApplication application(qtArgc, qtArgv);
    application.SetTitle("Orvessa Keymint");
    // An error box would wait for a person; the tests read the messages instead.
    keymint::TApplication::SetErrorDisplay(
        [](const QString& message) { keymint::testing::ShownErrors().push_back(message); });
    // Nor may any other box; the tests read what it would have said.
    keymint::SetBoxPresenter(
        [](QWidget*, const keymint::TBox& box) { keymint::testing::ShownBoxes().push_back(box); });
    return RUN_ALL_TESTS();
}
