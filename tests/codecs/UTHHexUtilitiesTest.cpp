// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>

#include "codecs/UTHHexUtilities.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using namespace std::string_literals;

TEST(BytesToHex, WritesUpperCasePairsSeparatedBySingleBlanks) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"\x00\xFF"s, "00 FF"},
        {"abc", "61 62 63"},
        {"\r\n", "0D 0A"},
        {"\n", "0A"},
        {"\x01\x23\x45\x67\x89\xAB\xCD\xEF", "01 23 45 67 89 AB CD EF"},
    };
    for (const auto& c : cases) EXPECT_EQ(BytesToHex(c.bytes), c.text) << c.text;
}

TEST(HexToBytes, ReadsPairsAndSkipsEverythingElse) {
    const struct {
        std::string text, bytes;
    } cases[] = {
        {"", ""},
        {"00ff", "\x00\xFF"s},
        {"00FF", "\x00\xFF"s},
        {"00 ff", "\x00\xFF"s},
        {"00 FF", "\x00\xFF"s},
        {"ABC", "\xAB"},   // final lone digit dropped
        {"A BC", "\xBC"},  // lone digit before a separator dropped
        {"A B", ""},
        {"7", ""},
        {"41 4 243", "\x41\x24"},  // pairing starts afresh after the lone 4
        {"x0A", "\x0A"},
        {"0x41", "\x41"},  // "0x" is no prefix: the lone 0 and the x are skipped
        {"41-42-43", "ABC"},
        {"4142 43", "ABC"},
        {"41 42\r\n43 44", "ABCD"},  // spread over memo lines
        {"4\r\n1", ""},              // a line break inside a pair splits it
        {"G1 1g", ""},
        {"\xB4\x31\x32", "\x12"},  // bytes above 0x7F are never digits
    };
    for (const auto& c : cases) EXPECT_EQ(HexToBytes(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(HexDigits, ExactlyTheTwentyTwoDigitsHaveValues) {
    const std::string digits = "0123456789ABCDEFabcdef";
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const auto pos = digits.find(c);
        const bool isDigit = code != 0 && pos != std::string::npos;
        EXPECT_EQ(IsHexDigit(c), isDigit) << code;
        const int expected = !isDigit   ? 0
                             : pos < 16 ? static_cast<int>(pos)
                                        : static_cast<int>(pos) - 6;
        EXPECT_EQ(HexDigitValue(c), expected) << code;
    }
}

TEST(HexText, WrittenFormReadsBackForRandomBytes) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    for (std::size_t length = 0; length < 300; ++length) {
        const std::string bytes = testing::RandomBytes(rng, length);
        const std::string text = BytesToHex(bytes);
        ASSERT_EQ(text.size(), length == 0 ? 0 : 3 * length - 1) << "rng " << start;
        ASSERT_EQ(HexToBytes(text), bytes) << "rng " << start << ", length " << length;
    }
}

}  // namespace
}  // namespace keymint
