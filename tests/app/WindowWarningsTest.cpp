// SPDX-License-Identifier: Apache-2.0
// What the window tells around its client area so that no wrong key passes
// unseen: stale variants and skipped key characters in the status bar, the
// diagnosis from the base key, the message history, the tooltips, and the
// settings it remembers, which never hold a key.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include "app/DiagnosisTab.h"
#include "app/FieldLook.h"
#include "app/MacTab.h"
#include "app/MainMenu.h"
#include "app/PinBlockTab.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "app/StrictField.h"
#include "app/Workbench.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Drives the main window through its controls, found by object name, and reads back what its
// status bar, diagnosis report, message history and settings file then hold. Most tests make the
// variants from one key and then change the key field, the "Use key" choice or a variant field.
// The tests on stale variants depend on that order, because a variant goes stale when the key
// field changes after it was made. Where a result is computed, the core unit computes it again
// from the same bytes for comparison.
const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";
// The two 8-byte halves of the first key in swapped order: just as long and just as valid, but
// another key with another check value.
const std::string kOtherKeyText = "FE DC BA 98 76 54 32 10 01 23 45 67 89 AB CD EF";
// Ends just before the new key's check value, so tests compare it as a prefix. As a char array its
// length is sizeof minus one, leaving out the terminating zero.
const char kStaleTc[] =
    "Variant TC was made from another key (KCV 08 D7 B4); the key field now holds KCV ";

class WindowWarnings : public WindowTest {
protected:
    std::string KeyWarning() { return form->StatusLine().KeyWarningText().toStdString(); }
    bool Tinted(const char* name) { return IsTinted(*Find<QWidget>(name)); }
    QAction* Action(const char* name) {
        return form->Frame().findChild<QAction*>(QLatin1String(name));
    }
    // The action comes first, then the window is fetched. A new form has its own workbench, so
    // call this again after a restart instead of keeping the old reference.
    TWorkbench& OpenWorkbench() {
        Action("actionWorkbench")->trigger();
        return *form->MainMenu().Workbench();
    }
};

TEST_F(WindowWarnings, StaleVariantIsNamedTintedAndLeadsTheCommandsMessage) {
    GenerateVariants(kKeyText);
    form->RadioGroup1->SetItemIndex(1);  // "Variant TC"
    EXPECT_EQ(KeyWarning(), "");
    // Taken before the key changes, because the expected cipher text further down has to be
    // computed with this old variant.
    const std::string oldVariant = Text("Edit7");

    // Only the key field changes here; the five variant fields keep what the first key gave them.
    SetText("Edit1", kOtherKeyText);
    EXPECT_EQ(KeyWarning().substr(0, sizeof kStaleTc - 1), kStaleTc) << KeyWarning();
    EXPECT_NE(KeyWarning().find(" \u2014 press Generate Variants"), std::string::npos);
    // The warning names just the chosen variant, but all five fields came from the old key, so
    // each is tinted.
    for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
        EXPECT_TRUE(Tinted(field)) << field;

    // The command still uses the field's text, and says first what it used.
    SetText("Memo2", "ep2 message");
    Click("Button3");
    std::string expected;
    // Encrypting with the old variant through the core unit shows that the button took the field's
    // text as it stood and did not quietly derive a new variant.
    ASSERT_EQ(TSECep2Security(0).Encrypt3DES("ep2 message", HexToBytes(oldVariant), true, expected),
              0);
    EXPECT_EQ(Text("Memo3"), BytesToHex(expected));
    EXPECT_EQ(StatusCommand().substr(0, sizeof kStaleTc - 1), kStaleTc) << StatusCommand();
    // The command's own message follows the warning after a middle dot; "ep2 message" is 11
    // characters, hence 11 bytes.
    EXPECT_NE(StatusCommand().find(" \u00B7 Tripple DES Encrypt: 11 bytes of message"),
              std::string::npos)
        << StatusCommand();

    // 30 hex digits make 15 bytes, which is no key length, so the warning gives the length where
    // it otherwise gives a check value.
    SetText("Edit1", "0123456789ABCDEFFEDCBA98765432");  // 15 bytes
    EXPECT_NE(KeyWarning().find("the key field now holds 15 bytes"), std::string::npos)
        << KeyWarning();

    SetText("Edit1", kKeyText);  // the same key again, however written
    EXPECT_EQ(KeyWarning(), "");
    // Makes the variants stale again, so that Generate Variants has a warning to clear.
    SetText("Edit1", kOtherKeyText);
    Click("Button5");
    EXPECT_EQ(KeyWarning(), "");
    EXPECT_FALSE(Tinted("Edit7"));
    Click("Button3");
    // The first 20 characters are the command's own caption, so no warning stands in front of it.
    EXPECT_EQ(StatusCommand().substr(0, 20), "Tripple DES Encrypt:");

    // A variant typed by hand was made from no key: nothing to warn of.
    SetText("Edit1", kKeyText);
    // The variants now come from the second key, so going back to the first makes them stale the
    // other way round.
    EXPECT_TRUE(Tinted("Edit8"));
    SetText("Edit7", "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00");
    EXPECT_FALSE(Tinted("Edit7"));
    // Variant TC is still chosen but no longer stale, so the warning turns from naming it to
    // speaking of the variant fields, of which the others are still stale.
    EXPECT_EQ(KeyWarning().substr(0, 36), "The variant fields were made from an") << KeyWarning();
}

TEST_F(WindowWarnings, KeySectionNamesWhatTheHexReadingPassedOver) {
    // Positions count from 1. In the first row 33 hex digits stand around the 'G' at 30, so one
    // has no partner and 16 bytes remain. In the third, 15 colons part 16 bytes: the one at 3 and
    // 14 more. Blanks are accepted without a word, as the last row shows.
    const struct {
        const char* keyText;
        int item;
        const char* warning;
    } cases[] = {
        {"0123456789ABCDEFFEDCBA9876543G2100", 0,
         "key field: skipped 'G' at 30; dropped 1 lone digit"},
        {"0123456789ABCDEFFEDCBA98765432100", 0, "key field: dropped a lone last digit"},
        {"01:23:45:67:89:AB:CD:EF:FE:DC:BA:98:76:54:32:10", 0,
         "key field: skipped ':' at 3 and 14 more"},
        {"0123456789ABCDEF FEDCBA9876543210", 0, ""},
    };
    for (const auto& c : cases) {
        SetText("Edit1", c.keyText);
        form->RadioGroup1->SetItemIndex(c.item);
        EXPECT_EQ(KeyWarning(), c.warning) << c.keyText;
    }
    // And in the chosen variant field.
    SetText("Edit9", "0123456789ABCDEFFEDCBA98765432100");
    // Item 3 reads Edit9. The key field still holds the faultless last row, so the warning can
    // only come from the variant field.
    form->RadioGroup1->SetItemIndex(3);
    EXPECT_EQ(KeyWarning(), "Variant MAC Receive field: dropped a lone last digit");
}

// Whatever "Use key" holds, the diagnosis starts from the key field and
// finds the variant the peer used, naming the difference from the choice.
TEST_F(WindowWarnings, DiagnosisFindsTheVariantWhateverUseKeyHolds) {
    GenerateVariants(kKeyText);
    SetText("Memo2", "ep2 message");
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    Click("Button3");
    TDiagnosisTab& tab = *OpenWorkbench().DiagnosisTab;
    const char* const captions[] = {"Plain key",           "Variant TC",         "Variant MAC Send",
                                    "Variant MAC Receive", "Variant Encryption", "Variant PIN"};
    // The index serves both the radio group and the captions, so the captions must stay in the
    // order of the "Use key" items.
    for (int chosen = 0; chosen < 6; ++chosen) {
        form->RadioGroup1->SetItemIndex(chosen);
        tab.findChild<QPushButton*>(QStringLiteral("WhyNoMatch"))->click();
        const std::string report = tab.ReportText().toStdString();
        EXPECT_NE(report.find("matches: Variant MAC Send, padding on"), std::string::npos)
            << captions[chosen] << ": " << report;
        const std::string note =
            std::string("matches Variant MAC Send; 'Use key' holds ") + captions[chosen];
        // Compares two truths, so it checks both ways: the note must appear for five choices and
        // must be missing for item 2, where the choice already is the matching variant.
        EXPECT_EQ(report.find(note) != std::string::npos, chosen != 2)
            << captions[chosen] << ": " << report;
    }
}

TEST_F(WindowWarnings, HistoryKeepsEveryMessageWithItsTimeAndElidesNone) {
    // 400 letters make the message too wide for its label, which forces the elision checked below.
    const QString longMessage =
        QStringLiteral("A long message ") + QString(400, u'x') + QStringLiteral(" with its end");
    form->StatusLine().ShowMessage(longMessage);
    auto* shown = form->Frame().findChild<QLabel*>(QStringLiteral("StatusCommand"));
    ASSERT_NE(shown, nullptr);
    // Polls, because the label may get its final width and shortened text only after events have
    // run. 0x2026 is the ellipsis.
    QTRY_VERIFY(shown->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(shown->toolTip(), longMessage);
    EXPECT_EQ(form->StatusLine().CommandText(), longMessage);

    SetText("Memo2", "AB");
    Click("Button9");
    Action("actionMessages")->trigger();
    QDialog* window = form->StatusLine().HistoryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QString list =
        window->findChild<QPlainTextEdit*>(QStringLiteral("MessageHistory"))->toPlainText();
    const QStringList lines = list.split(u'\n');
    // Guards last() below, and expects at least the long message and the conversion's, one to a
    // line.
    ASSERT_GE(lines.size(), 2);
    // The newest message is the last line. The pattern is anchored at both ends: a time, two
    // blanks and the message, with nothing before or after.
    EXPECT_TRUE(lines.last().contains(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  ASCIIToHex: 2 bytes$"))))
        << lines.last().toStdString();
    EXPECT_TRUE(list.contains(longMessage));

    // Hidden first, so that the click on the status label is what brings the window back.
    window->hide();
    QTest::mouseClick(shown, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowWarnings, PaddingAndEveryCommandButtonExplainThemselves) {
    EXPECT_TRUE(form->CheckBox1->toolTip().contains(
        QLatin1String("Unchecked: a partial last block is still padded")));
    for (const char* button : {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                               "Button7", "Button8", "Button9", "Button10", "Button11"}) {
        EXPECT_FALSE(Find<QWidget>(button)->toolTip().isEmpty()) << button;
    }
}

// The standing warning has the key's line of the status bar; the command's
// message, led by the same warning, keeps the whole width of its own line.
TEST_F(WindowWarnings, AStandingWarningLeavesTheCommandsMessageWhole) {
    GenerateVariants(kKeyText);
    form->RadioGroup1->SetItemIndex(1);  // "Variant TC"
    SetText("Edit1", kOtherKeyText);
    SetText("Memo2", "AB");
    Click("Button3");
    auto* command = form->Frame().findChild<QLabel*>(QStringLiteral("StatusCommand"));
    auto* warning = form->Frame().findChild<QLabel*>(QStringLiteral("StatusKeyWarning"));
    ASSERT_TRUE(command != nullptr && warning != nullptr);
    EXPECT_EQ(StatusCommand().substr(0, sizeof kStaleTc - 1), kStaleTc);
    // A shortened label would differ from the full message, so equality means that it is shown
    // whole.
    EXPECT_EQ(command->text().toStdString(), StatusCommand()) << "cut short";
    EXPECT_EQ(warning->text().toStdString(), KeyWarning()) << "cut short";
    // Both positions are mapped to the frame, since y() alone is relative to each label's own
    // parent. The warning must start at or below the command label's lower edge.
    EXPECT_GE(warning->mapTo(&form->Frame(), QPoint()).y(),
              command->mapTo(&form->Frame(), QPoint()).y() + command->height());
}

TEST_F(WindowWarnings, SettingsSurviveARestart) {
    form->CheckBox1->SetChecked(false);
    form->RadioGroup1->SetItemIndex(3);
    form->Frame().resize(1200, 950);
    // A resize may take effect only after events have run; closing before that could save the old
    // size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Frame().width() == 1200; }));
    TWorkbench& bench = OpenWorkbench();
    bench.Tabs->setCurrentIndex(2);
    bench.MacTab->Algorithm->setCurrentIndex(1);
    bench.MacTab->MessageFormat->setCurrentIndex(1);
    bench.PinBlockTab->Format->setCurrentIndex(2);
    bench.DiagnosisTab->MessageIsHex->setChecked(true);

    form->Frame().close();
    // Destroys the old window before the new one is built. Assigning the new form directly would
    // construct it while the old one was still alive.
    form.reset();
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 3);
    EXPECT_EQ(form->Frame().size(), QSize(1200, 950));
    TWorkbench& again = OpenWorkbench();
    EXPECT_EQ(again.Tabs->currentIndex(), 2);
    EXPECT_EQ(again.MacTab->Algorithm->currentIndex(), 1);
    EXPECT_EQ(again.MacTab->MessageFormat->currentIndex(), 1);
    // The restored choice of format must also reach the message field, or it would go on reading
    // text as hex.
    EXPECT_EQ(again.MacTab->Message->Reading(), TFieldReading::Text);
    EXPECT_EQ(again.PinBlockTab->Format->currentIndex(), 2);
    EXPECT_TRUE(again.DiagnosisTab->MessageIsHex->isChecked());
}

// Keys, variants, messages and PINs typed and made in a session: none of
// them in the settings file nor in the message history.
TEST_F(WindowWarnings, NoKeyTextReachesTheSettingsOrTheHistory) {
    GenerateVariants(kKeyText);
    // Edit8 is the variant that item 2 selects, so the key searched for below is the one the
    // command really used.
    const std::string variant = Text("Edit8");
    form->RadioGroup1->SetItemIndex(2);
    SetText("Memo2", "secret message");
    Click("Button3");
    Click("Button11");
    TWorkbench& bench = OpenWorkbench();
    bench.MacTab->KeySource()->UseOwnKey(kOtherKeyText);
    bench.MacTab->Message->SetText("41 42");
    bench.MacTab->findChild<QPushButton*>(QStringLiteral("ComputeMac"))->click();
    bench.PinBlockTab->Pin->SetText("4321");
    bench.PinBlockTab->Pan->SetText("4111111111111111");
    bench.PinBlockTab->findChild<QPushButton*>(QStringLiteral("BuildPinBlock"))->click();
    // Leaves a known entry to look for in the file, so that the searches for secrets run on
    // settings that were really written.
    form->CheckBox1->SetChecked(false);
    // Read now, because the status line goes with the form.
    const QString history = form->StatusLine().HistoryText();
    const QString settingsFile = QSettings(kSettingsScope, kSettingsScope).fileName();
    form->Frame().close();  // saves the geometry too
    form.reset();

    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settingsFile.toStdString();
    // Latin-1 turns each byte into one character, so a key stored as raw bytes would be found too.
    const QString settings = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(settings.contains(QLatin1String("padding=false"))) << settings.toStdString();
    for (const std::string& secret : {kKeyText, kOtherKeyText, variant}) {
        // Each key is sought as typed with blanks, as raw bytes and as hex without blanks. The
        // loop variable hides the fixture's form, which is already gone by now.
        for (const std::string& form : {secret, HexToBytes(secret), [&] {
                                            std::string compact = secret;
                                            std::erase(compact, ' ');
                                            return compact;
                                        }()}) {
            // Twelve characters suffice to catch a key stored in part: four bytes of spaced hex,
            // six of compact hex or twelve raw ones. Ignoring case finds lower-case hex as well.
            const QString text = QString::fromLatin1(form.substr(0, 12));
            EXPECT_FALSE(settings.contains(text, Qt::CaseInsensitive)) << form;
            EXPECT_FALSE(history.contains(text, Qt::CaseInsensitive)) << form;
        }
    }
    for (const char* secret : {"secret message", "4321", "4111111111111111"}) {
        EXPECT_FALSE(settings.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(history.contains(QLatin1String(secret))) << secret;
    }
}

}  // namespace
}  // namespace keymint::testing
