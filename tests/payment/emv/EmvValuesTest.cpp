// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvValues.h"

namespace keymint {
namespace {

// Pins the words that EmvMeaning gives for raw values and the currency exponent that ContextOf
// draws from a list of objects. Each row is turned from hex to bytes and worded with its own
// exponent, so a malformed value yields a message in place of a meaning, and an empty text marks a
// value with nothing to word. The exponent test then grows one list and asks again after each
// step.
TEST(EmvValues, WordsEachFormat) {
    struct Row {
        std::uint32_t tag;
        const char* hex;
        int exponent;
        const char* meaning;
    };
    // clang-format off
    const Row rows[] = {
        {0x9A, "251231", 2, "2025-12-31"},
        {0x5F24, "991231", 2, "1999-12-31"},      // 50-99 are the 1900s
        {0x5F25, "251331", 2, "not a date: month 13 does not exist"},
        {0x5F24, "310231", 2, "not a date: 31 February 2031 does not exist"},
        {0x9A, "280229", 2, "2028-02-29"},        // a leap year
        {0x9A, "2512", 2, "not a date"},
        {0x9F21, "235959", 2, "23:59:59"},
        {0x9F02, "000000001000", 2, "10.00"},
        {0x9F02, "000000000005", 2, "0.05"},
        {0x9F03, "000000001000", 0, "1000"},
        {0x9F02, "00000000100A", 2, "not an amount"},
        {0x81, "000003E8", 2, "10.00"},
        {0x5F2A, "0756", 2, "CHF"},               // ISO 4217
        {0x9F42, "0978", 2, "EUR"},
        {0x5F2A, "0999", 2, "currency 999"},
        {0x9F1A, "0756", 2, "CH"},                // ISO 3166-1
        {0x5F28, "0840", 2, "US"},
        {0x50, "5649534120435245444954", 2, "\"VISA CREDIT\""},
        {0x50, "41420743", 2, "\"AB\\x07C\""},
        {0x5A, "4761739001010010", 2, "4761739001010010"},
        {0x5A, "541333004440005F", 2, "541333004440005"},   // cn: the trailing F dropped
        {0x57, "4761739001010010D22122011143804400000F", 2, "4761739001010010D22122011143804400000"},
        {0x5F34, "01", 2, "01"},
        {0x95, "0000008000", 2, "1 bit set"},
        {0x9F27, "80", 2, "ARQC"},
        {0x9F34, "1E0300", 2, "Signature (paper), unknown"},
        {0x8E, "00000000000000004203", 2, "1 rule"},
        {0x9F10, "06010A03A00000", 2, "Visa format 0/1/3"},
        {0x95, "00", 2, "95 has 5 bytes, not 1"},
        {0x9F37, "11223344", 2, ""},              // b, not coded
        {0xDF01, "11", 2, ""},                    // proprietary
    };
    // clang-format on
    for (const Row& row : rows) {
        // The exponent places the decimal point: 1000 minor units read 10.00 with exponent 2 and
        // 1000 with exponent 0. Tag 81 holds its amount in binary, so 000003E8, which is 1000,
        // also gives 10.00.
        EXPECT_EQ(EmvMeaning(row.tag, HexToBytes(row.hex), {row.exponent}), row.meaning)
            << std::hex << row.tag << " " << row.hex;
    }
}

TEST(EmvValues, TakesTheExponentFromTheObjects) {
    std::vector<TlvObject> objects;
    // With no objects at all the exponent is 2.
    EXPECT_EQ(ContextOf(objects).currencyExponent, 2);
    objects.push_back(MakeTlv(0x5F2A, HexToBytes("0392")));  // JPY has no minor unit
    EXPECT_EQ(ContextOf(objects).currencyExponent, 0);
    objects.push_back(MakeTlv(0x5F36, HexToBytes("03")));  // the exponent given wins
    // The currency code 0392 is still in the list here, so this shows precedence and not just a
    // second source.
    EXPECT_EQ(ContextOf(objects).currencyExponent, 3);
}

}  // namespace
}  // namespace keymint
