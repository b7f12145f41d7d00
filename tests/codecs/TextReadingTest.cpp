// SPDX-License-Identifier: Apache-2.0
// Strict and lenient reading of hex and Base64 text, whole and in pieces.
// Lenient reading is checked against the window's own codecs; reading in
// pieces against reading the whole text, at every place a cut can fall.

#include <gtest/gtest.h>

#include <random>

#include "codecs/Base64TextDecoder.h"
#include "codecs/HexTextDecoder.h"
#include "codecs/TextFaults.h"
#include "codecs/TextReading.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

struct Case {
    std::string text;
    std::string bytes;    // as hex text, when the reading succeeds
    std::string problem;  // "" when the reading succeeds
};

// Shown text reads back to its bytes: a literal "\x1B" and the escape byte
// differ; a message's quote holds at most kQuotedBytes bytes and counts
// the rest after the quote.
TEST(TextFaults, ShownTextReadsBackAndQuotesAreBounded) {
    EXPECT_EQ(ShownText("a\x1B[2J"), "a\\x1B[2J");
    EXPECT_EQ(ShownText("a\\x1B"), "a\\\\x1B");
    // A backslash is doubled only where it would begin an escape: a Windows
    // path reads as typed; a backslash before one, or before a byte shown
    // as \xHH, is doubled.
    EXPECT_EQ(ShownText("C:\\keys\\a.hex\\"), "C:\\keys\\a.hex\\");
    EXPECT_EQ(ShownText("a\\\\b"), "a\\\\\\b");
    EXPECT_EQ(ShownText("a\\\x1B"), "a\\\\\\x1B");
    EXPECT_EQ(ShownText(std::string("\0\x7F\xFF ~", 5)), "\\x00\\x7F\\xFF ~");
    const std::string head(kQuotedBytes, 'n');
    EXPECT_EQ(QuotedText("it's"), "'it's'");
    EXPECT_EQ(QuotedText(head, '"'), '"' + head + '"');
    EXPECT_EQ(QuotedText(head + "\x1Bxy"), "'" + head + "'... (3 more bytes)");
    EXPECT_EQ(ShownHead(head + "z"), head + "... (1 more byte)");
    EXPECT_EQ(QuotedHex("\x01\xAB"), "01 AB");
    EXPECT_EQ(QuotedHex(std::string(kQuotedBytes + 2, '\xAB')),
              BytesToHex(std::string(kQuotedBytes, '\xAB')) + "... (2 more bytes)");
}

TEST(TextReading, StrictHex) {
    const Case cases[] = {
        {"", "", ""},
        {"0aFf", "0A FF", ""},
        {" 01 23\t45\r\n67:89-ab\n", "01 23 45 67 89 AB", ""},
        {"41 4G", "", "character 5 ('G') is not a hex digit"},
        {"0x41", "", "character 2 ('x') is not a hex digit"},
        {"41,42", "", "character 3 (',') is not a hex digit"},
        {"41\x80", "", "character 3 (byte 0x80) is not a hex digit"},
        {std::string("4\0", 2), "", "character 2 (byte 0x00) is not a hex digit"},
        {"ABC", "", "the hex digit at character 3 has no partner; hex digits go in pairs"},
        {"41 4 243", "", "the hex digit at character 4 has no partner; hex digits go in pairs"},
        {"4 1", "", "the hex digit at character 1 has no partner; hex digits go in pairs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::string bytes = "stale";
        std::string problem;
        EXPECT_EQ(ReadHexText(c.text, TextReading::Strict, bytes, problem), c.problem.empty());
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(BytesToHex(bytes), c.bytes);
    }
}

TEST(TextReading, StrictBase64) {
    const Case cases[] = {
        {"", "", ""},
        {"YWJj", "61 62 63", ""},
        {"YQ==", "61", ""},
        {"YWI=\n", "61 62", ""},
        {" YW\tJj\r\nZA ==", "61 62 63 64", ""},
        {"YR==", "61", ""},  // low bits of the last character need not be zero
        {"QUJD!!", "", "character 5 ('!') is not a Base64 character"},
        {"YW-Jj", "", "character 3 ('-') is not a Base64 character"},
        {"YQ", "", "the Base64 text ends after 2 of the four characters of a group"},
        {"YWJjY", "", "the Base64 text ends after 1 of the four characters of a group"},
        {"YQ=", "", "the Base64 text ends after 3 of the four characters of a group"},
        {"Y===", "", "character 2 ('=') stands where a data character is required"},
        {"YQ=j", "", "character 4 ('j') follows the padding \"=\""},
        {"YQ==YQ==", "", "character 5 ('Y') follows the padding that ends the text"},
        {"YWI==", "", "character 5 ('=') follows the padding that ends the text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::string bytes = "stale";
        std::string problem;
        EXPECT_EQ(ReadBase64Text(c.text, TextReading::Strict, bytes, problem), c.problem.empty());
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(BytesToHex(bytes), c.bytes);
    }
}

// Texts that hold what the window's reading skips, pairs cut by blanks, and
// every kind of Base64 fault.
const std::vector<std::string> kMessyTexts = {
    "",           "41 4 243",
    "x0A",        "ABC",
    "4142 43",    "a\nb c0 ff\x80",
    "YWJj",       "YW Jj",
    "YW-Jj",      "Y*Jj",
    "YQ",         "YQ==YQ==",
    "YWI=YWJj",   "YQ=j",
    "====",       "A===",
    "YWJj====",   "YR==",
    "QUJD!!",     " \r\n",
    "YWJjZA==\n", "Y W J j Y Q = =",
    "5 4 3 2 1",  "0102=0304",
};

TEST(TextReading, LenientReadingIsTheWindows) {
    for (const std::string& text : kMessyTexts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        std::string bytes;
        std::string problem;
        EXPECT_TRUE(ReadHexText(text, TextReading::Lenient, bytes, problem));
        EXPECT_EQ(bytes, HexToBytes(text));

        TUTBase64 window;
        std::string windowBytes;
        const std::uint8_t code = window.Decode(text, windowBytes);
        EXPECT_EQ(ReadBase64Text(text, TextReading::Lenient, bytes, problem), code == 0);
        EXPECT_EQ(bytes, windowBytes);
        EXPECT_EQ(problem, code == 0 ? "" : Base64FaultText(code));
    }
}

struct Reading {
    bool ok;
    std::string bytes;
    std::string problem;
    bool operator==(const Reading&) const = default;
};

// Feeds text cut after each position in cuts; strict reading keeps the
// bytes of the pieces before a fault.
template <typename Decoder>
Reading ReadInPieces(const std::string& text, TextReading reading,
                     const std::vector<std::size_t>& cuts) {
    Decoder decoder(reading);
    Reading result{true, "", ""};
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (const std::size_t end : ends) {
        if (!decoder.Feed(std::string_view(text).substr(from, end - from), result.bytes,
                          result.problem)) {
            result.ok = false;
            return result;
        }
        from = end;
    }
    if constexpr (std::is_same_v<Decoder, HexTextDecoder>)
        result.ok = decoder.Finish(result.problem);
    else
        result.ok = decoder.Finish(result.bytes, result.problem);
    return result;
}

template <typename Decoder>
void ExpectEveryCutReadsAsTheWhole(const std::string& text, TextReading reading) {
    const Reading whole = ReadInPieces<Decoder>(text, reading, {});
    // One cut anywhere, then cuts after every character.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut));
        const Reading cutOnce = ReadInPieces<Decoder>(text, reading, {cut});
        EXPECT_EQ(cutOnce.ok, whole.ok);
        EXPECT_EQ(cutOnce.problem, whole.problem);
        // Strict reading drops the piece that holds a fault, so only the
        // bytes of a sound text or of lenient reading are the same.
        if (whole.ok || reading == TextReading::Lenient) {
            EXPECT_EQ(cutOnce.bytes, whole.bytes);
        }
    }
    std::vector<std::size_t> everyCharacter;
    for (std::size_t cut = 1; cut < text.size(); ++cut) everyCharacter.push_back(cut);
    const Reading byCharacter = ReadInPieces<Decoder>(text, reading, everyCharacter);
    EXPECT_EQ(byCharacter.ok, whole.ok);
    EXPECT_EQ(byCharacter.problem, whole.problem);
}

TEST(TextReading, PiecesReadAsTheWholeWhereverTheyAreCut) {
    std::vector<std::string> texts = kMessyTexts;
    std::mt19937 rng(testing::RngStart());
    TUTBase64 base64;
    for (int i = 0; i < 4; ++i) {
        const std::string bytes = testing::RandomBytes(rng, 10 + i);
        std::string encoded;
        base64.Encode(bytes, encoded);
        texts.push_back(encoded);
        texts.push_back(BytesToHex(bytes));
    }
    for (const std::string& text : texts) {
        for (const TextReading reading : {TextReading::Strict, TextReading::Lenient}) {
            SCOPED_TRACE(::testing::PrintToString(text) +
                         (reading == TextReading::Strict ? " strict" : " lenient"));
            ExpectEveryCutReadsAsTheWhole<HexTextDecoder>(text, reading);
            ExpectEveryCutReadsAsTheWhole<Base64TextDecoder>(text, reading);
        }
        // The whole text through the decoder is the window's reading too,
        // except a fault of the length, which the window finds first.
        TUTBase64 window;
        std::string windowBytes;
        const std::uint8_t code = window.Decode(text, windowBytes);
        const Reading lenient = ReadInPieces<Base64TextDecoder>(text, TextReading::Lenient, {});
        if (code != 3) {
            EXPECT_EQ(lenient.bytes, windowBytes) << text;
            EXPECT_EQ(lenient.ok, code == 0) << text;
        }
    }
}

}  // namespace
}  // namespace keymint
