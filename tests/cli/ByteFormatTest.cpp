// SPDX-License-Identifier: Apache-2.0
// The output formats: each one read back by its matching reading, and the
// piecewise writer equal to formatting everything at once.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "cli/ByteFormat.h"
#include "codecs/TextReading.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

// Pins the spelling of four formats on fixed bytes, then builds on it: the text formats must
// survive the strict readers, and ByteWriter must match FormatBytes, which serves as its
// reference. The bytes of the later tests are random, from a generator started with RngStart.
TEST(ByteFormat, FormatsOfKnownBytes) {
    // The explicit length matters: the first byte is zero, so the string built without it would be
    // empty.
    const std::string bytes("\x00\xFF\x41", 3);
    EXPECT_EQ(FormatBytes(bytes, ByteFormat::Spaced), "00 FF 41");
    EXPECT_EQ(FormatBytes(bytes, ByteFormat::Hex), "00FF41");
    EXPECT_EQ(FormatBytes(bytes, ByteFormat::Base64), "AP9B");
    EXPECT_EQ(FormatBytes(bytes, ByteFormat::Raw), bytes);
    // Starting from Raw lets the last check show that a refused name leaves the caller's value
    // alone.
    ByteFormat format = ByteFormat::Raw;
    EXPECT_FALSE(ParseByteFormat("Hex", format));
    EXPECT_EQ(format, ByteFormat::Raw);
}

TEST(ByteFormat, EveryFormatReadsBackStrictly) {
    std::mt19937 rng(testing::RngStart());
    // Lengths 0 to 3 cover the Base64 endings: one byte leaves two '=' signs, two leave one, three
    // none.
    for (const std::size_t length : {0u, 1u, 2u, 3u, 16u, 100u}) {
        SCOPED_TRACE(length);
        const std::string bytes = testing::RandomBytes(rng, length);
        std::string back;
        std::string problem;
        EXPECT_TRUE(ReadHexText(FormatBytes(bytes, ByteFormat::Spaced), TextReading::Strict, back,
                                problem));
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(
            ReadHexText(FormatBytes(bytes, ByteFormat::Hex), TextReading::Strict, back, problem));
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(ReadBase64Text(FormatBytes(bytes, ByteFormat::Base64), TextReading::Strict,
                                   back, problem));
        EXPECT_EQ(back, bytes);
    }
}

TEST(ByteFormat, WriterInPiecesWritesWhatFormattingTheWholeGives) {
    std::mt19937 rng(testing::RngStart());
    const std::string bytes = testing::RandomBytes(rng, 20);
    for (const ByteFormat format :
         {ByteFormat::Spaced, ByteFormat::Hex, ByteFormat::Base64, ByteFormat::Raw}) {
        const std::string expected =
            FormatBytes(bytes, format) + (format == ByteFormat::Raw ? "" : "\n");
        // Pieces of 2 split the three-byte Base64 groups across calls, so the writer has to carry
        // bytes over; pieces of 7 arrive as 7, 7 and 6.
        for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
            SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) + ", pieces of " +
                         std::to_string(piece));
            std::ostringstream out;
            ByteWriter writer(out, format);
            // An empty first write must add no separator and no newline.
            writer.Write("");
            for (std::size_t i = 0; i < bytes.size(); i += piece)
                writer.Write(bytes.substr(i, piece));
            writer.Finish();
            EXPECT_EQ(out.str(), expected);
        }
    }
}

}  // namespace
}  // namespace keymint
