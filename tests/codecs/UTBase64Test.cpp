// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "codecs/UTBase64.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using namespace std::string_literals;

// Reaches the decoder's unfiltered path, which no public operation offers.
class UnfilteredBase64 : public TUTBase64 {
public:
    // The flag is cleared once, on construction, so each Decode of this object counts blanks and
    // foreign characters as part of a group instead of dropping them first.
    UnfilteredBase64() { FFilterInput = false; }
};

// A row holds bytes even when code is a fault: they are what the groups before the fault gave, and
// Decode has to deliver them together with the code.
struct DecodeCase {
    std::string text;
    std::uint8_t code;
    std::string bytes;
};

// The output starts as "left over", so a Decode that appended to it, or left it alone when it
// refuses a text, fails here. The codec comes in by reference to the base class, so the same check
// serves the unfiltered codec too.
void ExpectDecodes(TUTBase64& codec, const DecodeCase& c) {
    std::string bytes = "left over";
    EXPECT_EQ(codec.Decode(c.text, bytes), c.code) << '"' << c.text << '"';
    EXPECT_EQ(bytes, c.bytes) << '"' << c.text << '"';
}

TEST(Base64Encode, GivesTheRfc4648Encoding) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        // RFC 4648, section 10
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abcd", "YWJjZA=="},
        {"\x00\xFF"s, "AP8="},
        {"\xFB\xFF", "+/8="},
    };
    TUTBase64 codec;
    for (const auto& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(codec.Encode(c.bytes, text), 0);
        EXPECT_EQ(text, c.text);
    }
    // 60 bytes are 20 groups of three and so 80 characters, long enough to show that the encoder
    // never wraps its text at the usual 64 or 76 columns.
    std::string text;
    codec.Encode(std::string(60, 'x'), text);
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

// Filtering comes first, then the length check, then the groups. "Y*Jj" shrinks to three
// characters and so gives code 3 with no bytes, while "YWJj====" passes the length check, decodes
// "abc" and then meets code 2 in its second group.
TEST(Base64Decode, ReportsTheFirstFaultAndKeepsTheBytesBeforeIt) {
    const DecodeCase cases[] = {
        {"Zm9vYmFy", 0, "foobar"},
        {"Zm9vYmE=", 0, "fooba"},
        {"Zg==", 0, "f"},
        {"AP8=", 0, "\x00\xFF"s},
        {"YW Jj", 0, "abc"},
        {"YWJj\r\n", 0, "abc"},
        {"YW-Jj", 0, "abc"},
        {"YW JjYWJj", 0, "abcabc"},  // groups do not restart after a dropped character
        {"YWJjYW JjYQ==YWJj", 4, "abcabca"},
        {"Y_W-J\tj\xE9", 0, "abc"},  // minus, underscore and high bytes are foreign, not values
        {"YR==", 0, "a"},            // leftover low bits are ignored
        {"", 0, ""},
        {" \r\n ", 0, ""},
        {"YQ", 3, ""},
        {"YWJ", 3, ""},
        {"Y*Jj", 3, ""},
        {"YQ==YQ==", 4, "a"},
        {"YWI=YWJj", 4, "ab"},
        {"YQ=j", 5, "a"},
        {"====", 2, ""},
        {"A===", 2, ""},
        {"YWJj====", 2, "abc"},
    };
    TUTBase64 codec;
    for (const auto& c : cases) ExpectDecodes(codec, c);
}

// "YW Jj" counts as five characters here, so its length is refused. "YW J" has four, and its blank
// stands where the third value belongs: Y and W have already given "a", which stays in the output.
TEST(Base64Decode, WithoutFilteringEveryCharacterCounts) {
    const DecodeCase cases[] = {
        {"YW Jj", 3, ""},
        {"YW J", 2, "a"},
        {"YWJ ", 2, "ab"},
        {"YWJj", 0, "abc"},
    };
    UnfilteredBase64 codec;
    for (const auto& c : cases) ExpectDecodes(codec, c);
}

TEST(Base64Alphabet, MapsSixtyFourValuesBothWays) {
    TUTBase64 codec;
    for (int value = 0; value < 256; ++value) {
        char c = '?';
        const bool known = codec.ValueToChar(static_cast<std::uint8_t>(value), c);
        ASSERT_EQ(known, value < 64) << value;
        if (!known) {
            EXPECT_EQ(c, '?') << "refused value must leave the character alone";
            continue;
        }
        // 99 lies outside the values 0 to 63, so a CharToValue that never wrote its result could
        // not pass.
        std::uint8_t back = 99;
        EXPECT_TRUE(codec.CharToValue(c, back));
        EXPECT_EQ(back, value);
    }
    std::uint8_t value = 99;
    // The two directions treat a refusal differently: CharToValue sets the value to 0, whereas
    // ValueToChar leaves its character as it was.
    EXPECT_FALSE(codec.CharToValue('=', value));
    EXPECT_EQ(value, 0);
    // The equals sign has no value but must survive the filter, because the decoder needs it to
    // see the padding.
    EXPECT_EQ(codec.FilterInput("a-b=c d\r\n+/_"), "ab=cd+/");
}

TEST(Base64, RandomBytesRoundTrip) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    TUTBase64 codec;
    for (std::size_t length = 0; length < 200; ++length) {
        const std::string bytes = testing::RandomBytes(rng, length);
        std::string text, back;
        ASSERT_EQ(codec.Encode(bytes, text), 0);
        // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8, and no bytes give 0.
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
        ASSERT_EQ(codec.Decode(text, back), 0) << "rng " << start;
        ASSERT_EQ(back, bytes) << "rng " << start << ", length " << length;
    }
}

// Every code that Encode or Decode can return has its own words; success and
// numbers that are no code have none, so a caller can tell them apart.
TEST(Base64ErrorText, NamesEachFaultOnce) {
    std::set<std::string> seen;
    for (const std::uint8_t code : {Base64ValueRefused, Base64DataExpected, Base64LengthNotFour,
                                    Base64PadBeforeLastGroup, Base64DataAfterPad}) {
        const std::string text = TUTBase64::ErrorText(code);
        EXPECT_FALSE(text.empty()) << int{code};
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
    EXPECT_EQ(TUTBase64::ErrorText(Base64Done), "");
    EXPECT_EQ(TUTBase64::ErrorText(6), "");
    EXPECT_EQ(TUTBase64::ErrorText(Base64LengthNotFour),
              "the length of the Base64 text is not a multiple of four");
}

}  // namespace
}  // namespace keymint
