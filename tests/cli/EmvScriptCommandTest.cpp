// SPDX-License-Identifier: Apache-2.0
// keymint-cli emv script-mac, script-encrypt and pin-change, in-process:
// each version's output against the core's own result for the same input
// (the core is checked against an independent computation in
// tests/payment/emv/IssuerScriptTest.cpp), --verify both ways, the PINs on
// standard input, and the faults.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/IssuerScript.h"
#include "tests/cli/CommandCases.h"
#include "tests/support/Environment.h"

namespace keymint {
namespace {

using testing::RunCommandCases;
using testing::RunInProcess;

// Checks that emv script-mac, script-encrypt and pin-change print what the core functions return
// for the same keys and transaction data. Script builds the command line and CoreInput the
// matching core input, both from the constants below, so the two sides cannot drift apart. CoreMac
// and CorePinChange call the core and give its result as the spaced hex the command prints. The
// other tests cover --verify, PINs on standard input, the masking of PINs and the fault messages.
// Status 1 goes with faulty data, 2 with wrong usage and 4 with a MAC that does not match.
const std::string kImkAc = "9E15204313F7318ACB79B90BD986AD29";
const std::string kImkSmi = "0123456789ABCDEFFEDCBA9876543210";
const std::string kImkSmc = "FEDCBA98765432100123456789ABCDEF";
const std::string kPan = "5413330089600010";
const std::string kAtc = "001C";
// An ARQC must be 8 bytes. The Faults test passes this one with its last byte cut off to get the
// length message.
const std::string kArqc = "8AFF1C6E2B0F90FE";

// The same seven names, in the same order, as the message for an unknown --cvn in the Faults test.
const char* const kVersions[] = {"visa-10", "visa-18", "visa-22", "mc-16",
                                 "mc-17",   "mc-20",   "mc-21"};

// The options shared by the three commands come first, and whatever the test adds comes after
// them: keys, data, or a PIN as the last argument. A test that needs the ATC or ARQC missing or
// malformed writes out its own list instead.
std::vector<std::string> Script(const std::string& command, const std::string& version,
                                std::vector<std::string> more) {
    std::vector<std::string> args{"emv", command, "--cvn", version,  "--pan",
                                  kPan,  "--atc", kAtc,    "--arqc", kArqc};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The default of 1 is what the runs without --command-number are compared against.
ScriptInput CoreInput(unsigned commandNumber = 1) {
    ScriptInput input;
    input.pan = kPan;
    input.atc = HexToBytes(kAtc);
    input.arqc = HexToBytes(kArqc);
    input.commandNumber = commandNumber;
    return input;
}

// EXPECT and not ASSERT, because a GoogleTest ASSERT can only stand in a function that returns
// void. An unknown name therefore marks the test as failed, and the recipe is returned all the
// same.
CryptogramRecipe Version(const std::string& name) {
    CryptogramRecipe recipe;
    EXPECT_TRUE(FindCryptogramVersion(name, recipe));
    return recipe;
}

// The command is passed as header and data without the MAC, but its Lc must already count the MAC.
// The steps structure is filled by the core, and only the MAC is taken from it.
std::string CoreMac(const std::string& version, const std::string& command, unsigned number) {
    ScriptMacSteps steps;
    std::string problem;
    EXPECT_TRUE(ScriptMac(Version(version), HexToBytes(kImkSmi), CoreInput(number),
                          HexToBytes(command), KcvMethod::Zeros, steps, problem))
        << problem;
    // BytesToHex puts a space between bytes, as the command does on standard output, so callers
    // only add the newline.
    return BytesToHex(steps.mac);
}

// An empty current PIN stands for none given. The result is the complete script command, header
// and MAC included, and not just the enciphered PIN.
std::string CorePinChange(const std::string& version, const std::string& pin,
                          const std::string& current) {
    // The initializer is positional: AC, SMI and SMC master keys, then the transaction input, the
    // new PIN and the current PIN. The three keys have the same type, so the compiler would not
    // notice two of them swapped.
    PinChangeInput input{
        HexToBytes(kImkAc), HexToBytes(kImkSmi), HexToBytes(kImkSmc), CoreInput(), pin, current};
    PinChangeSteps steps;
    std::string problem;
    EXPECT_TRUE(PinChange(Version(version), input, KcvMethod::Zeros, steps, problem)) << problem;
    return BytesToHex(steps.command);
}

// Every version through each command, the keys from each place they can
// come from.
TEST(EmvScriptCommand, EveryVersionGivesTheCoresResult) {
    // The variable is set once for all versions and removed after the loop. An ASSERT, since the
    // runs that read the key from it would otherwise fail for a misleading reason.
    ASSERT_TRUE(testing::SetEnvironment("KEYMINT_TEST_SMC", kImkSmc));
    for (const char* version : kVersions) {
        // Adds the version to every failure message in the loop, which would otherwise not tell
        // which of the seven runs failed.
        SCOPED_TRACE(version);
        // The command is the header 04 DA 9F 58 0C and 4 bytes of data. Lc 0C is 12, the 4 data
        // bytes plus a MAC of 8. Command number 2 differs from the default in CoreInput, so the
        // comparison uses a number that was really given.
        auto r = RunInProcess(Script(
            "script-mac", version,
            {"--imk-smi", kImkSmi, "--command", "04DA9F580C01020304", "--command-number", "2"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, CoreMac(version, "04DA9F580C01020304", 2) + "\n");

        r = RunInProcess(Script("script-encrypt", version,
                                {"--imk-smc-env", "KEYMINT_TEST_SMC", "--data", "0102030405"}));
        EXPECT_EQ(r.status, 0) << r.err;
        // The core is called directly here, as no other test needs the enciphered data by itself.
        ScriptCipherSteps cipher;
        std::string problem;
        ASSERT_TRUE(ScriptEncipher(Version(version), HexToBytes(kImkSmc), CoreInput(),
                                   HexToBytes("0102030405"), KcvMethod::Zeros, cipher, problem));
        EXPECT_EQ(r.out, BytesToHex(cipher.enciphered) + "\n");

        r = RunInProcess(Script("pin-change", version,
                                {"--imk", kImkAc, "--imk-smi", kImkSmi, "--imk-smc-file", "-"}),
                         kImkSmc + "\n");
        // The key from standard input leaves the PIN nowhere to come from.
        EXPECT_EQ(r.status, 2);
        // With the key moved to the environment, standard input is free, and the final "-" reads
        // the PIN from it.
        r = RunInProcess(Script("pin-change", version,
                                {"--imk", kImkAc, "--imk-smi", kImkSmi, "--imk-smc-env",
                                 "KEYMINT_TEST_SMC", "-"}),
                         "9999\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, CorePinChange(version, "9999", "") + "\n");
    }
    testing::UnsetEnvironment("KEYMINT_TEST_SMC");
}

TEST(EmvScriptCommand, VerifyBothWays) {
    // Lc 08 with no data: all 8 bytes it counts are the MAC.
    const std::string mac = CoreMac("mc-20", "8424000008", 1);
    std::string compact = mac;
    // The command prints the MAC with spaces. Removing them shows that --verify also takes hex
    // written without.
    std::erase(compact, ' ');
    const auto args = [&](const std::string& verify) {
        return Script("script-mac", "mc-20",
                      {"--imk-smi", kImkSmi, "--command", "8424000008", "--verify", verify});
    };
    auto r = RunInProcess(args(compact));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, mac + "\n");
    std::string wrong = compact;
    // Turning a 0 into a 1, and any other digit into a 0, guarantees a difference whatever the MAC
    // starts with.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    r = RunInProcess(args(wrong));
    EXPECT_EQ(r.status, 4);
    // On a mismatch the computed MAC must not reach standard output, where a script could take it
    // for a result.
    EXPECT_EQ(r.out, "");
    // The expected text comes from the core's own function, given the MAC from the command line
    // first and the computed one second.
    EXPECT_EQ(r.err, "keymint-cli emv script-mac: " +
                         ScriptMacMismatchText(HexToBytes(wrong), HexToBytes(compact)) + "\n");
    // The issuer that sends 4 bytes: Lc counts them.
    r = RunInProcess(
        Script("script-mac", "visa-18",
               {"--imk-smi", kImkSmi, "--command", "8424000004", "--mac-length", "4"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), std::string("11 22 33 44\n").size());
    // Four bytes print as 4 times 2 digits and 3 spaces, so 11 characters leave out just the
    // newline. There is no --mac-length here: the length has to follow from the value of --verify,
    // or Lc 04 would not agree with it.
    r = RunInProcess(Script("script-mac", "visa-18",
                            {"--imk-smi", kImkSmi, "--command", "8424000004", "--json", "--verify",
                             r.out.substr(0, 11)}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(nlohmann::json::parse(r.out)["verified"].get<bool>());
}

TEST(EmvScriptCommand, TheCurrentPinIsTheSecondLineAndNoPinIsShown) {
    // The new PIN is the first line and the current one the second. The first line ends in CR LF,
    // so the CR has to be removed or the PIN would not equal the 9876 given to the core.
    auto r = RunInProcess(
        Script("pin-change", "visa-18",
               {"--imk", kImkAc, "--imk-smi", kImkSmi, "--imk-smc", kImkSmc, "--current-pin"}),
        "9876\r\n1234\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, CorePinChange("visa-18", "9876", "1234") + "\n");
    // 84 24 00 01 is the header of the change with a current PIN. Lc 18 is 24 bytes, of which 8
    // are the MAC and 16 the enciphered data.
    EXPECT_EQ(r.out.substr(0, 14), "84 24 00 01 18");

    r = RunInProcess(Script("pin-change", "visa-22",
                            {"--imk", kImkAc, "--imk-smi", kImkSmi, "--imk-smc", kImkSmc,
                             "--explain", "--current-pin"}),
                     "9876\n1234\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The explanation may show the number of digits, 04, and the FF filler, but the two bytes with
    // the PIN are masked.
    EXPECT_NE(r.out.find("PIN block: 04 ** ** FF FF FF FF FF (Visa: the PIN field xor"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("command: " + CorePinChange("visa-22", "9876", "1234")),
              std::string::npos);

    r = RunInProcess(
        Script("pin-change", "mc-16",
               {"--imk", kImkAc, "--imk-smi", kImkSmi, "--imk-smc", kImkSmc, "--explain", "9876"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("PIN block: 24 ** ** FF FF FF FF FF (ISO 9564-1 format 2"),
              std::string::npos);
    // The AC key is passed in this run, and the output must say that mc-16 makes no use of it.
    EXPECT_NE(r.out.find("AC key: not used: ISO 9564-1 format 2 takes no card key"),
              std::string::npos);
    // Without a current PIN the header ends in 02. Lc 10 is 16 bytes: the 8-byte PIN block and a
    // MAC of 8.
    EXPECT_NE(r.out.find("command: 84 24 00 02 10"), std::string::npos);

    // No --imk this time. For mc-21 that is no fault, and the JSON then has no ac_udk_kcv field
    // either.
    r = RunInProcess(Script("pin-change", "mc-21",
                            {"--imk-smi", kImkSmi, "--imk-smc", kImkSmc, "--json", "9876"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["pin_field_masked"], "24 ** ** FF FF FF FF FF");
    EXPECT_EQ(json["command"], CorePinChange("mc-21", "9876", ""));
    EXPECT_FALSE(json.contains("ac_udk_kcv"));
}

// Wrong data gives 1 and wrong use of options gives 2, so a 3-byte --verify ends with 1 but
// --mac-length 3 with 2. In the length cases Lc is chosen to agree with the MAC, 03 with 3 bytes
// and 09 with 9, so that the length is the only fault left. 84DA9F58020102 is the reverse: its Lc
// 02 counts the 2 data bytes but not the MAC of 8, and would have to be 0A.
TEST(EmvScriptCommand, Faults) {
    const std::vector<std::string> smi{"--imk-smi", kImkSmi};
    const std::vector<std::string> keys{"--imk", kImkAc,      "--imk-smi",
                                        kImkSmi, "--imk-smc", kImkSmc};
    // The first list is taken by value and extended, so smi and keys stay unchanged from row to
    // row. The second goes at the end, where a PIN argument has to stand.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Both prefixes end in a space and are joined to the message in each row, since a row's
    // standard error text names the command in front.
    const std::string mac = "keymint-cli emv script-mac: ";
    const std::string pin = "keymint-cli emv pin-change: ";
    // clang-format off
    RunCommandCases({
        {"a command of 4 bytes", Script("script-mac", "mc-20", with(smi, {"--command", "84240000"})), "", 1, "", mac + "a script command has its 5-byte header at least (CLA INS P1 P2 Lc)"},
        {"Lc without the MAC", Script("script-mac", "mc-20", with(smi, {"--command", "84DA9F58020102"})), "", 1, "", mac + "Lc 02 does not agree with 2 bytes of data and a MAC of 8 (Lc counts both)"},
        {"a MAC of 3 bytes", Script("script-mac", "visa-10", with(smi, {"--command", "8424000003", "--verify", "112233"})), "", 1, "", mac + "--verify: 3 bytes, a script MAC has 4 to 8 bytes"},
        {"a MAC of 9 bytes", Script("script-mac", "visa-10", with(smi, {"--command", "8424000009", "--verify", "112233445566778899"})), "", 1, "", mac + "--verify: 9 bytes, a script MAC has 4 to 8 bytes"},
        {"--mac-length 3", Script("script-mac", "visa-10", with(smi, {"--command", "8424000003", "--mac-length", "3"})), "", 2, "", mac + "--mac-length takes 4 to 8"},
        {"--mac-length against --verify", Script("script-mac", "visa-10", with(smi, {"--command", "8424000004", "--mac-length", "5", "--verify", "11223344"})), "", 2, "", mac + "--mac-length differs from the length of --verify"},
        {"a PIN of 3 digits", Script("pin-change", "visa-18", with(keys, {"123"})), "", 1, "", pin + "the new PIN: PIN is not 4 to 12 digits long"},
        {"a PIN of 13 digits", Script("pin-change", "mc-17", with(keys, {"-"})), "1234567890123\n", 1, "", pin + "the new PIN: PIN is not 4 to 12 digits long"},
        {"a current PIN of 3 digits", Script("pin-change", "visa-10", with(keys, {"--current-pin"})), "9876\n123\n", 1, "", pin + "the current PIN: PIN is not 4 to 12 digits long"},
        {"no current PIN line", Script("pin-change", "visa-10", with(keys, {"--current-pin"})), "9876\n", 1, "", pin + "the current PIN: no second line on standard input"},
        {"--current-pin for Mastercard", Script("pin-change", "mc-16", with(keys, {"--current-pin"})), "9876\n1234\n", 2, "", pin + "--current-pin: mc-16 takes no current PIN (ISO 9564-1 format 2)"},
        {"--current-pin with a PIN argument", Script("pin-change", "visa-10", with(keys, {"--current-pin", "9876"})), "", 2, "", pin + "--current-pin takes both PINs from standard input, the new one first"},
        {"Visa without the AC key", Script("pin-change", "visa-10", {"--imk-smi", kImkSmi, "--imk-smc", kImkSmc, "9876"}), "", 2, "", pin + "visa-10's PIN block takes the AC key: --imk HEX"},
        {"no ARQC", {"emv", "script-mac", "--cvn", "mc-20", "--pan", kPan, "--atc", kAtc, "--imk-smi", kImkSmi, "--command", "8424000008"}, "", 2, "", mac + "--atc HEX and --arqc HEX are needed"},
        {"no ATC", {"emv", "script-encrypt", "--cvn", "visa-10", "--pan", kPan, "--arqc", kArqc, "--imk-smc", kImkSmc, "--data", "01"}, "", 2, "", "keymint-cli emv script-encrypt: --atc HEX and --arqc HEX are needed"},
        {"an ARQC of 7 bytes", {"emv", "script-mac", "--cvn", "mc-20", "--pan", kPan, "--atc", kAtc, "--arqc", "8AFF1C6E2B0F90", "--imk-smi", kImkSmi, "--command", "8424000008"}, "", 1, "", mac + "--arqc: 7 bytes, an ARQC has 8 bytes"},
        {"custom", Script("script-mac", "custom", with(smi, {"--command", "8424000008"})), "", 2, "", mac + "--cvn takes visa-10, visa-18, visa-22, mc-16, mc-17, mc-20, mc-21"},
        {"command number 0", Script("script-mac", "mc-20", with(smi, {"--command", "8424000008", "--command-number", "0"})), "", 2, "", mac + "--command-number takes 1 to 255"},
        {"a short IMK-SMI", Script("script-mac", "mc-20", {"--imk-smi", "0123456789ABCDEF", "--command", "8424000008"}), "", 1, "", mac + "IMK-SMI: 8 bytes, a double-length key has 16"},
        {"no IMK-SMC", Script("script-encrypt", "mc-20", {"--data", "01"}), "", 2, "", "keymint-cli emv script-encrypt: the IMK-SMC is missing: give --imk-smc, --imk-smc-file or --imk-smc-env"},
        {"nothing to encipher", Script("script-encrypt", "mc-20", {"--imk-smc", kImkSmc, "--data", ""}), "", 1, "", "keymint-cli emv script-encrypt: command data to encipher has 1 to 231 bytes"},
        {"a PAN of 8 digits", {"emv", "script-mac", "--cvn", "mc-20", "--pan", "54133300", "--atc", kAtc, "--arqc", kArqc, "--imk-smi", kImkSmi, "--command", "8424000008"}, "", 1, "", mac + "a PAN has 12 to 19 digits"},
    }, {kImkAc, kImkSmi, kImkSmc, "9876", "1234567890123"});
    // clang-format on
}

}  // namespace
}  // namespace keymint
