// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Dol.h"

namespace keymint {
namespace {

// A CDOL1 of the shape EMV Book 3, 9.2.1 describes the first GENERATE AC
// asking for: amounts, terminal country, TVR, currency, date, type, UN.
const char kCdol1[] = "9F0206 9F0306 9F1A02 9505 5F2A02 9A03 9C01 9F3704";

// Reads a hex DOL that is meant to be valid. The helper returns a value, so it can't use ASSERT,
// which needs a void function; after a fault the test goes on with the entries read so far.
std::vector<DolEntry> Entries(const std::string& hex) {
    std::vector<DolEntry> entries;
    TlvReport report;
    EXPECT_EQ(ReadDol(HexToBytes(hex), entries, report), TlvFault::None) << TlvFaultText(report);
    return entries;
}

TEST(Dol, ReadsAndSplitsTheEntries) {
    const auto entries = Entries(kCdol1);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[2].tag, 0x9F1Au);
    EXPECT_EQ(entries[2].length, 2u);
    // Offsets count from 0 in the list itself, not in the data it asks for: two entries of 3 bytes
    // come before this one.
    EXPECT_EQ(entries[2].offset, 6u);
    // 6 + 6 + 2 + 5 + 2 + 3 + 1 + 4 = 29.
    EXPECT_EQ(DolDataLength(entries), 29u);

    // One group for each entry, in the order of the list; the values carry no tags, so only the
    // lengths in the DOL tell where one ends.
    const std::string data =
        HexToBytes("000000001000 000000000000 0756 0000008000 0756 251231 00 11223344");
    std::vector<DolPiece> pieces;
    ASSERT_TRUE(SplitDolData(entries, data, pieces));
    EXPECT_EQ(BytesToHex(pieces[3].value), "00 00 00 80 00");
    EXPECT_EQ(BytesToHex(pieces[7].value), "11 22 33 44");
    // 28 bytes for a list that asks for 29. The pieces of the good split are still in the vector,
    // so the next check shows that a failed split empties it.
    EXPECT_FALSE(SplitDolData(entries, data.substr(1), pieces));
    EXPECT_TRUE(pieces.empty());
}

TEST(Dol, RefusesABrokenListWithItsPlace) {
    struct Row {
        const char* hex;
        const char* text;
    };
    // In both rows the first entry is whole and the second breaks off at byte 3, counted from 0.
    // The low five bits of 9F are all set, which in BER-TLV means that the tag goes on in the next
    // byte.
    const Row rows[] = {
        {"9F0206 9F03", "at byte 3: tag 9F03 has no length"},
        {"9F0206 9F", "at byte 3: tag 9F says that more tag bytes follow, but the input ends"},
    };
    for (const Row& row : rows) {
        std::vector<DolEntry> entries;
        TlvReport report;
        EXPECT_NE(ReadDol(HexToBytes(row.hex), entries, report), TlvFault::None);
        EXPECT_EQ(TlvFaultText(report), row.text);
        // The entry read before the fault stays in the vector, so callers have to look at the
        // returned fault and not at whether entries came back.
        EXPECT_EQ(entries.size(), 1u);
    }
}

TEST(Dol, BuildsTheDataByEachRuleOfTheBook) {
    // Which end is cut or padded depends on the format. A numeric value keeps its right end:
    // 000000001000 cut to 4 bytes is 00001000, where a cut on the right would leave 00000000. An
    // unknown tag gives zeros even when an object with that tag is supplied, as the DF01 row does.
    struct Row {
        const char* entry;   // one DOL entry
        const char* object;  // the objects given ("" for none)
        const char* piece;
        const char* rule;
    };
    // clang-format off
    const Row rows[] = {
        {"9F0206", "9F0206 000000001000", "00 00 00 00 10 00", "copied"},
        {"9F0204", "9F0206 000000001000", "00 00 10 00", "n, 2 bytes longer: leftmost bytes dropped"},
        {"9F0208", "9F0206 000000001000", "00 00 00 00 00 00 10 00", "n, 2 bytes shorter: padded with leading zeros"},
        {"5A0A", "5A08 4761739001010010", "47 61 73 90 01 01 00 10 FF FF", "cn, 2 bytes shorter: padded with trailing FF"},
        {"5A06", "5A08 4761739001010010", "47 61 73 90 01 01", "2 bytes longer: rightmost bytes dropped"},
        {"9F3706", "9F3704 11223344", "11 22 33 44 00 00", "2 bytes shorter: padded with trailing zeros"},
        {"9F3702", "9F3704 11223344", "11 22", "2 bytes longer: rightmost bytes dropped"},
        {"9F0306", "", "00 00 00 00 00 00", "missing: zeros"},
        {"DF0102", "DF0102 1122", "00 00", "unknown tag: zeros"},
        {"7002", "7004 5F3401 01", "00 00", "constructed: zeros"},
    };
    // clang-format on
    for (const Row& row : rows) {
        std::vector<TlvObject> objects;
        TlvReport report;
        // The empty text of the "missing" row must read without a fault and give no objects.
        ASSERT_EQ(ReadTlv(HexToBytes(row.object), {}, objects, report), TlvFault::None);
        std::vector<DolPiece> pieces;
        const std::string data = BuildDolData(Entries(row.entry), objects, pieces);
        // One entry gives one piece, so the whole data can be compared with that piece.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(BytesToHex(data), row.piece) << row.entry;
        EXPECT_EQ(DolRuleText(pieces[0]), row.rule) << row.entry;
    }
}

TEST(Dol, FindsObjectsInsideTemplates) {
    std::vector<TlvObject> objects;
    TlvReport report;
    // The template's length 0A covers both objects: 7 bytes of 9F37 and 3 of 9C.
    ASSERT_EQ(ReadTlv(HexToBytes("770A 9F3704 11223344 9C0109"), {}, objects, report),
              TlvFault::None);
    std::vector<DolPiece> pieces;
    // The data follows the order of the DOL, 9C first, not the order in the template.
    EXPECT_EQ(BytesToHex(BuildDolData(Entries("9C01 9F3704"), objects, pieces)), "09 11 22 33 44");
}

}  // namespace
}  // namespace keymint
