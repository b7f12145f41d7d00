// SPDX-License-Identifier: Apache-2.0
// "Hex to Base64", "Base64 to Hex", "ASCIIToHex >", "< HexToASCII" and the two
// "Clear" buttons: what each writes, and that the control it reads keeps
// its text.

#include <gtest/gtest.h>

#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Names the button, the control it reads and the one it writes, so that one test covers all
// directions. The texts that may be built or hold line ends are std::string.
struct ConversionCase {
    const char* button;
    const char* input;
    std::string inputText;
    const char* output;
    std::string expected;
    const char* why;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.button << ": " << c.why; }

// Needs no set-up of its own: the conversions use no key and no flag, only the two controls a case
// names.
class Conversions : public WindowTest, public ::testing::WithParamInterface<ConversionCase> {};

// Faulty Base64 shows no message. "QUJ" is no whole group of four and gives nothing, while
// "QUI=QUJD" gives 41 42 from its first group and stops, since nothing may follow the pad
// character.
TEST_P(Conversions, WriteTheConvertedTextAndLeaveTheInputAlone) {
    const ConversionCase& c = GetParam();
    // Text left in the output would show that the button wrote nothing. The cases that expect an
    // empty output, such as those of the "Clear" buttons, prove something only because of this
    // line.
    SetText(c.output, "old text");
    SetText(c.input, c.inputText);
    Click(c.button);
    EXPECT_EQ(Text(c.output), c.expected) << c.why;
    EXPECT_EQ(Text(c.input), c.inputText) << c.why;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Conversions, ::testing::Values(
    ConversionCase{"Button1", "Edit2", "41 42 43", "Edit3", "QUJD", "three bytes"},
    ConversionCase{"Button1", "Edit2", "41 42", "Edit3", "QUI=", "one pad character"},
    ConversionCase{"Button1", "Edit2", "0x41,0x42", "Edit3", "QUI=", "separators skipped"},
    ConversionCase{"Button1", "Edit2", "", "Edit3", "", "empty"},
    ConversionCase{"Button2", "Edit3", "QUJD", "Edit2", "41 42 43", "three bytes"},
    ConversionCase{"Button2", "Edit3", "QU JD", "Edit2", "41 42 43", "blank dropped"},
    ConversionCase{"Button2", "Edit3", "QUJ", "Edit2", "", "length not a multiple of four"},
    ConversionCase{"Button2", "Edit3", " ", "Edit2", "", "no Base64 character at all"},
    ConversionCase{"Button2", "Edit3", "QUI=QUJD", "Edit2", "41 42", "bytes before a fault"},
    ConversionCase{"Button2", "Edit3", "", "Edit2", "", "empty"},
    ConversionCase{"Button9", "Memo2", "AB\r\nC", "Memo3", "41 42 0D 0A 43", "line break is CR LF"},
    ConversionCase{"Button9", "Memo2", "A\rB\n\x80\xFF", "Memo3", "41 0D 42 0A 80 FF", "lone CR, LF, high bytes"},
    ConversionCase{"Button9", "Memo2", "", "Memo3", "", "empty"},
    ConversionCase{"Button8", "Memo3", "41 42 0D 0A 43", "Memo2", "AB\r\nC", "two lines"},
    ConversionCase{"Button8", "Memo3", "41 42 00 43", "Memo2", "AB", "zero byte ends the text"},
    ConversionCase{"Button8", "Memo3", "41 0A 42 0D", "Memo2", "A\nB\r", "lone LF and CR kept"},
    ConversionCase{"Button8", "Memo3", "", "Memo2", "", "empty"},
    ConversionCase{"Button6", "Memo3", "untouched", "Memo2", "", "clear left"},
    ConversionCase{"Button7", "Memo2", "untouched", "Memo3", "", "clear right"}),
    [](const auto& info) { return info.param.button + std::string("_") + std::to_string(info.index); });
// clang-format on

using ConversionCommands = WindowTest;

TEST_F(ConversionCommands, AsciiToHexAndBackGivesTheTextUnchanged) {
    // Mixes CR LF with a lone CR and a lone LF, so a memo that made all line ends alike would be
    // noticed. The blank after \x80 ends the escape, which would otherwise take the 5 as another
    // hex digit.
    const std::string text = "Line one\r\n\tTab \xE9t\xE9 \x80 5\rlone CR\nlone LF\r\n";
    SetText("Memo2", text);
    Click("Button9");
    // Emptied so that the comparison cannot find the text typed at the start.
    SetText("Memo2", "");
    Click("Button8");
    EXPECT_EQ(Text("Memo2"), text);
}

TEST_F(ConversionCommands, Base64RoundTripOfHex) {
    // Seven bytes leave one over after two groups of three, so the Base64 text ends in two pad
    // characters. The 00 survives here because both ends are hex, not text.
    const std::string hex = "00 01 7F 80 FE FF 41";
    SetText("Edit2", hex);
    Click("Button1");
    SetText("Edit2", "");
    Click("Button2");
    EXPECT_EQ(Text("Edit2"), hex);
}

}  // namespace
}  // namespace keymint::testing
