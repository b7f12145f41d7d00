// SPDX-License-Identifier: Apache-2.0
// The card's keys, application cryptograms and ARPCs against published
// known answers, each row naming its source, and the search for the recipe
// that made a cryptogram, round trip for every version.

#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/DesBlock.h"
#include "payment/emv/Cryptogram.h"
#include "payment/emv/CryptogramRecipes.h"
#include "payment/emv/CryptogramSearch.h"
#include "payment/emv/EmvKeys.h"

namespace keymint {
namespace {

std::string Hex(const std::string& bytes) {
    std::string hex = BytesToHex(bytes);
    std::erase(hex, ' ');
    return hex;
}
std::string Bytes(const std::string& hex) { return HexToBytes(hex); }

const char kTestImk[] = "0123456789ABCDEFFEDCBA9876543210";
const char kEmvcoImk[] = "9E15204313F7318ACB79B90BD986AD29";

// The card data of the Visa CVN 18 example of issue 31: 9F02 000000004000,
// 9F03 000000000000, 9F1A 0124, 95 8000048000, 5F2A 0124, 9A 191105, 9C 01,
// 9F37 52BF4585, 82 1800, 9F36 001C, 9F10 06011203A0B800.
const char kVisaShared[] =
    "000000004000000000000000012480000480000124191105015"
    "2BF45851800001C";

CardData VisaCard() {
    return {Bytes(kVisaShared), Bytes("001C"), Bytes("52BF4585"), Bytes("06011203A0B800")};
}

CryptogramInput VisaInput() {
    CryptogramInput input;
    input.masterKey = Bytes(kTestImk);
    input.pan = "1234567890123456";
    input.session.atc = Bytes("001C");
    input.session.un = Bytes("52BF4585");
    input.fromObjects = true;
    input.card = VisaCard();
    return input;
}

std::string CardKey(UdkOption option, const std::string& imk, const std::string& pan,
                    const std::string& psn) {
    std::string key;
    EXPECT_EQ(DeriveCardKey(option, Bytes(imk), pan, psn, key), EmvKeyFault::None) << pan;
    return Hex(key);
}

TEST(EmvKeys, CardMasterKeyKnownAnswers) {
    struct Case {
        const char* source;
        UdkOption option;
        const char* imk;
        const char* pan;
        const char* psn;
        const char* key;
    };
    // clang-format off
    const Case cases[] = {
        {"EMVCo worked example, option A (issue 31)", UdkOption::A, kEmvcoImk, "5413339000006165", "00", "08DF34253220A720EFF2C1343852E63D"},
        {"option B of a 16-digit PAN is option A, PSN and all (Book 2 A1.4.2)", UdkOption::B, kEmvcoImk, "5413339000006165", "00", "08DF34253220A720EFF2C1343852E63D"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(CardKey(c.option, c.imk, c.pan, c.psn), c.key) << c.source;
}

// Option B's decimalisation done by hand (SHA-1 by Python's hashlib over
// PAN || PSN with a 0 nibble on the left for an odd count, then the decimal
// digits of the hash, then its letters A..F as 0..5, per Book 2 A1.4.2); the
// 16 digits are then option A's PAN || PSN.
TEST(EmvKeys, OptionBDecimalisation) {
    struct Case {
        const char* pan;
        const char* psn;
        const char* digits;  // the 16 digits of the hash
    };
    // clang-format off
    const Case cases[] = {
        {"5413339000006165123", "01", "2679075423907146"},  // SHA-1 FDAB2A67..: 21 digits, padded
        {"12345678901234567", "00", "2527054451183300"},    // SHA-1 BCDC2AB5..
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string digits = c.digits;
        EXPECT_EQ(CardKey(UdkOption::B, kTestImk, c.pan, c.psn),
                  CardKey(UdkOption::A, kTestImk, digits.substr(0, 14), digits.substr(14)))
            << c.pan;
        EXPECT_NE(CardKey(UdkOption::B, kTestImk, c.pan, c.psn),
                  CardKey(UdkOption::A, kTestImk, c.pan, c.psn))
            << c.pan;
    }
}

TEST(EmvKeys, CardMasterKeyHasOddParityAndTakesRightmostDigits) {
    const std::string key = Bytes(CardKey(UdkOption::A, kTestImk, "9901234567890123", "45"));
    for (const char c : key) EXPECT_EQ(__builtin_popcount(static_cast<unsigned char>(c)) % 2, 1);
    // The rightmost 16 digits of PAN || PSN: the first digits of a long PAN drop.
    EXPECT_EQ(CardKey(UdkOption::A, kTestImk, "1234567890123456789", "01"),
              CardKey(UdkOption::A, kTestImk, "4567890123456789", "01"));
    // Fewer than 16 digits: zeros on the left.
    EXPECT_EQ(CardKey(UdkOption::A, kTestImk, "123456789012", "01"),
              CardKey(UdkOption::A, kTestImk, "9900123456789012", "01"));
}

TEST(EmvKeys, Faults) {
    struct Case {
        const char* imk;
        const char* pan;
        const char* psn;
        EmvKeyFault fault;
    };
    // clang-format off
    const Case cases[] = {
        {"0123456789ABCDEF", "5413339000006165", "00", EmvKeyFault::KeyLength},
        {kTestImk, "54133390000", "00", EmvKeyFault::PanDigits},
        {kTestImk, "54133390000061651234", "00", EmvKeyFault::PanDigits},
        {kTestImk, "541333900000616A", "00", EmvKeyFault::PanDigits},
        {kTestImk, "5413339000006165", "1", EmvKeyFault::PsnDigits},
        {kTestImk, "5413339000006165", "0A", EmvKeyFault::PsnDigits},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string key = "untouched";
        EXPECT_EQ(DeriveCardKey(UdkOption::A, Bytes(c.imk), c.pan, c.psn, key), c.fault) << c.pan;
        EXPECT_EQ(key, "untouched");
    }
}

TEST(EmvKeys, SessionKeyKnownAnswers) {
    const std::string emvcoCardKey = Bytes("08DF34253220A720EFF2C1343852E63D");
    SessionInput input;
    input.atc = Bytes("3456");
    std::string key;
    // EMVCo worked example (issue 31): printed without odd parity; compared
    // by check value, and as shown (as derived).
    ASSERT_EQ(DeriveSessionKey(SessionMethod::Common, emvcoCardKey, input, key), EmvKeyFault::None);
    EXPECT_EQ(EmvKeyCheckValue(key), EmvKeyCheckValue(Bytes("182025BA4FAB32F5A63A1BA5E6845D4E")));
    EXPECT_EQ(Hex(key), "182025BA4FAB32F5A63A1BA5E6845D4E");
    // none is the card key itself.
    ASSERT_EQ(DeriveSessionKey(SessionMethod::None, emvcoCardKey, input, key), EmvKeyFault::None);
    EXPECT_EQ(key, emvcoCardKey);
    // Mastercard's R puts the UN in the last 4 bytes: with a zero UN it is
    // the common R.
    std::string common;
    DeriveSessionKey(SessionMethod::Common, emvcoCardKey, input, common);
    input.un = std::string(4, '\0');
    ASSERT_EQ(DeriveSessionKey(SessionMethod::Mastercard, emvcoCardKey, input, key),
              EmvKeyFault::None);
    EXPECT_EQ(key, common);
    input.un = Bytes("52BF4585");
    DeriveSessionKey(SessionMethod::Mastercard, emvcoCardKey, input, key);
    EXPECT_NE(key, common);
}

// The tree has no published answer at hand; these catch a tree that
// ignores its shape, IV or ATC, or walks one level short.
TEST(EmvKeys, Emv2000Tree) {
    const std::string cardKey = Bytes("08DF34253220A720EFF2C1343852E63D");
    auto tree = [&](unsigned branch, unsigned height, const std::string& iv,
                    const std::string& atc) {
        SessionInput input;
        input.atc = Bytes(atc);
        input.tree = {branch, height, Bytes(iv)};
        std::string key;
        EXPECT_EQ(DeriveSessionKey(SessionMethod::Emv2000, cardKey, input, key), EmvKeyFault::None);
        return Hex(key);
    };
    const std::string zeros(32, '0');
    const std::string b4 = tree(4, 8, zeros, "3456");
    EXPECT_NE(b4, tree(2, 16, zeros, "3456"));
    EXPECT_NE(b4, tree(4, 9, zeros, "3456"));
    EXPECT_NE(b4, tree(4, 8, "01" + zeros.substr(2), "3456"));
    EXPECT_NE(b4, tree(4, 8, zeros, "3457"));
    EXPECT_NE(b4, tree(4, 8, zeros, "7456"));  // the top digit picks the first branch
    EXPECT_NE(b4, Hex(cardKey));

    struct Case {
        unsigned branch;
        unsigned height;
        std::size_t ivBytes;
        EmvKeyFault fault;
    };
    // clang-format off
    const Case faults[] = {
        {3, 11, 16, EmvKeyFault::TreeBranch},
        {4, 7, 16, EmvKeyFault::TreeHeight},    // 4^7 < 2^16: not every ATC
        {2, 15, 16, EmvKeyFault::TreeHeight},
        {2, 33, 16, EmvKeyFault::TreeHeight},
        {4, 8, 8, EmvKeyFault::TreeIv},
    };
    // clang-format on
    for (const Case& c : faults) {
        SessionInput input;
        input.atc = Bytes("3456");
        input.tree = {c.branch, c.height, std::string(c.ivBytes, '\0')};
        std::string key;
        EXPECT_EQ(DeriveSessionKey(SessionMethod::Emv2000, cardKey, input, key), c.fault)
            << c.branch << " " << c.height;
    }
}

// Padding at a block boundary (issue 31): the card key from IMK 0123..3210,
// PAN 9901234567890123, PSN 45 by option A; the common method over R
// 1234567890123456; data of two whole blocks. Method 2 adds a whole block.
TEST(Cryptogram, AlignedData) {
    std::string cardKey;
    DeriveCardKey(UdkOption::A, Bytes(kTestImk), "9901234567890123", "45", cardKey);
    std::string sessionKey;
    ASSERT_EQ(CommonSessionKey(cardKey, Bytes("1234567890123456"), sessionKey), EmvKeyFault::None);
    const std::string data = Bytes("0123456789ABCDEF0123456789ABCDEF");
    struct Case {
        TMacPadding padding;
        const char* cryptogram;
        std::size_t paddedBytes;
    };
    const Case cases[] = {{BitPadding, "4B46013359B7A58B", 24},
                          {ZeroPadding, "922F3E83125EB46B", 16}};
    for (const Case& c : cases) {
        std::string cryptogram;
        ASSERT_EQ(ApplicationCryptogram(sessionKey, data, c.padding, cryptogram),
                  CryptogramFault::None);
        EXPECT_EQ(Hex(cryptogram), c.cryptogram) << c.padding;
        EXPECT_EQ(MacPadded(c.padding, data).size(), c.paddedBytes) << c.padding;
    }
    EXPECT_EQ(Hex(MacPadded(BitPadding, Bytes("01"))), "0180000000000000");
    EXPECT_EQ(Hex(MacPadded(ZeroPadding, "")), "0000000000000000");
}

// Issue 31's Visa CVN 18 example: ARQC 7A788EA6B8A3E733, ARPC 9AF514C1 by
// method 2 with CSU 00000000; the same from the objects and from the data
// they make.
TEST(Cryptogram, VisaCvn18) {
    for (const char* version : {"visa-18", "visa-22"}) {
        CryptogramRecipe recipe;
        ASSERT_TRUE(FindCryptogramVersion(version, recipe));
        for (const bool fromObjects : {true, false}) {
            CryptogramInput input = VisaInput();
            input.fromObjects = fromObjects;
            input.data = Bytes(std::string(kVisaShared) + "06011203A0B800");
            CryptogramSteps steps;
            std::string problem;
            ASSERT_TRUE(RunRecipe(recipe, input, KcvMethod::Zeros, steps, problem)) << problem;
            EXPECT_EQ(Hex(steps.cryptogram), "7A788EA6B8A3E733") << version;
            EXPECT_EQ(steps.padded.size(), 48U);  // 40 bytes and a whole block
            EXPECT_EQ(Hex(steps.diversifier), "001C000000000000");
            std::string arpc;
            ASSERT_TRUE(RunArpc(recipe, steps, {steps.cryptogram, "", Bytes("00000000"), ""}, arpc,
                                problem));
            EXPECT_EQ(Hex(arpc), "9AF514C1");
        }
    }
}

// Each version's data part of 9F10, and the key its ARPC is under: method 1
// deciphers, under that key, to ARQC xor ARC.
TEST(Cryptogram, VersionsTakeTheirDataAndArpcKey) {
    struct Case {
        const char* version;
        const char* tail;  // what follows 9F36 in the data
        bool arpcUnderCardKey;
    };
    const std::string iad = "0110A0000322000011112222333344445555";  // 18 bytes
    // clang-format off
    const Case cases[] = {
        {"visa-10", "00032200", true},
        {"visa-18", "0110A0000322000011112222333344445555", false},
        {"mc-16", "A00003220000", true},
        {"mc-17", "A000032200002222333344445555", true},
        {"mc-20", "A00003220000", false},
        {"mc-21", "A000032200002222333344445555", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        CryptogramRecipe recipe;
        ASSERT_TRUE(FindCryptogramVersion(c.version, recipe));
        CryptogramInput input = VisaInput();
        input.card.iad = Bytes(iad);
        CryptogramSteps steps;
        std::string problem;
        ASSERT_TRUE(RunRecipe(recipe, input, KcvMethod::Zeros, steps, problem)) << problem;
        EXPECT_EQ(Hex(steps.data), std::string(kVisaShared) + c.tail) << c.version;
        if (recipe.arpcMethod != 1) continue;
        std::string arpc;
        ASSERT_TRUE(
            RunArpc(recipe, steps, {steps.cryptogram, Bytes("3030"), "", ""}, arpc, problem));
        TripleDesBlock(c.arpcUnderCardKey ? steps.cardKey : steps.sessionKey)
            .Decipher(reinterpret_cast<std::uint8_t*>(arpc.data()));
        EXPECT_EQ(arpc, ArpcMethod1Block(steps.cryptogram, Bytes("3030"))) << c.version;
    }
}

TEST(Cryptogram, Faults) {
    CryptogramRecipe recipe;
    FindCryptogramVersion("mc-17", recipe);
    CryptogramInput input = VisaInput();  // a 9F10 of 7 bytes
    CryptogramSteps steps;
    std::string problem;
    EXPECT_FALSE(RunRecipe(recipe, input, KcvMethod::Zeros, steps, problem));
    EXPECT_EQ(problem,
              "9F10 has 7 bytes, the CVR (6 bytes of 9F10 from its 3rd) and the counters (8 from "
              "its 11th) takes 18");
    const std::string key(16, '\x11'), arqc(8, '\0');
    std::string arpc = "untouched";
    EXPECT_EQ(ArpcMethod1(key, arqc, "\x30", arpc), CryptogramFault::ArcLength);
    EXPECT_EQ(ArpcMethod1(key, arqc.substr(1), "00", arpc), CryptogramFault::CryptogramLength);
    EXPECT_EQ(ArpcMethod2(key, arqc, "000", "", arpc), CryptogramFault::CsuLength);
    EXPECT_EQ(ArpcMethod2(key, arqc, "0000", std::string(9, '\0'), arpc),
              CryptogramFault::ProprietaryLength);
    EXPECT_EQ(arpc, "untouched");
}

// The search names back, for each version and for a custom recipe, the
// recipe that made a cryptogram; and nothing for a cryptogram made by none.
TEST(CryptogramSearch, RoundTrips) {
    struct Case {
        const char* made;  // a version, or empty for the custom recipe below
        const char* named;
    };
    const std::string cvr = "the CVR (6 bytes of 9F10 from its 3rd)";
    // clang-format off
    const Case cases[] = {
        {"visa-10", "visa-10 (option A, PSN 01, no session key (the card key), padding 1, the CVR (4 bytes of 9F10 from its 4th))"},
        {"visa-18", "visa-18 and visa-22 (option B, PSN 01, common session key, padding 2, the whole 9F10)"},
        {"visa-22", "visa-18 and visa-22 (option B, PSN 01, common session key, padding 2, the whole 9F10)"},
        {"mc-16", "mc-16 (option A, PSN 01, Mastercard session key, padding 2, the CVR (6 bytes of 9F10 from its 3rd))"},
        {"mc-17", "mc-17 (option A, PSN 01, Mastercard session key, padding 2, the CVR (6 bytes of 9F10 from its 3rd) and the counters (8 from its 11th))"},
        {"mc-20", "mc-20 (option A, PSN 01, common session key, padding 2, the CVR (6 bytes of 9F10 from its 3rd))"},
        {"mc-21", "mc-21 (option A, PSN 01, common session key, padding 2, the CVR (6 bytes of 9F10 from its 3rd) and the counters (8 from its 11th))"},
        {"", "custom (option B, PSN 00, EMV2000 tree session key (branch 4, height 8), padding 1, the whole 9F10)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        CryptogramInput input = VisaInput();
        input.pan = "5413339000006165123";  // 19 digits: option B differs
        input.psn = "01";
        input.card.iad = Bytes("0110A0000322000011112222333344445555");
        CryptogramRecipe recipe;
        CryptogramInput made = input;
        if (*c.made) {
            ASSERT_TRUE(FindCryptogramVersion(c.made, recipe));
        } else {
            recipe = {UdkOption::B, SessionMethod::Emv2000, DataRule::WholeIad, ZeroPadding};
            made.psn = "00";
        }
        CryptogramSteps steps;
        std::string problem;
        ASSERT_TRUE(RunRecipe(recipe, made, KcvMethod::Zeros, steps, problem)) << problem;
        RecipeSearch search;
        ASSERT_TRUE(SearchRecipes(input, steps.cryptogram, KcvMethod::Zeros, search, problem));
        ASSERT_EQ(search.matches.size(), 1U) << c.made;
        EXPECT_EQ(MatchText(search.matches[0]), c.named);
        EXPECT_EQ(search.matches[0].sessionKeyKcv, steps.sessionKeyKcv);
        // 2 options x 2 PSNs x 5 session keys x 4 parts of 9F10 x 2 paddings
        EXPECT_EQ(search.tried, 160U);
    }
}

TEST(CryptogramSearch, NamesEveryVersionOfDataAsGiven) {
    CryptogramInput input = VisaInput();
    input.fromObjects = false;
    input.data = Bytes(std::string(kVisaShared) + "06011203A0B800");
    RecipeSearch search;
    std::string problem;
    ASSERT_TRUE(SearchRecipes(input, Bytes("7A788EA6B8A3E733"), KcvMethod::Zeros, search, problem));
    ASSERT_EQ(search.matches.size(), 1U);
    EXPECT_EQ(MatchText(search.matches[0]),
              "visa-18, visa-22, mc-20 and mc-21 (option A = B for this PAN, PSN 00, common "
              "session key, padding 2, the data as given)");
    EXPECT_EQ(search.tried, 10U);
}

TEST(CryptogramSearch, NoneMadeIt) {
    CryptogramInput input = VisaInput();
    input.session.un.clear();
    input.fromObjects = false;
    input.data = Bytes(kVisaShared);
    input.fromImk = false;
    input.masterKey = Bytes("08DF34253220A720EFF2C1343852E63D");
    RecipeSearch search;
    std::string problem;
    ASSERT_TRUE(SearchRecipes(input, Bytes("7A788EA6B8A3E733"), KcvMethod::Zeros, search, problem));
    EXPECT_TRUE(search.matches.empty());
    EXPECT_EQ(NoMatchText(search), "none of the 8 recipes tried made it");
    const std::vector<std::string> lines{
        "tried card keys: the card key given",
        "tried session keys: no session key (the card key), common session key, EMV2000 tree "
        "session key (branch 2, height 16) and EMV2000 tree session key (branch 4, height 8)",
        "tried padding: padding 1 and padding 2", "tried data: the data as given",
        "not tried: the Mastercard session key, which takes a UN"};
    EXPECT_EQ(search.triedLines, lines);
}

}  // namespace
}  // namespace keymint
