// SPDX-License-Identifier: Apache-2.0
// The four Triple-DES buttons: inputs, the padding flag, "Error " with its
// number, and how results are shown.

#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// The blank between the halves is deliberate: the key field must accept it, and the key is still
// 16 bytes.
const std::string kKeyText = "0123456789ABCDEF FEDCBA9876543210";

// Edit1 holds the key, Memo2 the message and Memo3 the cipher text. Button3 enciphers Memo2 as
// text and Button10 as hex, both into Memo3. Button4 deciphers Memo3 and shows text and hex in
// Memo2, Button11 hex alone.
class CipherCommands : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetText("Edit1", kKeyText);
    }
    void SetPadding(bool mandatory) { form->CheckBox1->SetChecked(mandatory); }
    // Counts the bytes behind the hex text, so the tests can speak of block lengths: 8 bytes are
    // 23 characters on screen.
    std::size_t ShownBytes(const char* memo) { return HexToBytes(Text(memo)).size(); }
};

// Input and output are control names, so one test body serves both directions. The key and the
// input text are std::string because some are built on the spot and must outlive the expression
// that makes them.
struct ErrorCase {
    const char* why;
    const char* button;
    std::string key;
    const char* input;
    std::string inputText;
    bool padding;
    const char* output;
    const char* expected;
};

// GoogleTest finds this by argument type when it reports a case, so it has to stay in the
// namespace of ErrorCase. Otherwise the report would show the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.button << ": " << c.why; }

class CipherErrors : public CipherCommands, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CipherErrors, ShowErrorAndNumberInTheOutputMemoOnly) {
    const ErrorCase& c = GetParam();
    SetText("Edit1", c.key);
    SetPadding(c.padding);
    // The output starts with other text, so a button that writes nothing cannot pass. The input
    // memo is compared at the end because an error must leave it as it was.
    SetText(c.output, "old text");
    SetText(c.input, c.inputText);
    Click(c.button);
    EXPECT_EQ(Text(c.output), c.expected) << c.why;
    EXPECT_EQ(Text(c.input), c.inputText) << c.why;
}

// Strings at namespace scope are initialised in the order they are written, so this copy has to
// stay below kKeyText, and the table below all three keys.
const std::string k16 = kKeyText;
const std::string k15 = "0123456789ABCDEF FEDCBA98765432";
const std::string k17 = "0123456789ABCDEF FEDCBA9876543210 FF";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CipherErrors, ::testing::Values(
    ErrorCase{"empty key", "Button3", "", "Memo2", "text", true, "Memo3", "Error 2"},
    ErrorCase{"15-byte key", "Button10", k15, "Memo2", "41", true, "Memo3", "Error 2"},
    ErrorCase{"17-byte key", "Button3", k17, "Memo2", std::string(1000, 'x'), true, "Memo3", "Error 2"},
    ErrorCase{"empty key", "Button4", "", "Memo3", "00 11 22 33 44 55 66 77", true, "Memo2", "Error 9"},
    ErrorCase{"15-byte key", "Button11", k15, "Memo3", "", true, "Memo2", "Error 9"},
    ErrorCase{"248 bytes and padding", "Button3", k16, "Memo2", std::string(248, 'a'), true, "Memo3", "Error 7"},
    ErrorCase{"249 bytes", "Button3", k16, "Memo2", std::string(249, 'a'), false, "Memo3", "Error 7"},
    ErrorCase{"line break counts as two bytes", "Button3", k16, "Memo2",
              std::string(123, 'a') + "\r\n" + std::string(123, 'b'), true, "Memo3", "Error 7"},
    ErrorCase{"248 hex bytes and padding", "Button10", k16, "Memo2",
              BytesToHex(std::string(248, '\x55')), true, "Memo3", "Error 7"},
    ErrorCase{"12 bytes", "Button11", k16, "Memo3", "00 11 22 33 44 55 66 77 88 99 AA BB", true, "Memo2", "Error 10"},
    ErrorCase{"12 bytes", "Button4", k16, "Memo3", "00 11 22 33 44 55 66 77 88 99 AA BB", false, "Memo2", "Error 10"}),
    [](const auto& info) {
        // Keeps what follows the blank: "Error 10" becomes "10". Test names may hold only letters,
        // digits and underscores and must be unique, hence the index at the end, as in
        // Button3_Error2_0.
        std::string number = info.param.expected;
        number.erase(0, number.find(' ') + 1);
        return info.param.button + std::string("_Error") + number + "_" + std::to_string(info.index);
    });
// clang-format on

TEST_F(CipherCommands, MessageLengthLimitsAtTheBlockBoundary) {
    // Padding adds at least one byte and fills the block, so 247 bytes become 248. A message of
    // 248 would become 256, which the table above expects to end in "Error 7"; without padding 248
    // bytes pass as they are.
    SetPadding(true);
    SetText("Memo2", std::string(247, 'a'));
    Click("Button3");
    EXPECT_EQ(ShownBytes("Memo3"), 248u);
    SetText("Memo2", std::string(122, 'a') + "\r\n" + std::string(123, 'b'));  // 247 bytes
    Click("Button3");
    EXPECT_EQ(ShownBytes("Memo3"), 248u);
    SetPadding(false);
    SetText("Memo2", std::string(248, 'a'));
    Click("Button3");
    EXPECT_EQ(ShownBytes("Memo3"), 248u);
}

TEST_F(CipherCommands, PaddingFlagComesFromTheCheckBox) {
    SetText("Memo2", "00 11 22 33 44 55 66 77");
    SetPadding(true);
    Click("Button10");
    // The message is already a whole block, so the padding has to add another: 8 bytes become 16
    // with the flag and stay 8 without it.
    EXPECT_EQ(ShownBytes("Memo3"), 16u);
    SetPadding(false);
    Click("Button10");
    EXPECT_EQ(ShownBytes("Memo3"), 8u);
}

TEST_F(CipherCommands, EmptyMessagesAndCipherTexts) {
    SetText("Memo2", "");
    SetPadding(true);
    Click("Button10");
    EXPECT_EQ(ShownBytes("Memo3"), 8u);  // the padding block alone
    // Eight bytes are 16 hex digits with 7 blanks between them and none at the end.
    EXPECT_EQ(Text("Memo3").size(), 23u);
    SetPadding(false);
    Click("Button10");
    EXPECT_EQ(Text("Memo3"), "");

    SetText("Memo3", "");
    SetText("Memo2", "old text");
    Click("Button11");
    EXPECT_EQ(Text("Memo2"), "");
    SetText("Memo2", "old text");
    Click("Button4");
    // This button writes the text, a line break and the hex. With both empty only the break is
    // left, while Button11 leaves nothing.
    EXPECT_EQ(Text("Memo2"), "\r\n");
}

TEST_F(CipherCommands, TextAndHexEncryptionAgree) {
    for (const std::string& text : {std::string("A"), std::string("Hello, ep2!\r\nLine 2"),
                                    std::string("\x80\xFF\x81\tend\r"), std::string(16, 'k')}) {
        // Lengths that are not whole blocks, such as the single "A", must be enciphered with the
        // flag off too, not refused.
        for (const bool padding : {true, false}) {
            SetPadding(padding);
            SetText("Memo2", text);
            Click("Button3");
            const std::string fromText = Text("Memo3");
            SetText("Memo2", BytesToHex(text));
            Click("Button10");
            EXPECT_EQ(Text("Memo3"), fromText) << text;
            // Two equal error texts would satisfy the comparison above, so the result must also
            // not begin with "Error".
            EXPECT_EQ(fromText.rfind("Error", 0), std::string::npos);
        }
    }
}

TEST_F(CipherCommands, EncryptThenDecryptShowsTextLineBreakAndHex) {
    SetPadding(true);
    // The texts cover a line break, bytes above 7F, one that ends in 80 like the padding's own
    // marker and must keep it, the longest message that still takes padding, and the empty one.
    for (const std::string& text :
         {std::string("Hello, ep2!\r\nSecond line"), std::string("\x80 ends with \x80"),
          std::string(247, 'z'), std::string("")}) {
        SetText("Memo2", text);
        Click("Button3");
        Click("Button4");
        EXPECT_EQ(Text("Memo2"), text + "\r\n" + BytesToHex(text));
        // Deciphers the same Memo3 again: Button4 wrote to Memo2 only, so no second encryption is
        // needed.
        Click("Button11");
        EXPECT_EQ(Text("Memo2"), BytesToHex(text));
    }
}

TEST_F(CipherCommands, DecryptedZeroByteEndsTheShownText) {
    SetPadding(true);
    // The text form stops at the 00, after 41 42. The line break and the hex would come after that
    // byte, so they are lost with 43 44; the hex form has no zero byte in it and shows all five.
    SetText("Memo2", "41 42 00 43 44");
    Click("Button10");
    Click("Button4");
    EXPECT_EQ(Text("Memo2"), "AB");  // no line break, no hex text
    Click("Button11");
    EXPECT_EQ(Text("Memo2"), "41 42 00 43 44");
}

TEST_F(CipherCommands, KnownCipherTextUnderThePlainKey) {
    // Computed with: printf '\x80\0\0\0\0\0\0\0' | openssl enc -des-ede-cbc -nopad
    //   -K 0123456789ABCDEFFEDCBA9876543210 -iv 0000000000000000
    SetPadding(true);
    // An empty message leaves only the padding block to encipher, so the result depends on the
    // key, the mode and the padding, and on no text conversion.
    SetText("Memo2", "");
    Click("Button3");
    EXPECT_EQ(Text("Memo3"), "F1 FB CF 2A 56 D1 9B A7");
}

}  // namespace
}  // namespace keymint::testing
