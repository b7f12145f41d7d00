// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvIad.h"

namespace keymint {
namespace {

// Turns coded EMV values into lines of place, text and reserved mark, and compares them with the
// wording and bit tables of the EMV Books. Values go in as a tag and hex through this helper,
// which expects them to be explainable, and Joined makes the lines one string to compare. The bit
// walk and the refusals call ExplainEmvValue directly, since they need a raw value or another
// result. Issuer application data, tag 9F10, takes the same path, but its first line says which
// format was chosen.
std::vector<EmvBitLine> Explain(std::uint32_t tag, const std::string& hex) {
    std::vector<EmvBitLine> lines;
    std::string problem;
    EXPECT_EQ(ExplainEmvValue(tag, HexToBytes(hex), lines, problem), EmvExplain::Explained)
        << problem;
    return lines;
}

// Joining the lines lets one comparison pin their number and order as well as their words, so an
// extra or missing line fails too.
std::string Joined(const std::vector<EmvBitLine>& lines) {
    std::string text;
    for (const EmvBitLine& line : lines) {
        text += line.place + ": " + line.text + (line.rfu ? " [RFU]" : "") + "\n";
    }
    return text;
}

// One bit-coded element for the walk below, its length in bytes. A bit that is not listed as
// reserved must come back with a meaning.
struct BitElement {
    std::uint32_t tag;
    std::size_t length;
    // The bits the Books leave reserved, as "byte.bit" pairs: EMV Book 3
    // (v4.3) Annex C1, C2, C5, C6; Book 4 Annex A2, A3.
    std::vector<std::pair<int, int>> rfu;
};

// Pairs one byte number with several bits: Bits(2, {3, 2, 1}) gives 2.3, 2.2 and 2.1. Bytes count
// from 1 at the left, and bits from 8, the highest, down to 1.
std::vector<std::pair<int, int>> Bits(int byte, std::initializer_list<int> bits) {
    std::vector<std::pair<int, int>> out;
    for (int bit : bits) out.push_back({byte, bit});
    return out;
}

// Strings the per-byte lists together into the one flat list that BitElement holds.
std::vector<std::pair<int, int>> Join(
    std::initializer_list<std::vector<std::pair<int, int>>> parts) {
    std::vector<std::pair<int, int>> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Sets one bit at a time in an otherwise zero value and expects exactly one line for it, so a bit
// without a table entry, or with two, fails.
TEST(EmvBits, NamesEveryBitSetAloneAndMarksTheReservedOnes) {
    const auto tvrRfu = Join({Bits(1, {1}), Bits(2, {3, 2, 1}), Bits(3, {2, 1}), Bits(4, {3, 2, 1}),
                              Bits(5, {4, 3, 2, 1})});
    const BitElement elements[] = {
        {0x95, 5, tvrRfu},
        {0x9F0E, 5, tvrRfu},  // an issuer action code, coded as the TVR
        {0x9B, 2, Join({Bits(1, {2, 1}), Bits(2, {8, 7, 6, 5, 4, 3, 2, 1})})},
        {0x82, 2, Join({Bits(1, {8}), Bits(2, {7, 6, 5, 4, 3, 2, 1})})},
        {0x9F07, 2, Bits(2, {6, 5, 4, 3, 2, 1})},
        {0x9F33, 3, Join({Bits(1, {5, 4, 3, 2, 1}), Bits(2, {3, 2, 1}), Bits(3, {5, 3, 2, 1})})},
        {0x9F40, 5, Join({Bits(2, {7, 6, 5, 4, 3, 2, 1}), Bits(3, {4, 3, 2, 1}), Bits(4, {4, 3})})},
    };
    for (const BitElement& element : elements) {
        for (std::size_t byte = 1; byte <= element.length; ++byte) {
            for (int bit = 8; bit >= 1; --bit) {
                std::string value(element.length, '\0');
                // Byte 1 is value[0], and bit 8 is 1 << 7 = 0x80. That is above the range of a
                // signed char, but the cast keeps the bit pattern.
                value[byte - 1] = static_cast<char>(1 << (bit - 1));
                std::vector<EmvBitLine> lines;
                std::string problem;
                ASSERT_EQ(ExplainEmvValue(element.tag, value, lines, problem),
                          EmvExplain::Explained);
                // An ASSERT, since lines[0] is read below.
                ASSERT_EQ(lines.size(), 1u) << std::hex << element.tag;
                const std::string place =
                    "byte " + std::to_string(byte) + " bit " + std::to_string(bit);
                EXPECT_EQ(lines[0].place, place);
                // The byte number is cast because the pairs hold int, and std::count compares
                // whole pairs of one type.
                const bool rfu = std::count(element.rfu.begin(), element.rfu.end(),
                                            std::pair<int, int>(static_cast<int>(byte), bit)) > 0;
                // Compared for equality, so it fails both for a reserved bit that is given a
                // meaning and for a defined bit marked reserved.
                EXPECT_EQ(lines[0].rfu, rfu) << std::hex << element.tag << " " << place;
                // The flag and the text have to agree. Byte 2 bit 8 of tag 82, which is reserved
                // for the contactless specifications, counts as defined and must not read "RFU".
                EXPECT_EQ(lines[0].text == "RFU", rfu) << std::hex << element.tag << " " << place;
            }
        }
        // A value of zeros is explained, not refused; it is SetBitsText that puts words to the
        // absence of set bits.
        std::vector<EmvBitLine> none;
        std::string problem;
        ASSERT_EQ(ExplainEmvValue(element.tag, std::string(element.length, '\0'), none, problem),
                  EmvExplain::Explained);
        EXPECT_EQ(SetBitsText(none), "no bit set");
    }
}

TEST(EmvBits, WordsValuesAsTheBooksDo) {
    // Values built from the Books' tables (EMV Book 3 Annex C, Book 4
    // Annex A); the texts are the Books' own words.
    EXPECT_EQ(Joined(Explain(0x95, "8000048000")),
              "byte 1 bit 8: Offline data authentication was not performed\n"
              "byte 3 bit 3: Online PIN entered\n"
              "byte 4 bit 8: Transaction exceeds floor limit\n");
    // 0x19 is 16 + 8 + 1, bits 5, 4 and 1; 0x80 is bit 8. Clear bits produce no line.
    EXPECT_EQ(Joined(Explain(0x82, "1980")),
              "byte 1 bit 5: Cardholder verification is supported\n"
              "byte 1 bit 4: Terminal risk management is to be performed\n"
              "byte 1 bit 1: CDA supported\n"
              "byte 2 bit 8: Reserved for use by the EMV contactless specifications\n");
    // E0 sets bits 8 to 6, F8 bits 8 to 4, and C8 bits 8, 7 and 4.
    EXPECT_EQ(Joined(Explain(0x9F33, "E0F8C8")),
              "byte 1 bit 8: Card data input: manual key entry\n"
              "byte 1 bit 7: Card data input: magnetic stripe\n"
              "byte 1 bit 6: Card data input: IC with contacts\n"
              "byte 2 bit 8: CVM: plaintext PIN for ICC verification\n"
              "byte 2 bit 7: CVM: enciphered PIN for online verification\n"
              "byte 2 bit 6: CVM: signature (paper)\n"
              "byte 2 bit 5: CVM: enciphered PIN for offline verification\n"
              "byte 2 bit 4: CVM: no CVM required\n"
              "byte 3 bit 8: Security: SDA\n"
              "byte 3 bit 7: Security: DDA\n"
              "byte 3 bit 4: Security: CDA\n");
    // Amounts 0; enciphered PIN online when the terminal supports it, else
    // the next rule; signature; no CVM; an RFU method.
    EXPECT_EQ(Joined(Explain(0x8E, "00000000 000003E8 4203 1E03 1F00 0605")),
              "amount X: 0\n"
              "amount Y: 1000\n"
              "rule 1: Enciphered PIN verified online, If terminal supports the CVM; apply next "
              "if unsuccessful\n"
              "rule 2: Signature (paper), If terminal supports the CVM; fail cardholder "
              "verification if unsuccessful\n"
              "rule 3: No CVM required, Always; fail cardholder verification if unsuccessful\n"
              "rule 4: RFU method, If purchase with cashback; fail cardholder verification if "
              "unsuccessful [RFU]\n");
    // 0x42 is 0x40, apply the next rule if this one fails, plus method 02. The three bytes are
    // codes rather than single flags, so the places name whole bytes.
    EXPECT_EQ(Joined(Explain(0x9F34, "420302")),
              "byte 1: CVM performed: Enciphered PIN verified online; apply next if unsuccessful\n"
              "byte 2: CVM condition: If terminal supports the CVM\n"
              "byte 3: CVM result: successful\n");
    // 0x89 is 1000 1001: the top two bits 10 are the type, bit 4 is a flag of its own, and the low
    // three bits 001 are the reason code. Bits 8-7 and 3-1 are therefore read as numbers.
    EXPECT_EQ(Joined(Explain(0x9F27, "89")),
              "byte 1 bits 8-7: Cryptogram type: ARQC\n"
              "byte 1 bit 4: Advice required\n"
              "byte 1 bits 3-1: Reason/advice code: Service not allowed\n");
    // 0xC4 is 1100 0100: type 11 and reason 100 are both reserved, and since bit 4 is clear the
    // advice line is absent.
    EXPECT_EQ(Joined(Explain(0x9F27, "C4")),
              "byte 1 bits 8-7: Cryptogram type: RFU [RFU]\n"
              "byte 1 bits 3-1: Reason/advice code: RFU [RFU]\n");
    // The first digit, 2, names the operator; the second, 2, gives both the attendance and the
    // online capability, which the text puts on either side of the operator.
    EXPECT_EQ(Joined(Explain(0x9F35, "22")),
              "byte 1: attended, operated by the merchant, offline with online capability\n");
    EXPECT_EQ(Joined(Explain(0x9F35, "14")),
              "byte 1: unattended, operated by the financial institution, online only\n");
    EXPECT_EQ(Joined(Explain(0x9C, "09")), "byte 1: goods and services with cashback\n");
}

TEST(EmvBits, RefusesAValueOfTheWrongLength) {
    struct Row {
        std::uint32_t tag;
        const char* hex;
        const char* problem;
    };
    // For tag 8E the length is a rule and not one number: 8 bytes of amounts and then pairs. Nine
    // bytes leave half a rule over.
    const Row rows[] = {
        {0x95, "00000000", "95 has 5 bytes, not 4"},
        {0x9F27, "", "9F27 has 1 byte, not 0"},
        {0x8E, "000000000000000042", "8E has two 4-byte amounts and 2 bytes a rule, not 9 bytes"},
    };
    for (const Row& row : rows) {
        std::vector<EmvBitLine> lines;
        std::string problem;
        EXPECT_EQ(ExplainEmvValue(row.tag, HexToBytes(row.hex), lines, problem),
                  EmvExplain::WrongLength);
        EXPECT_EQ(problem, row.problem);
    }
    std::vector<EmvBitLine> lines;
    std::string problem;
    // An amount is a number with no coded bits, so it gets an answer of its own, distinct from
    // WrongLength; a caller can then tell a value with nothing to explain from a malformed one.
    EXPECT_EQ(ExplainEmvValue(0x9F02, HexToBytes("000000001000"), lines, problem),
              EmvExplain::NotCoded);
}

TEST(EmvIad, SaysWhichFormatItReadAndWhy) {
    // The choice weighs the length byte against the actual size. 0x1F announces 31 more bytes, 32
    // in all, so the same start with one zero byte more, 33 in all, fits no format and is shown
    // raw. 0x06 likewise fits 7 bytes.
    struct Row {
        const char* hex;
        const char* first;  // the line that says how it chose
        const char* second;
    };
    // clang-format off
    const Row rows[] = {
        // EMV Book 3 Annex C7: 0F, CCI A5 (format A, Triple-DES), DKI, CVR, counters, IDD.
        {"0FA501A00000000000000000000000000F000000000000000000000000000000",
         "format: read as EMV CCD format A, by its length byte 0x0F and common core identifier 0xA5",
         "byte 1: Length of the EMV-defined data: 0F"},
        {"1F4301002000000000000000000000000000000000000000000000000000000000",
         "format: read as no common format: no common format has 33 bytes with byte 1 0x1F",
         "bytes 1-33: 1F 43 01 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"1F43010020000000000000000000000000000000000000000000000000000000",
         "format: read as Visa format 2, by its length byte 0x1F",
         "byte 1: Length of the Visa discretionary data: 1F"},
        {"06010A03A00000",
         "format: read as Visa format 0/1/3, by its length byte 0x06 and its 7 bytes",
         "byte 1: Length of the Visa discretionary data: 06"},
        {"0110A00003220000000000000000000000FF",
         "format: read as M/Chip, by its length of 18 bytes",
         "byte 1: Key derivation index: 01"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const auto lines = Explain(0x9F10, row.hex);
        // An ASSERT, since the first two lines are indexed next.
        ASSERT_GE(lines.size(), 2u) << row.hex;
        EXPECT_EQ(lines[0].place + ": " + lines[0].text, row.first);
        EXPECT_EQ(lines[1].place + ": " + lines[1].text, row.second);
    }
    const auto visa = Explain(0x9F10, "06010A03A00000");
    // Cuts off the format line and the byte 1 line, which the table above has already checked for
    // this value. If no "byte 2" line came back, find would give npos and substr would throw,
    // which also fails the test.
    EXPECT_EQ(Joined(visa).substr(Joined(visa).find("byte 2")),
              "byte 2: Derivation key index: 01\n"
              "byte 3: Cryptogram version number: 0A\n"
              "bytes 4-7: Card verification results: 03 A0 00 00\n");
}

}  // namespace
}  // namespace keymint
