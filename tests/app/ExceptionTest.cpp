// SPDX-License-Identifier: Apache-2.0
// An exception that escapes a handler reaches the application's error
// display; the window stays open and working, and the output keeps its text.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <new>
#include <stdexcept>

#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

using HandlerException = WindowTest;

TEST_F(HandlerException, GoesToTheErrorDisplayAndTheWindowCarriesOn) {
    SetText("Memo2", "AB");
    SetText("Memo3", "old text");
    const TNotifyEvent handler = form->Button9->OnClick;
    // Exhausted memory in the middle of the command, after it has read its input.
    form->Button9->OnClick = [this](TObject*) {
        (void)form->Memo2->Text();
        throw std::bad_alloc();
    };
    Click("Button9");
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(ShownErrors().front(), QString::fromLatin1(std::bad_alloc().what()));
    ShownErrors().clear();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Text("Memo3"), "old text");
    EXPECT_EQ(Text("Memo2"), "AB");

    form->Button9->OnClick = handler;
    Click("Button9");
    EXPECT_EQ(Text("Memo3"), "41 42");
}

TEST_F(HandlerException, OfAnyKindIsShown) {
    form->Button6->OnClick = [](TObject*) { throw 42; };
    Click("Button6");
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(ShownErrors().front(), QLatin1String("Unknown exception"));
    ShownErrors().clear();
    form->Button7->OnClick = [](TObject*) { throw std::runtime_error("disk on fire"); };
    Click("Button7");
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(ShownErrors().front(), QLatin1String("disk on fire"));
    ShownErrors().clear();
    EXPECT_TRUE(form->isVisible());
}

// Any other event whose handling throws goes through the application's
// notify() to the same display.
class ThrowingObject : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("event failed"); }
};

TEST(ApplicationNotify, ShowsAnExceptionThatEscapesAnyEvent) {
    ShownErrors().clear();
    ThrowingObject object;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(ShownErrors().front(), QLatin1String("event failed"));
    ShownErrors().clear();
}

}  // namespace
}  // namespace keymint::testing
