// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "payment/keyblock/KeyBlockExplain.h"
#include "payment/keyblock/KeyBlockHeader.h"
#include "payment/keyblock/KeyBlockTables.h"
#include "tests/payment/keyblock/KeyBlockVectors.h"

namespace keymint {
namespace {

// Known and hand-built key blocks are parsed into header, key data and MAC, and the tests check
// the fields read, the text written back and the words that explain them. No protection key is
// involved here, so nothing is decrypted and no MAC is verified. The explanation tests feed parsed
// headers, single codes or bare optional blocks to the explain functions. Their field lists are
// flattened into one "name=value (meaning)" line per field, so a single string comparison covers
// the order and number of the fields as well as their contents.
std::string Rows(const std::vector<KeyBlockField>& fields) {
    std::string text;
    for (const auto& f : fields) text += f.name + "=" + f.value + " (" + f.meaning + ")\n";
    return text;
}

TEST(KeyBlockHeader, ReadsFieldsOptionalBlocksAndParts) {
    KeyBlockParts parts;
    std::string problem;
    ASSERT_EQ(ReadKeyBlock(testing::kKeyBlockVectors[2].block, parts, problem),
              KeyBlockFault::None);
    // A reference into parts, so parts must outlive every check on h.
    const KeyBlockHeader& h = parts.header;
    EXPECT_EQ(h.version, 'C');
    EXPECT_EQ(h.length, 96u);
    EXPECT_EQ(h.usage, "B0");
    EXPECT_EQ(h.algorithm, 'T');
    EXPECT_EQ(h.mode, 'X');
    EXPECT_EQ(h.keyVersion, "12");
    EXPECT_EQ(h.exportability, 'S');
    EXPECT_EQ(h.reserved, "00");
    ASSERT_EQ(h.optionalBlocks.size(), 1u);
    EXPECT_EQ(h.optionalBlocks[0].id, "KS");
    EXPECT_EQ(h.optionalBlocks[0].data, "00604B120F9292800000");
    // The header text covers the fixed 16 characters and the one KS block: 2 for the ID, 2 for the
    // length 18 (hex, 24 in all) and 20 of data, so 16 + 24 = 40.
    EXPECT_EQ(parts.headerText, std::string(testing::kKeyBlockVectors[2].block, 40));
    // The 96 characters add up as 40 of header, 48 hex digits for these 24 bytes and 8 digits for
    // the 4-byte MAC that follows.
    EXPECT_EQ(parts.keyData.size(), 24u);
    EXPECT_EQ(parts.mac.size(), 4u);
    EXPECT_EQ(WriteKeyBlockHeader(h), parts.headerText);
}

// Both length forms, read and written back character for character: the
// extended form here with two length digits, where wrap writes four.
TEST(KeyBlockHeader, ExtendedLengthFormReadsAndWritesBack) {
    // LB's length field is "00", then "02" for two digits, then "0F": 2 + 2 + 2 + 2 + 7 = 15
    // characters. PB takes the short form, 05 for 5 characters. The header is therefore 16 + 15 +
    // 5 = 36 characters, and 32 more make the 0068 it declares.
    const std::string header =
        "B0068P0TE00E0200LB00020Fabcdefg"
        "PB050";
    const std::string block = header + std::string(32, 'A');
    KeyBlockParts parts;
    std::string problem;
    ASSERT_EQ(ReadKeyBlock(block, parts, problem), KeyBlockFault::None) << problem;
    ASSERT_EQ(parts.header.optionalBlocks.size(), 2u);
    // The digit count has to be kept with the block: a writer that had only the data could not
    // reproduce the "02" form.
    EXPECT_EQ(parts.header.optionalBlocks[0].extendedDigits, 2u);
    EXPECT_EQ(parts.header.optionalBlocks[0].data, "abcdefg");
    EXPECT_EQ(parts.header.optionalBlocks[1].data, "0");
    EXPECT_EQ(parts.headerText, header);
    EXPECT_EQ(WriteKeyBlockHeader(parts.header), header);
}

TEST(KeyBlockHeader, FieldsExplainedInWords) {
    KeyBlockParts parts;
    std::string problem;
    ASSERT_EQ(ReadKeyBlock(testing::kKeyBlockVectors[2].block, parts, problem),
              KeyBlockFault::None);
    EXPECT_EQ(Rows(ExplainKeyBlockHeader(parts.header)),
              "version=C (key variant binding, Triple-DES (TR-31:2010))\n"
              "length=0096 (characters in the whole block)\n"
              "key usage=B0 (BDK: base derivation key)\n"
              "algorithm=T (Triple-DES)\n"
              "mode of use=X (derives other keys)\n"
              "key version=12 (key version 12)\n"
              "exportability=S (sensitive: exportable under an untrusted key)\n"
              "optional blocks=01 (1 after the fixed header)\n"
              "reserved=00 (reserved, 00 as the standard sets it)\n");
}

// A code no table holds is shown, never refused: numeric codes are
// proprietary by the standard's own rule.
TEST(KeyBlockHeader, UnknownCodesAreNamedAsSuch) {
    // The list is part of the case because a code has a meaning only within its own table.
    const struct {
        const std::vector<KeyBlockCode>& list;
        const char* code;
        const char* meaning;
    } cases[] = {
        {KeyBlockUsages(), "M6", "MAC key: ISO 9797-1:2011 MAC algorithm 5 (CMAC)"},
        {KeyBlockUsages(), "42", "proprietary (numeric code)"},
        {KeyBlockUsages(), "Q9", "unknown code"},
        {KeyBlockAlgorithms(), "7", "proprietary (numeric code)"},
        {KeyBlockModes(), "Z", "unknown code"},
        {KeyBlockExportabilities(), "S", "sensitive: exportable under an untrusted key"},
        {KeyBlockOptionalIds(), "ZZ", "unknown code"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyBlockMeaning(c.list, c.code), c.meaning) << c.code;
    EXPECT_EQ(KeyVersionMeaning("c2"), "component 2 of a key");
    EXPECT_EQ(KeyVersionMeaning("00"), "no key version");
}

TEST(KeyBlockHeader, OptionalBlocksTakenApart) {
    // In the first KS case the last 40 bits are 3210E00012. The top 19 give 19087, shown in hex,
    // and the low 21 give hex 12, shown in decimal as 18. In the AES form the last 8 digits are
    // the counter, so 00000010 is shown as 16. For TS, 99999999999999Z is wrong in several parts
    // but only the month is named. A DA value is a two-digit version, then usage, algorithm, mode
    // and exportability.
    const struct {
        const char* id;
        const char* data;
        const char* rows;
    } cases[] = {
        // TDES DUKPT: KSI, then 19 bits of device and 21 of counter.
        {"KS", "FFFF9876543210E00012",
         "key set identifier=FFFF987654 (identifies the BDK (TDES DUKPT))\n"
         "device identifier=19087 (19 bits)\n"
         "transaction counter=18 (21 bits)\n"
         "initial KSN=FFFF9876543210E00000 (the counter bits cleared)\n"},
        {"KS", "123456789012345600000010",
         "BDK identifier=12345678 (AES DUKPT)\n"
         "derivation identifier=90123456 ()\n"
         "transaction counter=16 (32 bits)\n"},
        {"KS", "12345",
         "key serial number=12345 (not 20 hex digits (TDES DUKPT) or 24 (AES DUKPT): shown as "
         "it stands)\n"},
        // Read as the KSN it is: lower-case hex as dukpt would take it.
        {"KS", "ffff9876543210e00012",
         "key set identifier=FFFF987654 (identifies the BDK (TDES DUKPT))\n"
         "device identifier=19087 (19 bits)\n"
         "transaction counter=18 (21 bits)\n"
         "initial KSN=FFFF9876543210E00000 (the counter bits cleared)\n"},
        {"KS", "FFFF9876543210E000120",
         "key serial number=FFFF9876543210E000120 (not 20 hex digits (TDES DUKPT) or 24 (AES "
         "DUKPT): shown as it stands)\n"},
        {"IK", "1234567890123456",
         "BDK identifier=12345678 (AES DUKPT)\nderivation identifier=90123456 ()\n"},
        {"KC", "01A1B2C3D4E5", "method=01 (CMAC of a zero block)\ncheck value=A1B2C3D4E5 ()\n"},
        {"KP", "00ABCDEF",
         "method=00 (zeros: the key enciphers a zero block (legacy))\ncheck value=ABCDEF ()\n"},
        {"TS", "20260131235959Z", "time=20260131235959Z (2026-01-31 23:59:59 UTC)\n"},
        {"TS", "2026-01-31",
         "time=2026-01-31 (not in the form YYYYMMDDhhmmssZ: shown as it stands)\n"},
        {"TS", "99999999999999Z",
         "time=99999999999999Z (not a date and time (month 99): shown as it stands)\n"},
        {"TS", "20250229000000Z",
         "time=20250229000000Z (not a date and time (day 29): shown as it stands)\n"},
        {"TS", "20240229000000Z", "time=20240229000000Z (2024-02-29 00:00:00 UTC)\n"},
        {"TS", "20261231240000Z",
         "time=20261231240000Z (not a date and time (hour 24): shown as it stands)\n"},
        {"HM", "21", "hash=21 (SHA-256)\n"},
        {"DA", "01B0TXE",
         "version=01 ()\nderivation 1=B0TXE (BDK: base derivation key; Triple-DES; derives other "
         "keys; exportable under a trusted key)\n"},
        {"PB", "000", "padding=3 characters (fills the header to whole cipher blocks)\n"},
        {"LB", "terminal 7", ""},
    };
    for (const auto& c : cases) {
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional({c.id, c.data, 0});
        // The value stays exactly as given, even for the lower-case KSN whose rows come out in
        // upper case.
        EXPECT_EQ(explained.value, c.data);
        // LB has no inner structure to take apart, so its list is empty and gives an empty string.
        EXPECT_EQ(Rows(explained.parts), c.rows) << c.id << " " << c.data;
    }
    // The name depends on the ID alone: an empty value still gets one.
    EXPECT_EQ(ExplainKeyBlockOptional({"KS", "", 0}).name,
              "key set identifier (DUKPT key serial number)");
}

}  // namespace
}  // namespace keymint
