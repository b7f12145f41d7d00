// SPDX-License-Identifier: Apache-2.0
// A pasted text made ready to read: what stands around it taken off, a
// wrapped one-line text joined, and what was taken said.

#include <gtest/gtest.h>

#include "codecs/PastedText.h"

namespace keymint {
namespace {

struct TrimCase {
    const char* why;
    const char* text;
    bool joinLines;
    const char* expected;
    const char* said;
};

TEST(PastedText, TakesOffWhatStandsAroundAndJoinsWrappedLines) {
    // clang-format off
    const TrimCase cases[] = {
        {"nothing to take", "B0080P0T", true, "B0080P0T", ""},
        {"line break at the end", "B0080P0T\r\n", true, "B0080P0T", "took off 1 line break"},
        {"lone LF and CR", "\nB0080P0T\r", true, "B0080P0T", "took off 2 line breaks"},
        {"blanks and a tab around", "  B0080P0T\t", true, "B0080P0T", "took off 3 blanks"},
        {"wrapped, indented", " B0080\r\n  P0T \r\n", true, "B0080P0T",
         "took off 1 line break and 4 blanks; joined 2 lines"},
        {"blank inside kept", "KS 1 A\r\nB", true, "KS 1 AB", "joined 2 lines"},
        {"not joined when asked not to", "12\r\n34\r\n", false, "12\r\n34", "took off 1 line break"},
        {"only blanks", " \r\n ", true, "", "took off 1 line break and 2 blanks"},
    };
    // clang-format on
    for (const TrimCase& c : cases) {
        PastedTrim trim;
        EXPECT_EQ(TrimPasted(c.text, c.joinLines, trim), c.expected) << c.why;
        EXPECT_EQ(DescribeTrim(trim), c.said) << c.why;
    }
}

}  // namespace
}  // namespace keymint
