// SPDX-License-Identifier: Apache-2.0
// The card's and the PIN's verification values (CVV, PVV, IBM 3624, CVC3):
// known answers with their source, every method's steps against a
// computation of its own on OpenSSL's DES, the IBM 3624 round trip, and
// the faults.

#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/Cvc3.h"
#include "payment/Cvv.h"
#include "payment/PinVerification.h"
#include "tests/cipher/DesOracle.h"

namespace keymint {
namespace {

using testing::OpenSslDes;

// Feeds fixed keys, PANs and PINs to the card value functions and compares the CardValueResult
// they fill with answers worked out here. Des wraps OpenSSL for one block, Tdes and RetailMac
// build on it, and DigitsFirst turns a cipher block into decimal digits. Step looks up a named
// intermediate in a result, so a wrong value can be traced to the step where it first differs.
// Keys and cipher blocks travel as raw byte strings while PANs, PINs and results are digit text,
// with Bytes and Hex converting between the two. The fault table runs one call per row on a
// prefilled result to show that a refusal writes nothing into the value.
const char kKey[] = "0123456789ABCDEFFEDCBA9876543210";

std::string Bytes(const std::string& hex) { return HexToBytes(hex); }
// Strips the spaces BytesToHex puts between bytes. DigitsFirst depends on this, since it treats
// whatever is not a digit as a letter and would turn a space into a stray character.
std::string Hex(const std::string& bytes) {
    std::string hex = BytesToHex(bytes);
    std::erase(hex, ' ');
    return hex;
}

// The oracle: single DES from OpenSSL, two-key Triple-DES made of it.
std::string Des(const std::string& key8, const std::string& block, bool encrypt = true) {
    // ECB keeps the call to a plain block operation, so the callers here do their own chaining and
    // XOR.
    return OpenSslDes(ECBMode, key8, "", block, encrypt);
}
std::string Tdes(const std::string& key, const std::string& block) {
    // Encrypts with the left half, decrypts with the right and encrypts with the left again. The
    // key must be 16 bytes, because the right half is simply the rest after byte 8. With equal
    // halves the first two operations cancel and single DES remains.
    const std::string a = key.substr(0, 8);
    return Des(a, Des(key.substr(8), Des(a, block), false));
}
// Takes a by value and changes that copy. The length of a rules, so b must be at least as long.
std::string XorOf(std::string a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
    return a;
}
// Hex digits 0-9 in order, then A-F as 0-5.
std::string DigitsFirst(const std::string& hex) {
    // Two passes keep the order within each group: "1A2F" gives 1 and 2 first, then A as 0 and F
    // as 5, so "1205". The length does not change, which means an 8-byte block yields exactly 16
    // digits.
    std::string out;
    for (char c : hex)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    // The subtraction of 'A' needs upper-case hex, as Hex delivers it; a lower-case letter would
    // land outside the digits.
    for (char c : hex)
        if (!std::isdigit(static_cast<unsigned char>(c))) out += static_cast<char>(c - 'A' + '0');
    return out;
}
// The retail MAC, padding 2, of the oracle's DES.
std::string RetailMac(const std::string& key, std::string data) {
    // The 80 byte is added even when the data already fills its last block, so an 8-byte message
    // grows to 16 bytes. The one-byte track 42 becomes 42 80 00 00 00 00 00 00.
    data += '\x80';
    while (data.size() % 8 != 0) data += '\0';
    // The chain starts from zeros and runs through single DES under the left half. The padding
    // above ensures that substr yields full blocks for XorOf.
    std::string chain(8, '\0');
    for (std::size_t i = 0; i < data.size(); i += 8)
        chain = Des(key.substr(0, 8), XorOf(chain, data.substr(i, 8)));
    // The right half enters only here, after the last block. For a one-block message the whole MAC
    // therefore equals Tdes of the padded block.
    return Des(key.substr(0, 8), Des(key.substr(8), chain, false));
}

// Returns a reference into the result, so the result has to outlive its use. Raw bytes win over
// text, and a label that is not found gives a placeholder that makes the comparison fail instead
// of throwing.
const std::string& Step(const CardValueResult& result, const std::string& label) {
    for (const CardValueStep& step : result.steps)
        if (step.label == label) return step.bytes.empty() ? step.text : step.bytes;
    static const std::string kNone = "(no step " + label + ")";
    return kNone;
}

// Known answers of issue 43 (the CVV, PVV and IBM 3624 examples there), each
// also recomputed by the oracle below.
TEST(CardValues, KnownAnswers) {
    CardValueResult cvv;
    ASSERT_EQ(ComputeCvv(Bytes(kKey), {"1234567890123456", "9912", "220"}, KcvMethod::Zeros, cvv),
              CardValueFault::None);
    EXPECT_EQ(cvv.value, "170");

    CardValueResult pvv;
    ASSERT_EQ(ComputePvv(Bytes(kKey), {"1122334455667788", "3"}, "4524", KcvMethod::Zeros, pvv),
              CardValueFault::None);
    EXPECT_EQ(pvv.value, "4021");

    // The second string is the decimalisation table, indexed by hex digit: 0 becomes 1, 9 becomes
    // 0, A becomes 1 and F becomes 6.
    Ibm3624Input ibm{"1122334455667788", "1234567890123456"};
    CardValueResult offset;
    ASSERT_EQ(Ibm3624Offset(Bytes(kKey), ibm, "4524", KcvMethod::Zeros, offset),
              CardValueFault::None);
    // An offset of zeros means the PIN equals the digits derived from the PAN, so the reverse call
    // below must return 4524 from the same input.
    EXPECT_EQ(offset.value, "0000");
    CardValueResult pin;
    ASSERT_EQ(Ibm3624Pin(Bytes(kKey), ibm, "0000", KcvMethod::Zeros, pin), CardValueFault::None);
    EXPECT_EQ(pin.value, "4524");
    // The check value covers both key halves together, as two-key Triple-DES.
    EXPECT_EQ(Step(cvv, "CVK KCV"), Bytes("08D7B4"));
}

TEST(CardValues, CvvStepsAgainstTheOracle) {
    struct Case {
        const char* key;
        CvvInput input;
    };
    // PAN lengths run from 12 to 19 digits and value lengths from 3 to 16. Two of the keys have
    // equal halves, where Triple-DES falls back to single DES.
    const Case cases[] = {
        {kKey, {"1234567890123456", "9912", "220"}},
        {kKey, {"4123456789012345", "8701", "101"}},
        {"0123456789ABCDEF0123456789ABCDEF", {"4999988887777000", "1231", "000", 3}},
        {"89B07B35A1B3F47E89B07B35A1B3F47E", {"5123456789012345678", "2512", "999", 16}},
        {"FEDCBA98765432100123456789ABCDEF", {"412345678901", "0128", "201", 5}},
    };
    for (const Case& c : cases) {
        const std::string key = Bytes(c.key);
        std::string data = c.input.pan + c.input.expiry + c.input.serviceCode;
        // Fills up to two blocks of 16 digits. A 16-digit PAN gives 16 + 4 + 3 = 23 digits and 9
        // zeros; the 19-digit PAN gives 26 digits and 6 zeros, so nothing is cut off.
        data.resize(32, '0');
        // The first block is encrypted under the left key half alone, then XORed with the still
        // plain second block. Only this sum goes through Triple-DES.
        const std::string x =
            XorOf(Des(key.substr(0, 8), Bytes(data.substr(0, 16))), Bytes(data.substr(16)));
        const std::string digits = DigitsFirst(Hex(Tdes(key, x)));
        CardValueResult result;
        ASSERT_EQ(ComputeCvv(key, c.input, KcvMethod::Zeros, result), CardValueFault::None)
            << c.input.pan;
        EXPECT_EQ(Step(result, "xor"), x) << c.input.pan;
        EXPECT_EQ(Step(result, "decimalised"), digits) << c.input.pan;
        // The row asking for 16 digits compares the entire decimalised block, not just its start.
        EXPECT_EQ(result.value, digits.substr(0, c.input.digits)) << c.input.pan;
    }
}

TEST(CardValues, PinValuesAgainstTheOracle) {
    struct Case {
        const char* key;
        const char* pan;
        const char* pvki;
        const char* pin;
        // Holds the PAN a second time. The hand computation slices pan while the tested functions
        // read this copy, so both must be the same in a row.
        Ibm3624Input ibm;
    };
    const Case cases[] = {
        {kKey, "1122334455667788", "3", "4524", {"1122334455667788", "1234567890123456"}},
        {kKey, "4000001234567899", "1", "0000", {"4000001234567899"}},
        {"0123456789ABCDEF0123456789ABCDEF",
         "5432109876543210987",
         "6",
         "9999",
         {"5432109876543210987", "9876543210123456", 3, 12, 'a'}},
        {"FEDCBA98765432100123456789ABCDEF",
         "123456789012",
         "0",
         "1357",
         {"123456789012", "0123456789012345", 11, 1, '0'}},
    };
    for (const Case& c : cases) {
        const std::string key = Bytes(c.key);
        const std::string pan = c.pan;
        // Takes the 11 PAN digits before the last one, then the PVKI and the PIN. For
        // 1122334455667788 with PVKI 3 and PIN 4524 that is 33445566778, 3 and 4524, or 16 digits
        // for one block. A PAN under 12 digits would make the start position wrap around.
        const std::string tsp = pan.substr(pan.size() - 12, 11) + c.pvki + c.pin;
        CardValueResult pvv;
        ASSERT_EQ(ComputePvv(key, {pan, c.pvki}, c.pin, KcvMethod::Zeros, pvv),
                  CardValueFault::None)
            << pan;
        EXPECT_EQ(pvv.value, DigitsFirst(Hex(Tdes(key, Bytes(tsp)))).substr(0, 4)) << pan;
        EXPECT_EQ(Step(pvv, "TSP"), tsp.substr(0, 12) + "****") << "the PIN stays hidden";

        // The validation data and its decimalisation, by hand.
        const Ibm3624Input& ibm = c.ibm;
        // A panLength of 0 means as many digits as there are from the offset on, up to 16. With an
        // offset of 4 in a 12-digit PAN that is 8 digits.
        const std::size_t length =
            ibm.panLength ? ibm.panLength : std::min<std::size_t>(16, pan.size() - ibm.panOffset);
        std::string data = pan.substr(ibm.panOffset, length);
        // The pad is compared in upper case, so the row with 'a' expects 'A' in the validation
        // data.
        data.resize(16, static_cast<char>(std::toupper(ibm.pad)));
        std::string natural;
        // Each hex digit of the encrypted block selects one table entry, A to F being entries 10
        // to 15. The 16 resulting digits are more than the longest PIN tried below needs.
        for (char h : Hex(Tdes(key, Bytes(data))))
            natural +=
                ibm.table[std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'A' + 10];
        // Every row is also run with a 12-digit PIN; one digit more is refused in the fault table.
        for (const std::string& pin : {std::string(c.pin), std::string("123456789012")}) {
            std::string expected;
            // Subtracts digit by digit modulo 10, without a borrow. Adding 10 keeps the remainder
            // from going negative: PIN digit 2 and natural digit 7 give (2 - 7 + 10) % 10 = 5.
            for (std::size_t i = 0; i < pin.size(); ++i)
                expected += static_cast<char>('0' + (pin[i] - natural[i] + 10) % 10);
            CardValueResult offset;
            ASSERT_EQ(Ibm3624Offset(key, ibm, pin, KcvMethod::Zeros, offset), CardValueFault::None)
                << pan;
            EXPECT_EQ(Step(offset, "validation data"), data) << pan;
            EXPECT_EQ(offset.value, expected) << pan;
            CardValueResult back;
            // Feeds the offset back in. Adding the natural digits undoes the subtraction, as in (5
            // + 7) % 10 = 2, so the PIN must come out again at both lengths.
            ASSERT_EQ(Ibm3624Pin(key, ibm, expected, KcvMethod::Zeros, back), CardValueFault::None);
            EXPECT_EQ(back.value, pin) << pan;
        }
    }
}

TEST(CardValues, Cvc3AgainstTheOracle) {
    struct Case {
        const char* key;
        const char* track;
        const char* atc;
        const char* un;
    };
    const Case cases[] = {
        {kKey, "5413330089600010D25122010000000000000F", "0001", "00000899"},
        {"2315208C9110AD402315208C9110AD40", "42", "FFFF", "12345678"},
        {"0123456789ABCDEF0123456789ABCDEF", "B5413330089600010^CARDHOLDER/TEST^2512201", "01A3",
         "00000000"},
    };
    for (const Case& c : cases) {
        const std::string key = Bytes(c.key);
        // A caret marks the one track given as text; the other rows are hex and are converted to
        // bytes first.
        const bool hex = std::string(c.track).find('^') == std::string::npos;
        const std::string track = hex ? Bytes(c.track) : std::string(c.track);
        // Keeps the last two of the MAC's eight bytes.
        const std::string iv = RetailMac(key, track).substr(6);
        // 2 + 4 + 2 bytes make exactly one block. The UN comes before the ATC here, although the
        // input takes the ATC first.
        const std::string y = Tdes(key, iv + Bytes(c.un) + Bytes(c.atc));
        // Reads the last two bytes as a big-endian number. The casts stop a signed char of 80 or
        // above from spreading its sign over the upper bits.
        const unsigned number =
            (static_cast<unsigned char>(y[6]) << 8) | static_cast<unsigned char>(y[7]);
        std::string expected = std::to_string(number);
        // The number is at most 65535, so the count of leading zeros cannot go below none. A 42
        // becomes 00042.
        expected.insert(0, 5 - expected.size(), '0');
        CardValueResult result;
        ASSERT_EQ(ComputeCvc3(key, {track, Bytes(c.atc), Bytes(c.un)}, KcvMethod::Zeros, result),
                  CardValueFault::None);
        EXPECT_EQ(Step(result, "IVCVC3"), iv) << c.track;
        EXPECT_EQ(result.value, expected) << c.track;
    }
}

TEST(CardValues, FaultsAreNamedAndLeaveTheResult) {
    const std::string key = Bytes(kKey);
    const Ibm3624Input ibm{"1122334455667788"};
    // Changes a copy of the valid input, so a row breaks one property and leaves the base intact
    // for the others.
    const auto ibmWith = [&](auto change) {
        Ibm3624Input input = ibm;
        change(input);
        return input;
    };
    struct Case {
        const char* what;
        std::function<CardValueFault(CardValueResult&)> run;
        CardValueFault fault;
    };
    const Case cases[] = {
        {"a 24-byte key",
         [&](auto& r) {
             // Repeating the first half makes a well-formed 24-byte key, which is still refused
             // because the CVV works with two halves.
             return ComputeCvv(key + key.substr(0, 8), {"1234567890123456", "9912", "220"},
                               KcvMethod::Zeros, r);
         },
         CardValueFault::KeyLength},
        {"a PAN with a letter",
         [&](auto& r) {
             return ComputeCvv(key, {"12345678901234A6", "9912", "220"}, KcvMethod::Zeros, r);
         },
         CardValueFault::PanDigits},
        {"a PAN of 11 digits",
         [&](auto& r) {
             // One digit short of the 12 that the PVV's data block reaches back for.
             return ComputePvv(key, {"12345678901", "1"}, "1234", KcvMethod::Zeros, r);
         },
         CardValueFault::PanDigits},
        {"a PAN of 20 digits",
         [&](auto& r) {
             return Ibm3624Offset(key, ibmWith([](auto& i) { i.pan = "12345678901234567890"; }),
                                  "1234", KcvMethod::Zeros, r);
         },
         CardValueFault::PanDigits},
        {"an expiry of 3 digits",
         [&](auto& r) {
             return ComputeCvv(key, {"1234567890123456", "912", "220"}, KcvMethod::Zeros, r);
         },
         CardValueFault::ExpiryDigits},
        {"a service code of 4 digits",
         [&](auto& r) {
             return ComputeCvv(key, {"1234567890123456", "9912", "2201"}, KcvMethod::Zeros, r);
         },
         CardValueFault::ServiceCode},
        {"a CVV of 17 digits",
         [&](auto& r) {
             // One more than the 16 digits a decimalised block can supply.
             return ComputeCvv(key, {"1234567890123456", "9912", "220", 17}, KcvMethod::Zeros, r);
         },
         CardValueFault::ValueDigits},
        {"a PVKI of two digits",
         [&](auto& r) {
             return ComputePvv(key, {"1122334455667788", "12"}, "4524", KcvMethod::Zeros, r);
         },
         CardValueFault::Pvki},
        {"a PIN of 5 digits for a PVV",
         [&](auto& r) {
             return ComputePvv(key, {"1122334455667788", "3"}, "45245", KcvMethod::Zeros, r);
         },
         CardValueFault::PvvPin},
        {"a PIN of 13 digits",
         [&](auto& r) { return Ibm3624Offset(key, ibm, "1234567890123", KcvMethod::Zeros, r); },
         CardValueFault::Ibm3624Pin},
        {"an offset of 3 digits",
         [&](auto& r) { return Ibm3624Pin(key, ibm, "123", KcvMethod::Zeros, r); },
         CardValueFault::Ibm3624Pin},
        {"a table of 15 digits",
         [&](auto& r) {
             return Ibm3624Offset(key, ibmWith([](auto& i) { i.table = "012345678901234"; }),
                                  "1234", KcvMethod::Zeros, r);
         },
         CardValueFault::Table},
        {"a table with a letter",
         [&](auto& r) {
             return Ibm3624Pin(key, ibmWith([](auto& i) { i.table = "01234567890123A5"; }), "1234",
                               KcvMethod::Zeros, r);
         },
         CardValueFault::Table},
        {"offset plus length past the PAN",
         [&](auto& r) {
             return Ibm3624Offset(key, ibmWith([](auto& i) {
                                      // 4 + 13 = 17 goes one past the 16-digit PAN.
                                      i.panOffset = 4;
                                      i.panLength = 13;
                                  }),
                                  "1234", KcvMethod::Zeros, r);
         },
         CardValueFault::PanRange},
        {"an offset at the PAN's end",
         [&](auto& r) {
             // The offset equals the PAN's length, so no digit would be left to take.
             return Ibm3624Offset(key, ibmWith([](auto& i) { i.panOffset = 16; }), "1234",
                                  KcvMethod::Zeros, r);
         },
         CardValueFault::PanRange},
        {"a pad that is no hex digit",
         [&](auto& r) {
             return Ibm3624Offset(key, ibmWith([](auto& i) { i.pad = 'G'; }), "1234",
                                  KcvMethod::Zeros, r);
         },
         CardValueFault::Pad},
        {"no track data",
         [&](auto& r) {
             return ComputeCvc3(key, {"", Bytes("0001"), Bytes("00000899")}, KcvMethod::Zeros, r);
         },
         CardValueFault::TrackEmpty},
        {"an ATC of 3 bytes",
         [&](auto& r) {
             return ComputeCvc3(key, {"x", Bytes("000001"), Bytes("00000899")}, KcvMethod::Zeros,
                                r);
         },
         CardValueFault::AtcLength},
        {"a UN of 2 bytes",
         [&](auto& r) {
             return ComputeCvc3(key, {"x", Bytes("0001"), Bytes("0899")}, KcvMethod::Zeros, r);
         },
         CardValueFault::UnLength},
    };
    for (const Case& c : cases) {
        CardValueResult result;
        // A marker value shows whether a refused call wrote to the result.
        result.value = "untouched";
        EXPECT_EQ(c.run(result), c.fault) << c.what;
        EXPECT_EQ(result.value, "untouched") << c.what;
        // The conversion to std::string makes this a comparison of contents, so a fault without a
        // message is caught.
        EXPECT_NE(std::string(CardValueFaultText(c.fault)), "") << c.what;
    }
}

TEST(CardValues, MismatchLineNeverQuotesAPin) {
    // A card value may appear in the message, while the PIN case below must give neither the
    // expected nor the computed digits.
    EXPECT_EQ(CardValueMismatchText(CardValueKind::Cvv2, "171", "170"),
              "the CVV2 does not verify: expected 171, computed 170");
    EXPECT_EQ(CardValueMismatchText(CardValueKind::Ibm3624Pin, "4524", "4525"),
              "the PIN does not verify");
    // Only the form is checked here: the length must match the second argument and the characters
    // must be digits.
    EXPECT_EQ(CheckVerifyValue("170", 3), CardValueFault::None);
    EXPECT_EQ(CheckVerifyValue("17", 3), CardValueFault::VerifyDigits);
    EXPECT_EQ(CheckVerifyValue("17A", 3), CardValueFault::VerifyDigits);
}

}  // namespace
}  // namespace keymint
