// SPDX-License-Identifier: Apache-2.0
// The workbench window: opened from Tools beside the main window, not
// modal; each tab reads its fields strictly, refuses a faulty one and names
// the fault, and gives what the core unit gives, each result in its own
// field; a derived key goes back to the main window's key field.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>

#include "app/FieldLook.h"
#include "app/MainMenu.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "app/StrictField.h"
#include "app/Workbench.h"
#include "app/WorkbenchTabs.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/Mac.h"
#include "payment/PinBlock.h"
#include "tests/app/WindowFixture.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";

// With the double-length key in the main window's key field before the
// workbench opens.
class Workbench : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetText("Edit1", kKeyText);
        OpenWorkbench();
    }
};

TEST_F(Workbench, OpensBesideTheMainWindowAndClosesWithEscapeOrCtrlW) {
    EXPECT_TRUE(bench->isVisible());
    EXPECT_TRUE(bench->isWindow());
    EXPECT_FALSE(bench->isModal());
    ASSERT_EQ(bench->Tabs->count(), 12);
    EXPECT_EQ(bench->Tabs->tabText(3), QLatin1String("&Diagnosis"));
    // No wider for a tab added; each tab in the bar, its caption whole in its
    // tooltip, and each caption's Alt letter its own.
    EXPECT_LE(bench->width(), 740);
    std::set<QChar> letters;
    for (int i = 0; i < bench->Tabs->count(); ++i) {
        const QString caption = bench->Tabs->tabText(i);
        letters.insert(caption.at(caption.indexOf(u'&') + 1).toLower());
        EXPECT_EQ(bench->Tabs->tabToolTip(i), QString(caption).remove(u'&'));
        EXPECT_LE(bench->Tabs->tabBar()->tabRect(i).right(), bench->Tabs->tabBar()->width()) << i;
    }
    EXPECT_EQ(letters.size(), static_cast<std::size_t>(bench->Tabs->count()));
    EXPECT_NE(bench->pos(), form->Frame().pos()) << "workbench over the main window";
    // The main window stays usable while it is open.
    SetText("Memo2", "AB");
    Click("Button9");
    EXPECT_EQ(Text("Memo3"), "41 42");

    for (const QKeySequence& close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        form->MainMenu().ShowWorkbench();
        QApplication::setActiveWindow(bench);
        ASSERT_TRUE(QTest::qWaitForWindowActive(bench));
        QTest::keySequence(bench, close);
        EXPECT_FALSE(bench->isVisible()) << close.toString().toStdString();
    }
}

// The open list takes the first Escape; the second closes the workbench.
TEST_F(Workbench, EscapeOnAnOpenListClosesTheListOnly) {
    QApplication::setActiveWindow(bench);
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench));
    for (QComboBox* list : {bench->MacTab->Algorithm, bench->CipherTab->Padding}) {
        bench->Tabs->setCurrentWidget(list->parentWidget());
        list->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(bench->isVisible()) << list->objectName().toStdString();
    }
    QTest::keyClick(bench->CipherTab->Padding, Qt::Key_Escape);
    EXPECT_FALSE(bench->isVisible());
}

// File > Quit in the main window and Ctrl+Q in the workbench end the
// program with the workbench open, and write the window's place then.
TEST_F(Workbench, QuitFromEitherWindowEndsTheProgramAndWritesTheSettings) {
    for (const bool fromWorkbench : {false, true}) {
        form->show();
        form->MainMenu().ShowWorkbench();
        QSettings(kSettingsScope, kSettingsScope).remove(QStringLiteral("window/geometry"));
        QWidget* window = fromWorkbench ? static_cast<QWidget*>(bench) : &form->Frame();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTimer guard;  // a program that does not end fails here instead of hanging
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QTimer::singleShot(0, window, [&] {
            if (fromWorkbench) {
                // The platform's Quit key, which the offscreen platform leaves empty.
                auto* quit = bench->findChild<QShortcut*>(QStringLiteral("QuitShortcut"));
                ASSERT_EQ(quit->key(), QKeySequence(QKeySequence::Quit));
                emit quit->activated();
            } else {
                form->Frame().findChild<QAction*>(QStringLiteral("actionQuit"))->trigger();
            }
        });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "from the workbench: " << fromWorkbench;
        EXPECT_FALSE(bench->isVisible());
        EXPECT_TRUE(
            QSettings(kSettingsScope, kSettingsScope).contains(QStringLiteral("window/geometry")));
    }
}

TEST(WorkbenchPlace, BesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect main(100, 50, 1150, 950);
    const QSize frame(660, 620);
    struct Case {
        const char* why;
        QRect room;
        QPoint expected;
    };
    for (const Case& c : {
             Case{"room on the right", QRect(0, 0, 2560, 1440), QPoint(1258, 50)},
             Case{"room on the left only", QRect(-1000, 0, 2250, 1440), QPoint(-568, 50)},
             Case{"no room on either side", QRect(0, 0, 1280, 1024), QPoint(620, 50)},
             Case{"room ends below the main top: moved up", QRect(0, 0, 2560, 640),
                  QPoint(1258, 20)},
             Case{"taller than the room: at its top", QRect(0, 100, 2560, 500), QPoint(1258, 100)},
         }) {
        EXPECT_EQ(PlaceBeside(main, frame, c.room), c.expected) << c.why;
    }
}

TEST_F(Workbench, TabsFollowTheMainKeyOrTakeTheirOwn) {
    TKeySource& source = *bench->MacTab->KeySource();
    EXPECT_EQ(source.CheckValueText(), QLatin1String("16 bytes, KCV (zeros) 08 D7 B4"));
    GenerateVariants(kKeyText);
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    for (TWorkbenchTab* tab :
         std::initializer_list<TWorkbenchTab*>{bench->MacTab, bench->PinBlockTab}) {
        EXPECT_EQ(tab->KeySource()->CheckValueText(),
                  QLatin1String("16 bytes, KCV (zeros) A0 84 78"));
    }
    // The diagnosis starts from the key field whatever "Use key" holds; the
    // key-parts tab takes no key from the main window at all.
    EXPECT_EQ(bench->DiagnosisTab->KeySource()->CheckValueText(),
              QLatin1String("16 bytes, KCV (zeros) 08 D7 B4"));
    EXPECT_EQ(bench->KeyPartsTab->KeySource(), nullptr);
    EXPECT_EQ(bench->KeyPartsTab->findChild<QRadioButton*>(), nullptr);

    source.UseOwnKey("0123456789ABCDEF");
    EXPECT_EQ(source.CheckValueText().left(9), QLatin1String("8 bytes, "));
    std::string key, problem;
    ASSERT_TRUE(source.Read(key, problem));
    EXPECT_EQ(key, HexToBytes("0123456789ABCDEF"));
    source.UseOwnKey("0123");
    EXPECT_EQ(source.CheckValueText(),
              QLatin1String("2 bytes: no type by that length (8 DES, 16 or 24 Triple-DES, 32 AES; "
                            "name AES for 16 or 24 bytes)"));
    source.UseOwnKey("01234");
    EXPECT_EQ(source.CheckValueText(),
              QLatin1String("Own key: the hex digit at character 5 has no partner; hex digits "
                            "go in pairs"));
}

TEST_F(Workbench, MacTabGivesTheCoreMacOfTextOrHex) {
    TMacTab& tab = *bench->MacTab;
    const std::string message = "Now is the time for ";
    tab.Message->SetText(BytesToHex(message));
    struct Case {
        int algorithmRow, paddingRow, length;
    };
    for (const Case c : {Case{0, 0, 8}, Case{1, 1, 4}, Case{1, 2, 6}}) {
        tab.Algorithm->setCurrentIndex(c.algorithmRow);
        tab.Padding->setCurrentIndex(c.paddingRow);
        tab.Length->setValue(c.length);
        Press(&tab, "ComputeMac");
        std::string mac;
        ASSERT_EQ(
            TMac(0).Compute(static_cast<TMacAlgorithm>(tab.Algorithm->currentData().toInt()),
                            static_cast<TMacPadding>(tab.Padding->currentData().toInt()),
                            HexToBytes(kKeyText), message, static_cast<std::size_t>(c.length), mac),
            0);
        EXPECT_EQ(Result(&tab, "MacResult"), BytesToHex(mac));
    }
    // The same message typed as text gives the same MAC.
    const std::string hexMac = Result(&tab, "MacResult");
    tab.MessageFormat->setCurrentIndex(tab.MessageFormat->findText(QStringLiteral("text")));
    tab.Message->SetText(message);
    Press(&tab, "ComputeMac");
    EXPECT_EQ(Result(&tab, "MacResult"), hexMac);

    tab.KeySource()->UseOwnKey("0123456789ABCDEF");  // the retail MAC needs 16 bytes
    Press(&tab, "ComputeMac");
    EXPECT_EQ(
        MessageOf(tab),
        "Error 3: key does not fit the algorithm (algorithm 1 takes DES or Triple-DES, algorithm 3 "
        "double-length Triple-DES, CMAC Triple-DES or AES)");
    EXPECT_EQ(Result(&tab, "MacResult"), "") << "a result beside an error";
}

TEST_F(Workbench, PinBlockTabShowsTheBlockWithItsClearFields) {
    TPinBlockTab& tab = *bench->PinBlockTab;
    tab.Pin->SetText("1234");
    tab.Pan->SetText("4111 1111 1111 1111");  // blanks as the card shows them
    Press(&tab, "BuildPinBlock");             // ISO 0: no random fill, one answer
    std::string block;
    ASSERT_EQ(
        TPinBlock(0).Build(Iso0Format, HexToBytes(kKeyText), "1234", "4111111111111111", block), 0);
    EXPECT_EQ(tab.Block->Text(), BytesToHex(block));
    EXPECT_EQ(Result(&tab, "PinBlockResult"), BytesToHex(block));
    EXPECT_EQ(Result(&tab, "PinFieldResult"), "04 12 34 FF FF FF FF FF");
    EXPECT_EQ(Result(&tab, "PanFieldResult"), "00 00 11 11 11 11 11 11");
    tab.Pin->SetText("");
    Press(&tab, "OpenPinBlock");
    EXPECT_EQ(Result(&tab, "PinResult"), "1234");
    EXPECT_EQ(Result(&tab, "PinFieldResult"), "04 12 34 FF FF FF FF FF");

    // Opened with another PAN: an error, with the clear fields that show why.
    tab.Pan->SetText("4000001234567899");
    Press(&tab, "OpenPinBlock");
    EXPECT_EQ(MessageOf(tab).substr(0, 6), "Error ") << MessageOf(tab);
    EXPECT_EQ(Result(&tab, "PinResult"), "");
    EXPECT_EQ(Result(&tab, "PanFieldResult"), "00 00 00 01 23 45 67 89");
    EXPECT_EQ(Result(&tab, "PinFieldResult"), "04 12 25 EF CD AB 89 67");
}

struct FaultCase {
    const char* why;
    int tab;  // index in the workbench
    std::function<void(TWorkbench&)> fill;
    const char* button;
    const char* faultyField;
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.why; }

class FaultyField : public Workbench, public ::testing::WithParamInterface<FaultCase> {};

// The command computes nothing on what was left of a faulty text: it clears
// its results, names the field, the character and its place, and the field
// stays tinted until it is mended.
TEST_P(FaultyField, RefusesItsCommandAndNamesTheFault) {
    const FaultCase& c = GetParam();
    auto* tab = static_cast<TWorkbenchTab*>(bench->Tabs->widget(c.tab));
    c.fill(*bench);
    auto* field = tab->findChild<QWidget*>(QLatin1String(c.faultyField));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(IsTinted(*field));
    const std::string message = c.message;
    EXPECT_EQ(field->toolTip().toStdString(), message.substr(message.find(": ") + 2));
    Press(tab, c.button);
    EXPECT_EQ(MessageOf(*tab), c.message);
    for (auto* result : tab->findChildren<TResultField*>()) {
        EXPECT_EQ(result->Text(), "") << result->Value().objectName().toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FaultyField, ::testing::Values(
    FaultCase{"ASCII in a hex message", 0, [](TWorkbench& b) { b.MacTab->Message->SetText("Now"); },
              "ComputeMac", "MacMessage", "Message: character 1 ('N') is not a hex digit"},
    FaultCase{"odd digit", 0, [](TWorkbench& b) { b.MacTab->Message->SetText("4E6F7"); },
              "ComputeMac", "MacMessage",
              "Message: the hex digit at character 5 has no partner; hex digits go in pairs"},
    FaultCase{"own key typo", 0, [](TWorkbench& b) { b.MacTab->KeySource()->UseOwnKey("0123456789ABCDEFFEDCBA98765432G1"); },
              "ComputeMac", "OwnKeyText", "Own key: character 31 ('G') is not a hex digit"},
    FaultCase{"letter in a PAN", 1, [](TWorkbench& b) { b.PinBlockTab->Pin->SetText("1234"); b.PinBlockTab->Pan->SetText("4111 1111 1111 111l"); },
              "BuildPinBlock", "Pan", "PAN: character 19 ('l') is not a digit"},
    FaultCase{"letter in a PIN", 1, [](TWorkbench& b) { b.PinBlockTab->Pin->SetText("12a4"); },
              "BuildPinBlock", "Pin", "PIN: character 3 ('a') is not a digit"},
    FaultCase{"separator in a block", 1, [](TWorkbench& b) { b.PinBlockTab->Block->SetText("01 23 45 67 89 AB CD EF/"); },
              "OpenPinBlock", "PinBlock", "PIN block (hex): character 24 ('/') is not a hex digit"},
    FaultCase{"component typo", 2, [](TWorkbench& b) { b.KeyPartsTab->Parts[0]->SetText("0123456789ABCDEF"); b.KeyPartsTab->Parts[1]->SetText("FFFFFFFFFFFFFFOF"); },
              "CombineParts", "Part2", "Component 2: character 15 ('O') is not a hex digit"},
    FaultCase{"cipher text typo", 3, [](TWorkbench& b) { b.DiagnosisTab->Message->SetText("ep2"); b.DiagnosisTab->CipherText->SetText("D80A0D8B2BAE5E4$"); },
              "Diagnose", "DiagnosisCipherText", "Peer's cipher text (hex): character 16 ('$') is not a hex digit"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

TEST_F(Workbench, KeyPartsShowEachCheckValueAsTypedAndWarnOfEvenParity) {
    TKeyPartsTab& tab = *bench->KeyPartsTab;
    tab.Parts[0]->SetText("01 23 45 67 89 AB CD EF");
    std::string checkValue;
    KeyCheckValue(HexToBytes("0123456789ABCDEF"), checkValue);
    EXPECT_EQ(tab.PartCheckValues[0]->text().toStdString(),
              "KCV (zeros) " + BytesToHex(checkValue));
    tab.Parts[1]->SetText("FF FF FF FF FF FF FF F");
    EXPECT_EQ(tab.PartCheckValues[1]->text(), QString()) << "no check value of a faulty text";
    tab.Parts[1]->SetText("FF FF FF FF FF FF FF FF");
    EXPECT_FALSE(tab.PartCheckValues[1]->text().isEmpty());

    Press(&tab, "CombineParts");
    EXPECT_EQ(Result(&tab, "CombinedKey"), "FE DC BA 98 76 54 32 10");
    KeyCheckValue(HexToBytes("FEDCBA9876543210"), checkValue);
    EXPECT_EQ(Result(&tab, "CombinedKcv"), BytesToHex(checkValue));
    EXPECT_EQ(MessageOf(tab), "Combined 2 components (KCV by zeros); odd parity in every byte");

    // Two odd-parity components XOR to even parity in every byte.
    tab.Parts[1]->SetText("01 01 01 01 01 01 01 00");
    Press(&tab, "CombineParts");
    EXPECT_EQ(MessageOf(tab),
              "Warning: the combined key has even parity in bytes 1, 2, 3, 4, 5, 6, 7 of 8; "
              "\"Adjust parity\" sets odd parity");
    EXPECT_EQ(tab.ParityKey->Text(), Result(&tab, "CombinedKey"));
    Press(&tab, "CheckParity");
    EXPECT_EQ(MessageOf(tab), "Even parity in bytes 1, 2, 3, 4, 5, 6, 7 of 8 (counting from 1)");
    Press(&tab, "AdjustParity");
    EXPECT_EQ(Result(&tab, "AdjustedKey"), "01 23 45 67 89 AB CD EF");

    tab.Parts[1]->SetText("FF FF");
    Press(&tab, "CombineParts");
    EXPECT_EQ(MessageOf(tab).substr(0, 8), "Error 2:") << MessageOf(tab);
}

TEST_F(Workbench, UseAsKeyFillsTheKeyFieldAndSaysSoInTheStatusBar) {
    TKeyPartsTab& tab = *bench->KeyPartsTab;
    tab.Parts[0]->SetText("0123456789ABCDEF FEDCBA9876543210");
    tab.Parts[1]->SetText("00000000000000000000000000000000");
    SetText("Edit1", "");
    ASSERT_NE(tab.CombinedKey->UseAsKeyButton, nullptr);
    EXPECT_FALSE(tab.CombinedKey->UseAsKeyButton->isEnabled()) << "no key to use yet";
    Press(&tab, "CombineParts");
    Press(&tab, "CombinedKeyUseAsKey");
    EXPECT_EQ(Text("Edit1"), kKeyText);
    EXPECT_EQ(StatusCommand(),
              "The key field now holds the key of KCV 08 D7 B4 from the workbench");
    EXPECT_EQ(StatusKey(), "Plain key \u00B7 16 bytes \u00B7 KCV 08 D7 B4");

    Press(&tab, "CombinedKcvCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), QLatin1String("08 D7 B4"));
    EXPECT_EQ(tab.CombinedCheckValue->CopyButton->text(), QLatin1String("Copied"));
    EXPECT_EQ(bench->MacTab->findChild<QPushButton*>(QStringLiteral("MacResultUseAsKey")), nullptr)
        << "a MAC is no key";
}

// Fixed pitch as the user sees it, whatever the font claims: 'i', 'W' and
// '0' take the same room in the field.
bool DrawsFixedPitch(const QWidget& field) {
    const QFontMetrics metrics = field.fontMetrics();
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    return metrics.horizontalAdvance(QLatin1Char('i')) == zero &&
           metrics.horizontalAdvance(QLatin1Char('W')) == zero;
}

TEST_F(Workbench, HexFieldsUseAFixedPitchFont) {
    for (QWidget* field : std::initializer_list<QWidget*>{
             bench->MacTab->Message, bench->PinBlockTab->Block, bench->KeyPartsTab->Parts[0],
             bench->KeyPartsTab->CombinedKey->Field, bench->DiagnosisTab->CipherText}) {
        EXPECT_TRUE(DrawsFixedPitch(*field)) << field->objectName().toStdString() << " in "
                                             << QFontInfo(field->font()).family().toStdString();
    }
    EXPECT_FALSE(DrawsFixedPitch(*bench->PinBlockTab->Pin));
}

// A message encrypted under a variant in the main window while the plain key
// is chosen: the diagnosis of the main window as it stands names the
// variant, says what it took and what was empty, and leaves the tab's own
// fields alone.
TEST_F(Workbench, WhyDontTheseMatchDiagnosesTheMainWindowAsItStands) {
    GenerateVariants(kKeyText);
    SetText("Memo2", "ep2 message");
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    Click("Button3");
    form->RadioGroup1->SetItemIndex(0);
    TDiagnosisTab& tab = *bench->DiagnosisTab;
    tab.KeySource()->UseOwnKey("00");
    tab.Message->SetText("typed here");
    Press(&tab, "WhyNoMatch");
    EXPECT_TRUE(tab.KeySource()->UsesOwnKey());
    EXPECT_EQ(tab.Message->Text(), "typed here");
    EXPECT_EQ(tab.CipherText->Text(), "");
    EXPECT_TRUE(tab.ReportText().contains(QLatin1String("matches: Variant MAC Send, padding on")))
        << tab.ReportText().toStdString();
    const std::string taken = "From the main window: the key field, the left memo (";
    EXPECT_EQ(MessageOf(tab), taken + "11 bytes of text) and the right memo (16 bytes)");

    SetText("Memo2", "");
    Press(&tab, "WhyNoMatch");
    EXPECT_EQ(MessageOf(tab), taken +
                                  "empty) and the right memo (16 bytes); the message is empty: "
                                  "only the decryption was tried");

    // Made under a variant of the key the field held before.
    SetText("Memo2", "ep2 message");
    SetText("Edit1", "FE DC BA 98 76 54 32 10 01 23 45 67 89 AB CD EF");
    Press(&tab, "WhyNoMatch");
    EXPECT_TRUE(tab.ReportText().contains(QLatin1String(
        "Likely cause, no match: The variant fields were made from another key (KCV 08 D7 B4)")))
        << tab.ReportText().toStdString();

    form->Edit1->SetText("01 23");
    tab.KeySource()->UseMainKey();
    tab.CipherText->SetText(Text("Memo3"));
    Press(&tab, "Diagnose");
    EXPECT_EQ(MessageOf(tab).substr(0, 8), "Error 1:") << MessageOf(tab);
}

// A variant chosen under "Use key" that was made from another key: every
// tab that takes the chosen key says so, and a command's message leads
// with it, until Generate Variants mends it; an own key is not warned of.
TEST_F(Workbench, AStaleVariantIsNamedInTheTabsAndLeadsTheirMessages) {
    GenerateVariants(kKeyText);
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    const std::string otherKey = "FE DC BA 98 76 54 32 10 01 23 45 67 89 AB CD EF";
    SetText("Edit1", otherKey);
    const std::string warning = "Variant MAC Send was made from another key (KCV 08 D7 B4)";
    auto warnings = [&] {
        std::string all;
        for (int i = 0; i < bench->Tabs->count(); ++i) {
            auto* tab = static_cast<TWorkbenchTab*>(bench->Tabs->widget(i));
            if (tab->KeySource() != nullptr) {
                all += tab->objectName().toStdString() + ": " +
                       tab->KeySource()->WarningText().toStdString().substr(0, warning.size()) +
                       "\n";
            }
        }
        return all;
    };
    const std::string stale = warnings();
    EXPECT_NE(stale.find("MacTab: " + warning), std::string::npos) << stale;
    EXPECT_NE(stale.find("KeyBlockTab: " + warning), std::string::npos) << stale;
    EXPECT_NE(stale.find("DiagnosisTab: \n"), std::string::npos) << "the key field is no variant";
    TMacTab& mac = *bench->MacTab;
    mac.Message->SetText("41 42");
    Press(&mac, "ComputeMac");
    EXPECT_EQ(MessageOf(mac).substr(0, warning.size()), warning);
    EXPECT_NE(MessageOf(mac).find(" \u00B7 MAC of 2 bytes of message"), std::string::npos);
    EXPECT_TRUE(form->StatusLine().HistoryText().contains(
        QString::fromStdString("Workbench, MAC: " + MessageOf(mac))))
        << "the workbench's messages are the session's too";

    mac.KeySource()->UseOwnKey(kKeyText);
    Press(&mac, "ComputeMac");
    EXPECT_EQ(MessageOf(mac), "MAC of 2 bytes of message");
    mac.KeySource()->UseMainKey();
    GenerateVariants(otherKey);
    EXPECT_EQ(warnings().find("was made"), std::string::npos) << warnings();
    Press(&mac, "ComputeMac");
    EXPECT_EQ(MessageOf(mac), "MAC of 2 bytes of message");
}

// Ticking "Show key" shows the generated key, made again from the
// components shown; unticking empties its field.
TEST_F(Workbench, ShowKeyIsASwitchBothWays) {
    TKeyPartsTab& tab = *bench->KeyPartsTab;
    Press(&tab, "GenerateKey");
    EXPECT_EQ(Result(&tab, "GeneratedKey"), "");
    tab.ShowGeneratedKey->click();
    const std::string key = Result(&tab, "GeneratedKey");
    std::string checkValue;
    KeyCheckValue(HexToBytes(key), checkValue);
    EXPECT_EQ(BytesToHex(checkValue), Result(&tab, "GeneratedKcv")) << key;
    tab.ShowGeneratedKey->click();
    EXPECT_EQ(Result(&tab, "GeneratedKey"), "");
    tab.ShowGeneratedKey->click();
    EXPECT_EQ(Result(&tab, "GeneratedKey"), key);
    Press(&tab, "GenerateKey");
    EXPECT_NE(Result(&tab, "GeneratedKey"), key) << "a new key, shown while ticked";
    EXPECT_EQ(MessageOf(tab).substr(0, 36), "Generated a 16-byte key in 3 compone");
}

// The Tab key walks every enabled control of the tab once, in the order they
// read: top to bottom, and left to right along a row. The one walker of
// every tab's order.
void ExpectTabWalksInReadingOrder(TWorkbench& bench, QWidget* tab, const std::string& state) {
    bench.Tabs->setCurrentWidget(tab);
    std::vector<QWidget*> controls;
    for (QWidget* w : tab->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && w->focusProxy() == nullptr &&
            (w->focusPolicy() & Qt::TabFocus) != 0)
            controls.push_back(w);
    }
    bench.Tabs->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList walk;
    std::vector<QWidget*> visited;
    for (std::size_t step = 0; step <= controls.size() + 1; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus == bench.Tabs->tabBar()) break;
        walk << focus->objectName();
        visited.push_back(focus);
    }
    const std::string name = tab->objectName().toStdString() + state + ": " +
                             walk.join(QStringLiteral(", ")).toStdString();
    for (QWidget* control : controls) {
        const auto seen = std::count(visited.begin(), visited.end(), control);
        const auto* radio = qobject_cast<QRadioButton*>(control);
        if (radio == nullptr || radio->isChecked()) {
            EXPECT_EQ(seen, 1) << name << " visits " << control->objectName().toStdString();
        }
    }
    for (std::size_t k = 1; k < visited.size(); ++k) {
        const QRect a(visited[k - 1]->mapTo(tab, QPoint()), visited[k - 1]->size());
        const QRect b(visited[k]->mapTo(tab, QPoint()), visited[k]->size());
        const bool below = b.top() >= a.bottom() - 4;
        const bool rightOnTheRow = b.top() < a.bottom() && b.left() >= a.right() - 4;
        EXPECT_TRUE(below || rightOnTheRow)
            << name << ": " << visited[k]->objectName().toStdString() << " after "
            << visited[k - 1]->objectName().toStdString();
    }
}

// Every tab as it opens; then the Cryptogram tab with a custom recipe over
// finished data, whose session, padding, ATC and UN join the walk in place,
// and with its Issuer script part open.
TEST_F(Workbench, TabKeyFollowsTheReadingOrderOfEveryTab) {
    QApplication::setActiveWindow(bench);
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench));
    for (int i = 0; i < bench->Tabs->count(); ++i)
        ExpectTabWalksInReadingOrder(*bench, bench->Tabs->widget(i), "");
    TCryptogramTab& cryptogram = *bench->CryptogramTab;
    cryptogram.Version->setCurrentText(QStringLiteral("custom"));
    cryptogram.DataKind->setCurrentIndex(1);
    ExpectTabWalksInReadingOrder(*bench, &cryptogram, " (custom, finished data)");
    EXPECT_TRUE(cryptogram.Session->isEnabled() && cryptogram.Atc->isEnabled());
    cryptogram.ShowScript->click();
    ExpectTabWalksInReadingOrder(*bench, &cryptogram, " (script part open)");
    EXPECT_TRUE(cryptogram.ShowScript->isChecked());
}

}  // namespace
}  // namespace keymint::testing
