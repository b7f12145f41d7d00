// SPDX-License-Identifier: Apache-2.0
// Control texts as byte strings: windows-1252 characters, the zero-byte end,
// CR LF line breaks of memos, and an exact round trip through the real Qt
// widgets for every text without a zero byte.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <string>

#include "app/AnsiText.h"
#include "app/Controls.h"

namespace keymint {
namespace {

std::string AllBytesFrom1To255() {
    std::string bytes;
    for (int b = 1; b <= 255; ++b) bytes += static_cast<char>(b);
    return bytes;
}

struct RoundTripCase {
    const char* why;
    std::string bytes;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.why; }

class ControlTextRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ControlTextRoundTrip, ReadingGivesBackTheBytesWritten) {
    QWidget parent;
    TEdit edit(&parent);
    TMemo memo(&parent);
    edit.SetText(GetParam().bytes);
    memo.SetText(GetParam().bytes);
    EXPECT_EQ(edit.Text(), GetParam().bytes);
    EXPECT_EQ(memo.Text(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ControlTextRoundTrip,
    ::testing::Values(RoundTripCase{"empty", ""}, RoundTripCase{"plain", "Hello, ep2!"},
                      RoundTripCase{"CR LF line break", "AB\r\nC"},
                      RoundTripCase{"lone CR", "A\rB"}, RoundTripCase{"lone LF", "A\nB"},
                      RoundTripCase{"LF CR is no line break", "A\n\rB"},
                      RoundTripCase{"breaks at both ends", "\r\nA\r\n\r\n"},
                      RoundTripCase{"CR CR LF", "A\r\r\nB"},
                      RoundTripCase{"tabs and blanks", "\tA  B\t"},
                      RoundTripCase{"no-break space and soft hyphen",
                                    "A\xA0"
                                    "B\xAD"
                                    "C"},
                      RoundTripCase{"unassigned bytes", "\x81\x8D\x8F\x90\x9D"},
                      RoundTripCase{"every byte 01..FF", AllBytesFrom1To255()}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ControlText, EndsAtTheFirstZeroByte) {
    QWidget parent;
    TEdit edit(&parent);
    TMemo memo(&parent);
    const std::string bytes("AB\0CD", 5);
    edit.SetText(bytes);
    memo.SetText(bytes);
    EXPECT_EQ(edit.Text(), "AB");
    EXPECT_EQ(memo.Text(), "AB");
}

TEST(ControlText, ShowsWindows1252Characters) {
    EXPECT_EQ(AnsiToDisplay("\x80\x9F\xE9\x81", TTextShape::SingleLine),
              QString::fromUtf8("\u20AC\u0178\u00E9\u0081"));
    EXPECT_EQ(AnsiToDisplay("A\r\nB\rC\nD", TTextShape::MultiLine),
              QString::fromUtf8("A\nB\u240DC\u240AD"));
    EXPECT_EQ(AnsiToDisplay("A\r\nB", TTextShape::SingleLine), QString::fromUtf8("A\u240D\u240AB"));
}

TEST(ControlText, ReadsCharactersOutsideTheCodePageAsQuestionMarks) {
    // One "?" per character: a character beyond U+FFFF is one, not two.
    EXPECT_EQ(DisplayToAnsi(QString::fromUtf8("\u20AC \u4E2D \U0001F511 \u0100")), "\x80 ? ? ?");
    // C1 code points that windows-1252 gives to other bytes are not in it.
    EXPECT_EQ(DisplayToAnsi(QString::fromUtf8("\u0080\u009F")), "??");
    // Qt's line and paragraph separators are line breaks.
    EXPECT_EQ(DisplayToAnsi(QString::fromUtf8("A\u2028B\u2029C")), "A\r\nB\r\nC");
}

// Characters beyond ASCII arrive from the keyboard as an input method's
// committed text.
void TypeText(QWidget& widget, const QString& text) {
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(&widget, &typed);
}

TEST(ControlText, TypedCharactersAreReadInTheCodePage) {
    QWidget parent;
    TEdit edit(&parent);
    TMemo memo(&parent);
    QTest::keyClicks(&edit, "Gr");
    TypeText(edit, QString::fromUtf8("\u00FC\u00DFe \u20AC5 \u4E2D \U0001F511"));
    EXPECT_EQ(edit.Text(),
              "Gr\xFC\xDF"
              "e \x80"
              "5 ? ?");
    TypeText(memo, QString::fromUtf8("\u0160\u0161 \u0100"));
    EXPECT_EQ(memo.Text(), "\x8A\x9A ?");
}

TEST(ControlText, MemoLinesTypedWithEnterJoinWithCrLf) {
    QWidget parent;
    TMemo memo(&parent);
    QTest::keyClicks(&memo, "AB");
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "C");
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);  // a line break within a paragraph
    QTest::keyClicks(&memo, "D");
    EXPECT_EQ(memo.Text(), "AB\r\nC\r\nD");
}

}  // namespace
}  // namespace keymint
