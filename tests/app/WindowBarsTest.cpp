// SPDX-License-Identifier: Apache-2.0
// What lies around the client area: the menu bar above and the status bar
// below it, the Edit menu on the focused control, undo of every command, the
// status bar's words for keys and commands, the start-up self-test and the
// About box.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "KeymintVersion.h"
#include "app/MainMenu.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Drives the main window through its controls and menu actions and compares what lands in the
// fields, the two status texts and the recorded boxes with literal expected values. Controls are
// found by object name, filled, clicked and read back through the fixture. The suites CommandUndo
// and CommandStatus run one table row per test, each in a new window, while the key table walks
// its rows in a single window and so clears the variant fields between them. The key below is
// shared: the expected KCV texts belong to it, so a different key needs them worked out again.
const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";

using WindowBars = WindowTest;

// The form is a child of the frame and starts right under the menu bar. Bar heights depend on
// style and font, so they are measured and the sums built from them; only the client size, 1140 x
// 866, is fixed.
TEST_F(WindowBars, LieAboveAndBelowTheUnchangedClientArea) {
    QWidget& frame = form->Frame();
    const QRect menu = form->MenuBar()->geometry();
    const QRect status = form->StatusBar()->geometry();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(form->parentWidget(), &frame);
    // A bar of height 0 would let the sums below hold although nothing is visible, so both heights
    // must be positive first.
    EXPECT_GT(menu.height(), 0);
    EXPECT_GT(status.height(), 0);
    EXPECT_EQ(form->geometry(), QRect(0, menu.height(), 1140, 866));
    EXPECT_EQ(status.top(), menu.height() + 866);
    EXPECT_EQ(frame.size(), QSize(1140, menu.height() + 866 + status.height()));
    // The version is a literal here, while the About test takes it from kVersion; a new version
    // number therefore has to be entered on this line as well.
    EXPECT_EQ(frame.windowTitle(), QLatin1String("Orvessa Keymint Version 1.3"));

    // Resizing the outer window gives the client what the bars leave.
    frame.resize(1000, 700);
    // The new size may reach the form only after events have been processed, so the test waits for
    // it before measuring. The bar heights taken before the resize are used again and must not
    // change with the width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientWidth() == 1000; }));
    EXPECT_EQ(form->ClientHeight(), 700 - menu.height() - status.height());
    // The centre column keeps 145, so the left one gets (1000 - 145) / 2 = 427.5, rounded down to
    // 427.
    EXPECT_EQ(form->Panel2->Width(), 427);
}

TEST_F(WindowBars, MenusOfferTheirActionsWithStandardShortcuts) {
    QStringList titles;
    for (QAction* menu : form->MenuBar()->actions()) titles << menu->text();
    // The ampersands are part of the action text and mark the mnemonic letters. Comparing whole
    // lists checks the order of the menus too.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));
    // The standard keys resolve to the bindings of the platform the test runs on, so no key
    // combination is spelled out.
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"actionQuit", QKeySequence::Quit},           {"actionUndo", QKeySequence::Undo},
        {"actionRedo", QKeySequence::Redo},           {"actionCut", QKeySequence::Cut},
        {"actionCopy", QKeySequence::Copy},           {"actionPaste", QKeySequence::Paste},
        {"actionSelectAll", QKeySequence::SelectAll},
    };
    for (const auto& [name, shortcut] : shortcuts) {
        auto* action = form->Frame().findChild<QAction*>(QLatin1String(name));
        // A missing action ends the test here, before the next line would dereference a null
        // pointer.
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), QKeySequence(shortcut)) << name;
    }
    // These four are checked for presence only; the tests further down trigger the last two.
    for (const char* name :
         {"actionMessages", "actionWorkbench", "actionSelfTest", "actionAbout"}) {
        EXPECT_NE(form->Frame().findChild<QAction*>(QLatin1String(name)), nullptr) << name;
    }
}

// Finds a menu action by object name, searching from the frame downwards. Callers use the result
// at once, and ASSERT_NE cannot stand in a function that returns a value, so a missing action
// throws and the test fails with its name.
QAction* Action(TForm1& form, const char* name) {
    auto* action = form.Frame().findChild<QAction*>(QLatin1String(name));
    if (action == nullptr) throw std::logic_error(std::string("no action ") + name);
    return action;
}

// One clipboard text travels from Memo2 to Edit2 and is then cut again, so each step depends on
// the one before it.
TEST_F(WindowBars, EditMenuActsOnTheFocusedFieldOrMemo) {
    QApplication::setActiveWindow(form.get());
    // QApplication reports a focus widget only while one of its windows is active. Without this
    // wait setFocus would have no visible effect and the menu actions could find no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The text holds two awkward characters, a lone CR and the Latin-1 no-break space A0. The copy
    // must keep both, not turn them into a line feed and an ordinary space.
    SetText("Memo2", "A\rB\xA0");
    form->Memo2->setFocus();
    Action(*form, "actionSelectAll")->trigger();
    Action(*form, "actionCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("A\rB\u00A0"));

    form->Edit2->setFocus();
    Action(*form, "actionPaste")->trigger();
    EXPECT_EQ(Text("Edit2"), "A\r\nB\xA0");  // a pasted line break becomes CR LF
    // One undo takes back the whole paste, which leaves the field empty as it was at the start.
    Action(*form, "actionUndo")->trigger();
    EXPECT_EQ(Text("Edit2"), "");
    // Redo puts the pasted text back, so that the selection and the cut below have something to
    // work on.
    Action(*form, "actionRedo")->trigger();
    Action(*form, "actionSelectAll")->trigger();
    Action(*form, "actionCut")->trigger();
    EXPECT_EQ(Text("Edit2"), "");
    // The CR LF shows that the clipboard now holds the text cut from Edit2, not the earlier copy
    // from Memo2, which had a lone CR.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("A\r\nB\u00A0"));
    // Memo2 had the focus earlier; the later actions must not have reached it.
    EXPECT_EQ(Text("Memo2"), "A\rB\xA0");
}

// One command and one control it writes to. A command with several outputs, such as Button5, has a
// row for each output tested.
struct UndoCase {
    const char* button;
    const char* output;
    // Fills the source the command reads; empty for commands that need nothing but the key or no
    // input. It runs after the output and Edit1 have been set.
    std::function<void(WindowTest&)> input;
};

// Lets GoogleTest name the row in a failure message; without it the struct would be printed as raw
// bytes.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.button << " -> " << c.output; }

// The fixture's helpers are protected. The using declarations make them public here, so that the
// free functions and lambdas that prepare the input can call them.
class CommandUndo : public WindowTest, public ::testing::WithParamInterface<UndoCase> {
public:
    using WindowTest::GenerateVariants;
    using WindowTest::SetText;
};

// Ctrl+Z in the output control brings back what the command replaced.
TEST_P(CommandUndo, CtrlZInTheOutputBringsBackTheOldText) {
    const UndoCase& c = GetParam();
    // The old text goes in before the command runs, because it is what the undo has to bring back.
    SetText(c.output, "pasted by hand");
    SetText("Edit1", kKeyText);
    c.input(*this);
    Click(c.button);
    // If the command had left the output alone, finding the old text at the end would prove
    // nothing about undo.
    ASSERT_NE(Text(c.output), "pasted by hand");
    // Looked up as a plain QWidget because the output is a field in some rows and a memo in
    // others.
    QWidget* output = Find<QWidget>(c.output);
    // The key goes straight to the output control, so the test need not activate the window or
    // move the focus.
    QTest::keyClick(output, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(c.output), "pasted by hand");
}

// The text suits the three commands that use it: five characters when read as text, the two bytes
// 41 and 42 when read as hex. The downcast is valid because the only caller passes a CommandUndo
// test.
void Message(WindowTest& t) { static_cast<CommandUndo&>(t).SetText("Memo2", "41 42"); }
// Eight hex pairs make one whole cipher block, so both decrypt commands accept the length; Button8
// merely converts the pairs.
void CipherText(WindowTest& t) {
    static_cast<CommandUndo&>(t).SetText("Memo3", "D8 0A 0D 8B 2B AE 5E 4E");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandUndo, ::testing::Values(
    UndoCase{"Button1", "Edit3", [](WindowTest& t) { static_cast<CommandUndo&>(t).SetText("Edit2", "41"); }},
    UndoCase{"Button2", "Edit2", [](WindowTest& t) { static_cast<CommandUndo&>(t).SetText("Edit3", "QUJD"); }},
    UndoCase{"Button3", "Memo3", Message},
    UndoCase{"Button10", "Memo3", Message},
    UndoCase{"Button9", "Memo3", Message},
    UndoCase{"Button4", "Memo2", CipherText},
    UndoCase{"Button11", "Memo2", CipherText},
    UndoCase{"Button8", "Memo2", CipherText},
    UndoCase{"Button6", "Memo2", [](WindowTest&) {}},
    UndoCase{"Button7", "Memo3", [](WindowTest&) {}},
    UndoCase{"Button5", "Edit7", [](WindowTest&) {}},
    UndoCase{"Button5", "Edit11", [](WindowTest&) {}}),
    [](const auto& info) { return std::string(info.param.button) + info.param.output; });
// clang-format on

struct KeyCase {
    // Printed when the row fails, since the rows share one test.
    const char* why;
    const char* keyText;
    // Index in RadioGroup1: 0 is the plain key, 1 to 5 are the variants and -1 means that nothing
    // is selected.
    int item;
    // Whether Button5 fills the variant fields first. When false they stay empty, and a chosen
    // variant counts as 0 bytes.
    bool generate;
    const char* expected;
};

TEST_F(WindowBars, StatusBarDescribesTheChosenKey) {
    const KeyCase cases[] = {
        {"plain key", kKeyText.c_str(), 0, false, "Plain key \u00B7 16 bytes \u00B7 KCV 08 D7 B4"},
        {"a variant", kKeyText.c_str(), 2, true,
         "Variant MAC Send \u00B7 16 bytes \u00B7 KCV A0 84 78"},
        {"short key", "0123456789ABCDEFFEDCBA98765432", 0, false,
         "Plain key \u00B7 15 bytes: a double-length key has 16"},
        {"variant not generated", kKeyText.c_str(), 1, false,
         "Variant TC \u00B7 0 bytes: a double-length key has 16"},
        {"no item", kKeyText.c_str(), -1, false, "No key chosen under \"Use key\""},
    };
    for (const KeyCase& c : cases) {
        // Variants generated for an earlier row would otherwise remain: the second row fills these
        // fields, and the fourth expects to find the TC variant with 0 bytes.
        for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
            SetText(field, "");
        SetText("Edit1", c.keyText);
        // Generating reads Edit1, so the key has to be in place before the click.
        if (c.generate) Click("Button5");
        form->RadioGroup1->SetItemIndex(c.item);
        EXPECT_EQ(StatusKey(), c.expected) << c.why;
    }
}

// Sends real key strokes, where the table test sets whole texts, and so shows that the status
// follows typing without any command being run.
TEST_F(WindowBars, StatusBarFollowsTheKeyAsItIsTyped) {
    EXPECT_EQ(StatusKey(), "Plain key \u00B7 0 bytes: a double-length key has 16");
    // These are 31 digits: 15 pairs and one digit left over, which does not count as a byte. The
    // single 0 typed next completes the sixteenth.
    QTest::keyClicks(form->Edit1, QStringLiteral("0123456789ABCDEFFEDCBA987654321"));
    EXPECT_EQ(StatusKey(), "Plain key \u00B7 15 bytes: a double-length key has 16");
    QTest::keyClicks(form->Edit1, QStringLiteral("0"));
    EXPECT_EQ(StatusKey(), "Plain key \u00B7 16 bytes \u00B7 KCV 08 D7 B4");
}

// One command run from a known state: the shared key in Edit1, then the texts of the row, then the
// padding switch.
struct CommandCase {
    const char* why;
    // Control names and texts, applied in order after the shared key, so an entry for Edit1
    // replaces that key.
    std::vector<std::pair<const char*, std::string>> texts;
    bool padding;
    const char* button;
    // The complete status text. Character positions in it count from 1 and include blanks: in "41
    // 4G 42" the first skipped '4' is character 4, and in "01 23 45 G" the G is character 10.
    const char* expected;
};

// The tests are named only by index, as in Case3, so this text is what tells a reader which row
// failed.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.why; }

class CommandStatus : public WindowTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandStatus, SaysWhatTheCommandDid) {
    const CommandCase& c = GetParam();
    SetText("Edit1", kKeyText);
    for (const auto& [control, text] : c.texts) SetText(control, text);
    form->CheckBox1->SetChecked(c.padding);
    Click(c.button);
    EXPECT_EQ(StatusCommand(), c.expected);
}

// 248 bytes, or 31 blocks of 8, is the longest message accepted. Unpadded it passes; with padding,
// which adds at least one byte, it would need a further block and is refused. Each byte is written
// as "41 ", giving 744 characters.
const std::string k248Bytes = [] {
    std::string hex;
    for (int i = 0; i < 248; ++i) hex += "41 ";
    return hex;
}();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CommandStatus, ::testing::Values(
    CommandCase{"text bytes", {{"Memo2", "AB\r\nC"}}, true, "Button9", "ASCIIToHex: 5 bytes"},
    CommandCase{"zero byte", {{"Memo3", "41 42 00 43"}}, true, "Button8",
                "HexToASCII: 4 bytes; the left memo shows only the 2 bytes before a zero byte"},
    CommandCase{"skipped hex", {{"Memo3", "41 4G 42"}}, true, "Button8",
                "HexToASCII: 2 bytes; 2 characters skipped as no hex pair, the first '4' at character 4"},
    CommandCase{"hex to Base64", {{"Edit2", "41 42 43"}}, true, "Button1",
                "Hex to Base64: 3 bytes as 4 Base64 characters"},
    CommandCase{"Base64 sound", {{"Edit3", "QU JD"}}, true, "Button2", "Base64 to Hex: 3 bytes"},
    CommandCase{"Base64 cut", {{"Edit3", "QUJ"}}, true, "Button2",
                "Base64 to Hex: nothing decoded: 3 Base64 characters, not a multiple of four"},
    CommandCase{"Base64 pad mid-text", {{"Edit3", "QUI=QUJD"}}, true, "Button2",
                "Base64 to Hex: decoded only up to a fault, 2 bytes kept: \"=\" at character 4 before the last group"},
    CommandCase{"Base64 data after pad", {{"Edit3", "Q U=j"}}, true, "Button2",
                "Base64 to Hex: decoded only up to a fault, 1 byte kept: 'j' at character 5 after a padding \"=\""},
    CommandCase{"Base64 pad first", {{"Edit3", "A==="}}, true, "Button2",
                "Base64 to Hex: decoded only up to a fault, 0 bytes kept: \"=\" at character 2, where data must stand"},
    CommandCase{"variants", {}, true, "Button5", "Generate Variants: five variants of the 16-byte key"},
    CommandCase{"variants of a short key", {{"Edit1", "01 23 45 G"}}, true, "Button5",
                "Generate Variants: no variants, the key holds 3 bytes; a double-length key has 16; "
                "1 character skipped as no hex pair, the first 'G' at character 10"},
    CommandCase{"encrypt", {{"Memo2", "ep2 message"}}, true, "Button3",
                "Tripple DES Encrypt: 11 bytes of message, 16 bytes of cipher text"},
    CommandCase{"encrypt without key", {{"Edit1", ""}, {"Memo2", "ep2"}}, true, "Button3",
                "Tripple DES Encrypt: Error 2: the selected key holds 0 bytes; a double-length key has 16"},
    CommandCase{"encrypt too long", {{"Memo2", k248Bytes}}, true, "Button10",
                "3DES Encrypt Hex: Error 7: the message holds 248 bytes; with its $80 padding it would be longer than 248"},
    CommandCase{"encrypt 248 unpadded", {{"Memo2", k248Bytes}}, false, "Button10",
                "3DES Encrypt Hex: 248 bytes of message, 248 bytes of cipher text"},
    CommandCase{"decrypt short key", {{"Edit1", "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32"}, {"Memo3", "D8 0A 0D 8B 2B AE 5E 4E"}},
                true, "Button11", "3DES Decrypt Hex: Error 9: the selected key holds 15 bytes; a double-length key has 16"},
    CommandCase{"decrypt cut cipher text", {{"Memo3", "01 02 03 04 05 06 07 08 09 0A 0B 0C"}}, true, "Button4",
                "Triple DES Decrypt: Error 10: the cipher text holds 12 bytes, not a multiple of 8"},
    CommandCase{"decrypt without padding", {{"Memo3", "D8 0A 0D 8B 2B AE 5E 4E"}}, false, "Button4",
                "Triple DES Decrypt: 8 bytes of cipher text, 8 bytes of message"},
    CommandCase{"clear", {{"Memo2", "x"}}, true, "Button6", "Clear: the left memo is empty"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

// A cipher text whose message holds no $80 at all loses the whole message
// to the padding rule; the status bar says so and what it usually means.
TEST_F(WindowBars, DecryptionWithoutMarkerIsExplained) {
    SetText("Edit1", kKeyText);
    // Eight characters fill exactly one block, so the text can be encrypted with padding switched
    // off and no marker gets into it.
    SetText("Memo2", "ABCDEFGH");
    form->CheckBox1->SetChecked(false);
    Click("Button3");
    // Padding is switched on only now, so decryption looks for a marker that encryption did not
    // write.
    form->CheckBox1->SetChecked(true);
    // Both decrypt commands read the cipher text left in Memo3, so the second can run without
    // encrypting again.
    for (const char* button : {"Button11", "Button4"}) {
        Click(button);
        // Only part of the status is compared, because it starts with the name of the command,
        // which differs between the two buttons.
        EXPECT_NE(StatusCommand().find("no $80 marker in the 8 bytes decrypted, so the whole "
                                       "message was dropped: wrong key or variant, or padding "
                                       "off at the sender?"),
                  std::string::npos)
            << StatusCommand();
    }
    // A padded empty message is no fault.
    SetText("Memo2", "");
    // Padding is still on, so the empty message becomes one block of 8 bytes. Its marker is found
    // on decryption, and 0 bytes of message is then a proper result.
    Click("Button3");
    Click("Button11");
    EXPECT_EQ(StatusCommand(), "3DES Decrypt Hex: 8 bytes of cipher text, 0 bytes of message");
}

TEST_F(WindowBars, BrokenKnownAnswerOpensAWarningAndNamesTheCase) {
    // A local copy is altered in its last digit, B4 to B5, so one check fails while the others
    // keep their right answers.
    TKnownAnswers broken = StandardKnownAnswers();
    broken.Kcv = "08 D7 B5";
    form->MainMenu().RunStartUpSelfTest(broken);
    // Checked with ASSERT because the next lines index the list.
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].Kind, TBoxKind::Warning);
    EXPECT_TRUE(ShownBoxes()[0].Text.contains(QLatin1String("Key check value")))
        << ShownBoxes()[0].Text.toStdString();
    EXPECT_EQ(StatusCommand(), "Self-test failed: Key check value");

    // The action is handed no answers, yet has to report the same failure, so the window must have
    // kept what the start-up run was given or found.
    Action(*form, "actionSelfTest")->trigger();
    ASSERT_EQ(ShownBoxes().size(), 2u);
    EXPECT_TRUE(ShownBoxes()[1].Text.contains(QLatin1String("Key check value: FAILED")));
    // A failed check must not hide the rest: the box lists the passed ones as well.
    EXPECT_TRUE(ShownBoxes()[1].Text.contains(QLatin1String("Triple-DES: passed")));
}

TEST_F(WindowBars, SoundBuildStartsWithoutABox) {
    // Run without an argument, the start-up test stays silent on success, while the same test from
    // the menu answers with a box either way.
    form->MainMenu().RunStartUpSelfTest();
    EXPECT_TRUE(ShownBoxes().empty());
    Action(*form, "actionSelfTest")->trigger();
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_TRUE(ShownBoxes()[0].Text.startsWith(QLatin1String("Every known answer was met")));
}

TEST_F(WindowBars, AboutShowsVersionLicenceAndMasks) {
    Action(*form, "actionAbout")->trigger();
    ASSERT_EQ(ShownBoxes().size(), 1u);
    const QString text = ShownBoxes()[0].Text;
    EXPECT_EQ(ShownBoxes()[0].Kind, TBoxKind::About);
    EXPECT_TRUE(text.contains(QStringLiteral("Version ") + QLatin1String(kVersion)));
    EXPECT_TRUE(text.contains(QLatin1String("Apache-2.0")));
    // The rows are matched as exact markup, name cell directly followed by mask cell, so a name
    // paired with the wrong mask fails, and so does a change to the cell tags.
    for (const char* row : {"<td>TC</td><td>1111</td>", "<td>MAC Send</td><td>2222</td>",
                            "<td>MAC Receive</td><td>4444</td>", "<td>Encryption</td><td>8888</td>",
                            "<td>PIN</td><td>CCCC</td>"}) {
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row;
    }
}

}  // namespace
}  // namespace keymint::testing
