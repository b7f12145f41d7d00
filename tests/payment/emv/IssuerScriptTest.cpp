// SPDX-License-Identifier: Apache-2.0
// Issuer scripts: each version's secure-messaging session keys, MAC and
// encipherment against a computation of this file's own with libcrypto's
// DES (the card key by option A, made here too), the PIN CHANGE command
// opened again, and the faults.

#include <gtest/gtest.h>

#include <bit>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/IssuerScript.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

using testing::OpenSslRun;

std::string Bytes(const std::string& hex) { return HexToBytes(hex); }

// The SMI key serves the MAC, the SMC key the encipherment and the AC key the Visa PIN block. The
// three differ, the SMC key being the SMI key with its halves swapped, so that a mix-up changes
// the result.
const char kImkSmi[] = "0123456789ABCDEFFEDCBA9876543210";
const char kImkSmc[] = "FEDCBA98765432100123456789ABCDEF";
const char kImkAc[] = "9E15204313F7318ACB79B90BD986AD29";
// 16 digits: option B is option A, so that one derivation serves every version.
const char kPan[] = "5413330089600010";
// The ATC and the ARQC are used twice: one of them diversifies the session keys, depending on the
// version, and both stand in the data under the MAC.
const char kAtc[] = "001C";
const char kArqc[] = "8AFF1C6E2B0F90FE";

// Callers pass whole 8-byte blocks and a 16-byte key. The IV stays empty because ECB takes none;
// encrypt is false where the PIN CHANGE test opens the enciphered field.
std::string Tdes(const std::string& key, const std::string& block, bool encrypt = true) {
    return OpenSslRun("DES-EDE-ECB", encrypt, key, "", block);
}

// Option A: 3DES_IMK(Y) || 3DES_IMK(~Y), Y = PAN || PSN as BCD, odd parity
// (Visa's PIN block takes four of its bytes as they are).
std::string OracleCardKey(const std::string& imk) {
    // Dropping the first two of the 16 digits and adding the PSN leaves 16 digits again:
    // 13330089600010 and 01 give the block 13 33 00 89 60 00 10 01.
    const std::string y = Bytes(std::string(kPan).substr(2) + "01");
    std::string inverse = y;
    for (char& c : inverse) c = static_cast<char>(~c);
    std::string key = Tdes(imk, y) + Tdes(imk, inverse);
    for (char& c : key) {
        const auto byte = static_cast<unsigned char>(c);
        // An even count of set bits flips the lowest bit: 12 has two and becomes 13, while 13 has
        // three and stays. DES itself ignores that bit, but the PIN block uses key bytes as data,
        // where it shows.
        if (std::popcount(byte) % 2 == 0) c = static_cast<char>(byte ^ 1U);
    }
    return key;
}

// Turns a card key into the session key for one script. The same steps serve the MAC and the
// encipherment; which one the result is for depends on the card key passed in.
std::string OracleSessionKey(bool visa, const std::string& cardKey) {
    if (visa) {
        const std::string atc = Bytes(kAtc);
        std::string key = cardKey;
        for (int i = 0; i < 2; ++i) {
            // The ATC goes into the last two bytes of each half, as it is on the left and inverted
            // on the right: 00 1C is xored into bytes 6 and 7, FF E3 into bytes 14 and 15.
            key[6 + i] = static_cast<char>(key[6 + i] ^ atc[i]);
            key[14 + i] = static_cast<char>(key[14 + i] ^ ~atc[i]);
        }
        return key;
    }
    std::string left = Bytes(kArqc);
    std::string right = left;
    // The third byte of the ARQC is replaced so that the halves differ: 8A FF F0 6E and so on for
    // the left, 8A FF 0F 6E for the right. Equal halves would reduce triple DES to single DES.
    left[2] = static_cast<char>(0xF0);
    right[2] = 0x0F;
    return Tdes(cardKey, left) + Tdes(cardKey, right);
}

// Appends 80 and then zeros up to a multiple of 8. The 80 is added even to whole blocks, so 7
// bytes become 8 but 8 bytes become 16.
std::string Iso2Pad(std::string data) {
    data += '\x80';
    while (data.size() % 8 != 0) data += '\0';
    return data;
}

// ISO/IEC 9797-1 algorithm 3: single-DES CBC under K1, the last block
// deciphered under K2 and enciphered under K1.
std::string OracleRetailMac(const std::string& key, const std::string& data) {
    const std::string k1 = key.substr(0, 8);
    const std::string chain = OpenSslRun("DES-CBC", true, k1, std::string(8, '\0'), Iso2Pad(data));
    // There is at least one block to take, since the padding turns even empty data into 8 bytes.
    const std::string last = chain.substr(chain.size() - 8);
    return OpenSslRun("DES-ECB", true, k1, "",
                      OpenSslRun("DES-ECB", false, key.substr(8), "", last));
}

// A valid input that the tests copy and then alter in one respect. The MAC length is left at its
// default, which the commands here match with an Lc that counts 8 bytes of MAC.
ScriptInput Input(unsigned commandNumber = 1) {
    ScriptInput input;
    input.pan = kPan;
    input.psn = "01";
    input.atc = Bytes(kAtc);
    input.arqc = Bytes(kArqc);
    input.commandNumber = commandNumber;
    return input;
}

CryptogramRecipe Version(const std::string& name) {
    CryptogramRecipe recipe;
    // A fatal assertion cannot be used in a function that returns a value, so an unknown name
    // records a failure and the test goes on with the recipe as it stands.
    EXPECT_TRUE(FindCryptogramVersion(name, recipe)) << name;
    return recipe;
}

// The table, one row a version: how its session keys are made, how
// it enciphers, and whether the second command of a script counts the ARQC.
struct VersionCase {
    const char* name;
    // True xors the ATC into the card key, false enciphers the ARQC under it. This is independent
    // of the encipherment: visa-22 joins ARQC keys with the Visa method.
    bool visaKeys;
    // True puts a length byte before the data, pads and uses ECB. False uses CBC with a zero IV
    // and pads only data that does not fill its last block.
    bool visaEcb;
    // True means that the MAC of a script's second command covers the ARQC plus 1.
    bool counts;
};

// clang-format off
constexpr VersionCase kVersionCases[] = {
    {"visa-10", true,  true,  false},
    {"visa-18", true,  true,  false},
    {"visa-22", false, true,  false},
    {"mc-16",   false, false, true},
    {"mc-17",   false, false, true},
    {"mc-20",   false, false, true},
    {"mc-21",   false, false, true},
};
// clang-format on

TEST(IssuerScript, EveryVersionsKeysMacAndEnciphermentMatchAnOwnComputation) {
    // A command with data (PUT DATA, 4 bytes and the MAC) and one without
    // (APPLICATION BLOCK, the MAC alone).
    const std::string commands[] = {Bytes("04DA9F580C01020304"), Bytes("841E000008")};
    // Data across the padding boundary of both methods.
    const std::string plain[] = {Bytes("01"), Bytes("0102030405060708"), Bytes("01020304050607"),
                                 Bytes("0102030405060708090A")};
    for (const VersionCase& row : kVersionCases) {
        SCOPED_TRACE(row.name);
        const CryptogramRecipe recipe = Version(row.name);
        // One key serves both command numbers, because it comes from the ARQC as received. The
        // counting below changes the data under the MAC, not the key.
        const std::string smiKey = OracleSessionKey(row.visaKeys, OracleCardKey(Bytes(kImkSmi)));
        const std::string smcKey = OracleSessionKey(row.visaKeys, OracleCardKey(Bytes(kImkSmc)));
        for (unsigned number : {1U, 2U}) {
            std::string arqc = Bytes(kArqc);
            // The last byte goes from FE to FF, so no carry arises in this test.
            if (row.counts && number == 2) arqc.back() = static_cast<char>(arqc.back() + 1);
            for (const std::string& command : commands) {
                ScriptMacSteps steps;
                std::string problem;
                ASSERT_TRUE(ScriptMac(recipe, Bytes(kImkSmi), Input(number), command,
                                      KcvMethod::Zeros, steps, problem))
                    << problem;
                // The ATC and the ARQC go between header and data. For PUT DATA that is 5 + 2 + 8
                // + 4 = 19 bytes; the MAC is not among them, although the Lc of 0C already counts
                // its 8 bytes.
                const std::string data =
                    command.substr(0, 5) + Bytes(kAtc) + arqc + command.substr(5);
                EXPECT_EQ(BytesToHex(steps.data), BytesToHex(data)) << number;
                EXPECT_EQ(BytesToHex(steps.mac), BytesToHex(OracleRetailMac(smiKey, data)))
                    << number;
                EXPECT_EQ(steps.sessionKeyKcv, EmvKeyCheckValue(smiKey));
            }
        }
        for (const std::string& data : plain) {
            ScriptCipherSteps steps;
            std::string problem;
            ASSERT_TRUE(ScriptEncipher(recipe, Bytes(kImkSmc), Input(), data, KcvMethod::Zeros,
                                       steps, problem))
                << problem;
            // With 7 bytes of data the Visa form has 8 with the length byte and pads to 16, while
            // CBC pads to 8. With 8 bytes the Visa form has 9 and again pads to 16, while CBC adds
            // nothing.
            const std::string expected =
                row.visaEcb ? Tdes(smcKey, Iso2Pad(static_cast<char>(data.size()) + data))
                            : OpenSslRun("DES-EDE-CBC", true, smcKey, std::string(8, '\0'),
                                         data.size() % 8 == 0 ? data : Iso2Pad(data));
            EXPECT_EQ(BytesToHex(steps.enciphered), BytesToHex(expected)) << data.size();
        }
    }
}

TEST(IssuerScript, TheCountedArqcCarriesAcrossBytes) {
    // Command number n takes the ARQC plus n - 1 as one big-endian number, so number 3 adds 2 and
    // FF becomes 01 01.
    ScriptInput input = Input(3);
    input.arqc = Bytes("00000000000000FF");
    ScriptMacSteps steps;
    std::string problem;
    ASSERT_TRUE(ScriptMac(Version("mc-20"), Bytes(kImkSmi), input, Bytes("841E000008"),
                          KcvMethod::Zeros, steps, problem));
    EXPECT_EQ(BytesToHex(steps.arqc), "00 00 00 00 00 00 01 01");
    // The highest value plus 1 wraps to zero within its 8 bytes; it neither grows nor fails.
    input.arqc = Bytes("FFFFFFFFFFFFFFFF");
    input.commandNumber = 2;
    ASSERT_TRUE(ScriptMac(Version("mc-20"), Bytes(kImkSmi), input, Bytes("841E000008"),
                          KcvMethod::Zeros, steps, problem));
    EXPECT_EQ(BytesToHex(steps.arqc), "00 00 00 00 00 00 00 00");
}

// Lc counts the MAC the issuer sends, so a 4-byte MAC is the left of the
// MAC over its own header, not of the 8-byte one's.
TEST(IssuerScript, AShorterMacIsTheLeftOfTheMacOverItsOwnLc) {
    ScriptInput input = Input();
    input.macLength = 4;
    ScriptMacSteps four;
    std::string problem;
    ASSERT_TRUE(ScriptMac(Version("visa-18"), Bytes(kImkSmi), input, Bytes("8424000004"),
                          KcvMethod::Zeros, four, problem))
        << problem;
    const std::string smiKey = OracleSessionKey(true, OracleCardKey(Bytes(kImkSmi)));
    EXPECT_EQ(BytesToHex(four.data.substr(0, 5)), "84 24 00 00 04");
    // The oracle works on the data the steps report, so the header check just before is what
    // proves that the Lc of 04 went under the MAC.
    EXPECT_EQ(BytesToHex(four.mac), BytesToHex(OracleRetailMac(smiKey, four.data).substr(0, 4)));
}

// The PIN CHANGE command taken apart again: header, the PIN block deciphered
// under the oracle's SMC key, and the MAC over the rest.
TEST(IssuerScript, PinChangeCommandsOpenToTheVersionsPinBlock) {
    struct Case {
        const char* version;
        const char* current;
        // P2 is 02 without a current PIN and 01 with one. Lc counts field and MAC: 18 hex is 16 +
        // 8 bytes for the Visa encipherment, 10 hex is 8 + 8 for CBC.
        const char* header;
        const char* field;  // the PIN field before any key; the Visa block xors the AC key
        bool visaBlock;
    };
    // clang-format off
    const Case cases[] = {
        {"visa-10", "",     "84 24 00 02 18", "04 99 99 FF FF FF FF FF", true},
        {"visa-18", "1234", "84 24 00 01 18", "04 99 99 FF FF FF FF FF", true},
        {"visa-22", "",     "84 24 00 02 18", "24 99 99 FF FF FF FF FF", false},
        {"visa-22", "1234", "84 24 00 01 18", "04 99 99 FF FF FF FF FF", true},
        {"mc-16",   "",     "84 24 00 02 10", "24 99 99 FF FF FF FF FF", false},
        {"mc-21",   "",     "84 24 00 02 10", "24 99 99 FF FF FF FF FF", false},
    };
    // clang-format on
    const std::string acKey = OracleCardKey(Bytes(kImkAc));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.current);
        const CryptogramRecipe recipe = Version(c.version);
        // Taken from the recipe's key method and not from the version's name: visa-22 has ARQC
        // keys and so counts as false here, although it enciphers the Visa way.
        const bool visa = recipe.script.keys == ScriptKeyMethod::VisaAtc;
        PinChangeInput input{Bytes(kImkAc), Bytes(kImkSmi), Bytes(kImkSmc),
                             Input(),       "9999",         c.current};
        PinChangeSteps steps;
        std::string problem;
        ASSERT_TRUE(PinChange(recipe, input, KcvMethod::Zeros, steps, problem)) << problem;
        EXPECT_EQ(BytesToHex(steps.command.substr(0, 5)), c.header);
        // The seven characters from the second on are the PIN length and the two bytes with the
        // PIN, so 04 99 99 FF must be shown as 04 ** ** FF.
        EXPECT_EQ(steps.maskedField, std::string(c.field).replace(1, 7, "4 ** **"));
        EXPECT_EQ(steps.usesAcKey, c.visaBlock);

        std::string block = Bytes(c.field);
        if (c.visaBlock) {
            // The current PIN stands at the left, filled with zeros: 1234 gives 12 34 00 and so
            // on, and no PIN gives eight zero bytes that change nothing. The AC key touches bytes
            // 4 to 7 alone, so with 1234 the block begins 04 99 99 FF xor 12 34 00 00 = 16 AD 99
            // FF.
            const std::string current =
                Bytes((std::string(c.current) + "0000000000000000").substr(0, 16));
            for (int i = 0; i < 8; ++i)
                block[i] = static_cast<char>(block[i] ^ (i < 4 ? 0 : acKey[i]) ^ current[i]);
        }
        const std::string smcKey = OracleSessionKey(visa, OracleCardKey(Bytes(kImkSmc)));
        // The 13 bytes left out are the header of 5 and the MAC of 8: a command with Lc 18 hex has
        // 29 bytes and leaves 16.
        const std::string enciphered = steps.command.substr(5, steps.command.size() - 13);
        const std::string opened =
            recipe.script.cipher == ScriptCipherMethod::VisaEcb
                ? Tdes(smcKey, enciphered, false)
                : OpenSslRun("DES-EDE-CBC", false, smcKey, std::string(8, '\0'), enciphered);
        // Deciphering does not remove padding. The Visa method therefore opens to the length 08,
        // the block and the padding, 16 bytes in all; under CBC the 8-byte block needed no padding
        // and comes back bare.
        EXPECT_EQ(BytesToHex(opened), BytesToHex(recipe.script.cipher == ScriptCipherMethod::VisaEcb
                                                     ? Iso2Pad('\x08' + block)
                                                     : block));
        const std::string smiKey = OracleSessionKey(visa, OracleCardKey(Bytes(kImkSmi)));
        const std::string withoutMac = steps.command.substr(0, steps.command.size() - 8);
        // The MAC covers the field as enciphered, so encipherment has to come first when a command
        // is built.
        EXPECT_EQ(BytesToHex(steps.command.substr(steps.command.size() - 8)),
                  BytesToHex(OracleRetailMac(smiKey, withoutMac.substr(0, 5) + Bytes(kAtc) +
                                                         Bytes(kArqc) + withoutMac.substr(5))));
    }
}

TEST(IssuerScript, FaultsNameTheInputAndLeaveTheStepsAlone) {
    struct Case {
        const char* what;
        const char* version;
        const char* command;
        ScriptInput input;
        const char* problem;
    };
    // Each copy spoils one field of a valid input, so that the expected message has a single
    // cause.
    ScriptInput shortAtc = Input();
    shortAtc.atc = Bytes("1C");
    ScriptInput shortArqc = Input();
    shortArqc.arqc = Bytes("8AFF1C6E2B0F90");
    ScriptInput noNumber = Input(0);
    ScriptInput mac3 = Input();
    mac3.macLength = 3;
    ScriptInput mac9 = Input();
    mac9.macLength = 9;
    ScriptInput badPan = Input();
    badPan.pan = "54133300";
    // Where the MAC length is the fault, Lc is set to that same length, so the two agree. In the
    // row about Lc, 02 counts the data alone; with the 8-byte MAC it would have to be 0A.
    const Case cases[] = {
        {"a command of 4 bytes", "mc-20", "84240000", Input(),
         "a script command has its 5-byte header at least (CLA INS P1 P2 Lc)"},
        {"Lc without the MAC", "mc-20", "84DA9F580201 02", Input(),
         "Lc 02 does not agree with 2 bytes of data and a MAC of 8 (Lc counts both)"},
        {"a MAC of 3 bytes", "visa-10", "8424000003", mac3, "a script MAC has 4 to 8 bytes"},
        {"a MAC of 9 bytes", "visa-10", "8424000009", mac9, "a script MAC has 4 to 8 bytes"},
        {"an ATC of 1 byte", "visa-10", "8424000008", shortAtc, "an ATC has 2 bytes"},
        {"an ARQC of 7 bytes", "mc-16", "8424000008", shortArqc, "an ARQC has 8 bytes"},
        {"command number 0", "mc-16", "8424000008", noNumber,
         "a script command's number is 1 to 255"},
        {"a PAN of 8 digits", "mc-16", "8424000008", badPan, "a PAN has 12 to 19 digits"},
    };
    for (const Case& c : cases) {
        ScriptMacSteps steps;
        // A mark that must survive the call: writing the MAC before the last check had passed
        // would overwrite it.
        steps.mac = "untouched";
        std::string problem;
        EXPECT_FALSE(ScriptMac(Version(c.version), Bytes(kImkSmi), c.input, Bytes(c.command),
                               KcvMethod::Zeros, steps, problem))
            << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        EXPECT_EQ(steps.mac, "untouched") << c.what;
    }

    struct PinCase {
        const char* version;
        const char* pin;
        const char* current;
        const char* problem;
    };
    // The first rows cover a PIN too short, too long or with a letter, and then the current PIN,
    // whose message has its own prefix. In the last row both PINs are well formed and the
    // version's block format is what refuses the second.
    const PinCase pinCases[] = {
        {"visa-18", "999", "", "the new PIN: PIN is not 4 to 12 digits long"},
        {"mc-20", "9999999999999", "", "the new PIN: PIN is not 4 to 12 digits long"},
        {"visa-10", "99a9", "", "the new PIN: PIN holds a character that is not a digit"},
        {"visa-10", "9999", "123", "the current PIN: PIN is not 4 to 12 digits long"},
        {"mc-17", "9999", "1234",
         "the version's PIN block (ISO 9564-1 format 2) takes no current PIN"},
    };
    for (const PinCase& c : pinCases) {
        PinChangeInput input{Bytes(kImkAc), Bytes(kImkSmi), Bytes(kImkSmc),
                             Input(),       c.pin,          c.current};
        PinChangeSteps steps;
        std::string problem;
        EXPECT_FALSE(PinChange(Version(c.version), input, KcvMethod::Zeros, steps, problem))
            << c.pin;
        EXPECT_EQ(problem, c.problem);
        EXPECT_TRUE(steps.command.empty());
    }
    ScriptCipherSteps cipher;
    std::string problem;
    // Empty data is just below the lower end of the range.
    EXPECT_FALSE(ScriptEncipher(Version("mc-20"), Bytes(kImkSmc), Input(), "", KcvMethod::Zeros,
                                cipher, problem));
    EXPECT_EQ(problem, "command data to encipher has 1 to 231 bytes");
}

TEST(IssuerScript, TheMismatchLineShowsBothMacs) {
    // The MAC that came with the command is the first argument and the computed one the second;
    // swapping them would still compile but misreport which is which.
    EXPECT_EQ(ScriptMacMismatchText(Bytes("11223344"), Bytes("55667788")),
              "the script MAC does not verify: expected 11 22 33 44, computed 55 66 77 88");
}

}  // namespace
}  // namespace keymint
