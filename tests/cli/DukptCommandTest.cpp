// SPDX-License-Identifier: Apache-2.0
// keymint-cli dukpt, in-process, on the examples of ANSI X9.24-1:2009 A.4.2
// (Triple-DES) and the ANSI X9.24-3:2017 supplement (AES).

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/cli/CommandCases.h"
#include "tests/support/Environment.h"

namespace keymint {
namespace {

using testing::RunInProcess;

const std::string kTdesBdk = "0123456789ABCDEFFEDCBA9876543210";
// The initial key of kTdesBdk for the device in kTdesKsn. It does not depend on the counter: the
// table expects the same key for a KSN ending in E00000.
const std::string kTdesIk = "6AC292FAA1315B4D858AB3A3D7D5933A";
// Ten bytes, of which the low 21 bits are the counter. The five bytes after the key set ID,
// 3210E00001, therefore split inside the digit E: 3210E shifted right by one bit gives device ID
// 19087, and the counter is 1.
const std::string kTdesKsn = "FFFF9876543210E00001";
const std::string kAesBdk = "FEDCBA9876543210F1F1F1F1F1F1F1F1";
// The initial key of kAesBdk for kAesKsn, which the JSON test expects as the first key in the
// list.
const std::string kAesIk = "1273671EA26AC29AFA4D1084127652A1";
// Twelve bytes in three equal parts: BDK ID 12345678, derivation ID 90123456 and counter 00000001.
// Where --scheme is absent, the length of the KSN tells AES from Triple-DES.
const std::string kAesKsn = "123456789012345600000001";
const std::string kPan = "4012345678909";

std::vector<std::string> Args(std::initializer_list<std::string> args) { return args; }

// The expected text can be checked by eye against the transaction key. The PIN key inverts the
// last byte of each half (A3 to 5C, C9 to 36), the MAC request key the seventh (CF to 30, 7B to
// 84) and the MAC response key the fifth (91 to 6E, D0 to 2F). The data keys show no such pattern.
TEST(DukptCommand, TripleDesKeys) {
    const std::string expected =
        "scheme: Triple-DES\n"
        "KSN: FF FF 98 76 54 32 10 E0 00 01\n"
        "key set ID: FF FF 98 76 54\n"
        "device ID: 19087\n"
        "counter: 000001 (1)\n"
        "next KSN: FF FF 98 76 54 32 10 E0 00 02\n"
        "working keys: tdes2\n"
        "initial key: 6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A (KCV zeros AF 8C 07)\n"
        "transaction key: 04 26 66 B4 91 84 CF A3 68 DE 96 28 D0 39 7B C9 (KCV zeros 64 6E 6C)\n"
        "PIN: 04 26 66 B4 91 84 CF 5C 68 DE 96 28 D0 39 7B 36 (KCV zeros A1 01 07)\n"
        "MAC request: 04 26 66 B4 91 84 30 A3 68 DE 96 28 D0 39 84 C9 (KCV zeros 91 A1 BB)\n"
        "MAC response: 04 26 66 B4 6E 84 CF A3 68 DE 96 28 2F 39 7B C9 (KCV zeros 7F 62 E4)\n"
        "data request: 44 8D 3F 07 6D 83 04 03 6A 55 A3 D7 E0 05 5A 78 (KCV zeros 15 6B 9F)\n"
        "data response: AD 7B FC 8B 06 AD 3A 08 A5 60 B4 10 5C F8 D9 E5 (KCV zeros F5 CB DE)\n";
    const auto fromBdk =
        RunInProcess(Args({"dukpt", "keys", "--bdk", kTdesBdk, "--ksn", kTdesKsn}));
    EXPECT_EQ(fromBdk.status, 0) << fromBdk.err;
    EXPECT_EQ(fromBdk.out, expected);
    // The terminal's view: the same keys from the initial key alone.
    const auto fromIk = RunInProcess(Args({"dukpt", "keys", "--ik", kTdesIk, "--ksn", kTdesKsn}));
    // Comparing the whole text also covers the initial key line, which must read the same whether
    // the key was derived or given.
    EXPECT_EQ(fromIk.out, expected);
}

// Keys are looked up by position, so their order in the JSON list is fixed by this test: 0 is the
// initial key, 1 the intermediate derivation key and 3 the PIN key. A key inserted before them
// would break it even if all values were right.
TEST(DukptCommand, AesKeysAsJson) {
    const auto r = RunInProcess(
        Args({"dukpt", "keys", "--bdk", kAesBdk, "--ksn", kAesKsn, "--json", "--format", "hex"}));
    // Has to stop the test on failure, because parsing output that is not JSON throws.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["scheme"], "aes");
    EXPECT_EQ(json["bdk_id"], "12345678");
    EXPECT_EQ(json["derivation_id"], "90123456");
    EXPECT_EQ(json["counter"], "00000001");
    EXPECT_EQ(json["next_ksn"], "123456789012345600000002");
    EXPECT_EQ(json["working_key"], "aes128");
    ASSERT_EQ(json["keys"].size(), 10u);
    EXPECT_EQ(json["keys"][0]["key"], kAesIk);
    EXPECT_EQ(json["keys"][1]["name"], "intermediate derivation key");
    EXPECT_EQ(json["keys"][1]["key"], "4F21B565BAD9835E112B6465635EAE44");
    EXPECT_EQ(json["keys"][3]["name"], "PIN encryption");
    EXPECT_EQ(json["keys"][3]["key"], "AF8CB133A78F8DC2D1359F18527593FB");
    EXPECT_EQ(json["keys"][3]["kcv_method"], "cmac");
    // Three bytes as six digits, without spaces because of --format hex. Just the length is
    // checked here.
    EXPECT_EQ(json["keys"][3]["kcv"].get<std::string>().size(), 6u);

    const auto tdes3 = RunInProcess(Args(
        {"dukpt", "keys", "--bdk", kAesBdk, "--ksn", kAesKsn, "--working-key", "tdes3", "--json"}));
    ASSERT_EQ(tdes3.status, 0) << tdes3.err;
    // The auto makes a copy of the list. A reference would point into the parsed document, a
    // temporary that is gone at the end of this statement.
    const auto keys = nlohmann::json::parse(tdes3.out)["keys"];
    // The working key option leaves the derivation chain alone: the intermediate key keeps the
    // type of the BDK, and the PIN key below takes the requested type.
    EXPECT_EQ(keys[1]["type"], "aes128");
    EXPECT_EQ(keys[3]["type"], "tdes3");
    // The check value method goes with the type of the key, not with the scheme: zeros for this
    // Triple-DES key, cmac for the AES one above, though both come from the same BDK.
    EXPECT_EQ(keys[3]["kcv_method"], "zeros");
    // This run has no --format hex, so 24 bytes take 24 * 3 - 1 = 71 characters.
    EXPECT_EQ(keys[3]["key"].get<std::string>().size(), 24u * 3 - 1) << "spaced hex";
}

// Status 1 means a value was understood but refused, 2 that the command line itself is wrong. The
// next-ksn rows step over counters with too many one-bits. Triple-DES allows 10: 7FE has exactly
// 10, 7FF has 11, so 800 follows. AES allows 16: FFFE8000 has 16, the counters after it have more
// until FFFF0000, which has 16 again. The same limit makes the mac row refuse counter 0007FF.
TEST(DukptCommand, Table) {
    // The low 21 bits are 1FF800, the ten highest counter bits set and the rest clear. A larger
    // counter would need an eleventh one-bit, so this is the last one although 1FFFFF would still
    // fit the field.
    const std::string last = "FFFF9876543210FFF800";
    // clang-format off
    testing::RunCommandCases({
        {"initial key", {"dukpt", "ik", "--bdk", kTdesBdk, "--ksn", kTdesKsn}, "", 0, "initial key: 6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A (KCV zeros AF 8C 07)\n", ""},
        {"initial key of counter 0", {"dukpt", "ik", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E00000", "--format", "hex"}, "", 0, "initial key: " + kTdesIk + " (KCV zeros AF8C07)\n", ""},
        {"initial key, raw", {"dukpt", "ik", "--bdk", kAesBdk, "--ksn", kAesKsn, "--format", "raw"}, "", 0, std::string("\x12\x73\x67\x1E\xA2\x6A\xC2\x9A\xFA\x4D\x10\x84\x12\x76\x52\xA1", 16), ""},
        {"PIN block", {"dukpt", "pin", "encrypt", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--pan", kPan, "1234"}, "", 0, "1B 9C 18 45 EB 99 3A 7A\n", ""},
        {"PIN block opened by the terminal's key", {"dukpt", "pin", "decrypt", "--ik", kTdesIk, "--ksn", kTdesKsn, "--pan", kPan, "1B9C1845EB993A7A"}, "", 0, "1234\n", ""},
        {"PIN block on standard input", {"dukpt", "pin", "decrypt", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E00002", "--pan", kPan}, "10A01C8D02C69107\n", 0, "1234\n", ""},
        {"AES PIN block of the supplement, format 4", {"dukpt", "pin", "decrypt", "--bdk", kAesBdk, "--ksn", kAesKsn, "--pan", "4111111111111111", "A912150391AB65A67E52883D81CE2D15"}, "", 0, "1234\n", ""},
        {"request MAC", {"dukpt", "mac", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--length", "4", "4012345678909D987"}, "", 0, "9C CC 78 17\n", ""},
        {"next KSN over counters with 11 one-bits", {"dukpt", "next-ksn", "--format", "hex", "FFFF9876543210E007FE"}, "", 0, "FFFF9876543210E00800\n", ""},
        {"next AES KSN", {"dukpt", "next-ksn", "--format", "hex", "1234567890123456FFFE8000"}, "", 0, "1234567890123456FFFF0000\n", ""},
        {"next KSN after the last", {"dukpt", "next-ksn", last}, "", 1, "", "keymint-cli dukpt next-ksn: KSN: counter 1FF800 is the last one; no counter follows"},
        {"next KSN past the end", {"dukpt", "next-ksn", "1234567890123456FFFFFFFF"}, "", 1, "", "keymint-cli dukpt next-ksn: KSN: counter FFFFFFFF is past the last one, FFFF0000"},

        {"KSN of 9 bytes", {"dukpt", "keys", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E000"}, "", 1, "", "keymint-cli dukpt keys: --ksn: 9 bytes: KSN is not 10 bytes (Triple-DES) or 12 bytes (AES)"},
        {"KSN not hex", {"dukpt", "keys", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E0000G"}, "", 1, "", "keymint-cli dukpt keys: --ksn: character 20 ('G') is not a hex digit"},
        {"KSN of the other scheme", {"dukpt", "keys", "--bdk", kAesBdk, "--ksn", kTdesKsn, "--scheme", "aes"}, "", 1, "", "keymint-cli dukpt keys: --ksn: 10 bytes: KSN length does not fit the scheme (Triple-DES 10 bytes, AES 12)"},
        {"unknown scheme", {"dukpt", "keys", "--bdk", kAesBdk, "--ksn", kTdesKsn, "--scheme", "des"}, "", 2, "", "keymint-cli dukpt keys: --scheme takes tdes or aes"},
        {"counter 0", {"dukpt", "keys", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E00000"}, "", 1, "", "keymint-cli dukpt keys: --ksn: counter 000000 belongs to the initial key; no transaction uses it"},
        {"counter 1FFFFF", {"dukpt", "pin", "encrypt", "--bdk", kTdesBdk, "--ksn", "FFFF98765432101FFFFF", "--pan", kPan, "1234"}, "", 1, "", "keymint-cli dukpt pin encrypt: --ksn: counter 1FFFFF is past the last one, 1FF800"},
        {"counter FFFFFFFF", {"dukpt", "keys", "--ik", kAesIk, "--ksn", "1234567890123456FFFFFFFF"}, "", 1, "", "keymint-cli dukpt keys: --ksn: counter FFFFFFFF is past the last one, FFFF0000"},
        {"counter of 11 one-bits", {"dukpt", "mac", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E007FF", "m"}, "", 1, "", "keymint-cli dukpt mac: --ksn: counter 0007FF has 11 one-bits; a device skips counters with more than 10"},
        {"Triple-DES BDK of 24 bytes", {"dukpt", "keys", "--bdk", kTdesBdk + "0123456789ABCDEF", "--ksn", kTdesKsn}, "", 1, "", "keymint-cli dukpt keys: key: 24 bytes, a Triple-DES DUKPT key has 16"},
        {"AES initial key of 20 bytes", {"dukpt", "keys", "--ik", kAesIk + "00000000", "--ksn", kAesKsn}, "", 1, "", "keymint-cli dukpt keys: key: 20 bytes, an AES DUKPT key has 16, 24 or 32"},
        {"block under another counter", {"dukpt", "pin", "decrypt", "--bdk", kTdesBdk, "--ksn", "FFFF9876543210E00003", "--pan", kPan, "1B9C1845EB993A7A"}, "", 1, "", "keymint-cli dukpt pin decrypt: PIN block does not open: control nibble is not the format's (wrong key, PAN or format?)"},
        {"AES working key in Triple-DES", {"dukpt", "keys", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--working-key", "aes128"}, "", 1, "", "keymint-cli dukpt keys: --working-key: aes128 is not allowed here (Triple-DES DUKPT takes tdes2)"},
        {"AES-256 from an AES-128 BDK", {"dukpt", "data", "encrypt", "--bdk", kAesBdk, "--ksn", kAesKsn, "--working-key", "aes256", "00"}, "", 1, "", "keymint-cli dukpt data encrypt: --working-key: aes256 is not allowed here (this BDK takes tdes2, tdes3, aes128)"},
        {"unknown working key", {"dukpt", "keys", "--bdk", kAesBdk, "--ksn", kAesKsn, "--working-key", "aes512"}, "", 2, "", "keymint-cli dukpt keys: --working-key takes tdes2, tdes3, aes128, aes192 or aes256"},
        {"data not whole blocks", {"dukpt", "data", "encrypt", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "0011223344"}, "", 1, "", "keymint-cli dukpt data encrypt: data: 5 bytes, not whole blocks of 8 bytes"},
        {"IV of 8 bytes for AES", {"dukpt", "data", "decrypt", "--bdk", kAesBdk, "--ksn", kAesKsn, "--iv", "0000000000000000", "00000000000000000000000000000000"}, "", 1, "", "keymint-cli dukpt data decrypt: --iv: 8 bytes, the IV is one block of 16"},
        {"MAC too long for Triple-DES", {"dukpt", "mac", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--length", "9", "m"}, "", 2, "", "keymint-cli dukpt mac: --length takes a number from 4 to 8"},
        {"PIN with a letter", {"dukpt", "pin", "encrypt", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--pan", kPan, "12a4"}, "", 1, "", "keymint-cli dukpt pin encrypt: PIN holds a character that is not a digit"},
        {"no PAN for format 0", {"dukpt", "pin", "encrypt", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "1234"}, "", 2, "", "keymint-cli dukpt pin encrypt: --pan: format 0 needs the PAN"},
        {"format 4 with a Triple-DES key", {"dukpt", "pin", "encrypt", "--bdk", kTdesBdk, "--ksn", kTdesKsn, "--pan", kPan, "--pin-format", "4", "1234"}, "", 1, "", "keymint-cli dukpt pin encrypt: PIN block format does not fit the working key (AES: 4; Triple-DES: 0, 1 or 3)"},
        {"no key", {"dukpt", "keys", "--ksn", kTdesKsn}, "", 2, "", "keymint-cli dukpt keys: the key is missing: give --bdk, --bdk-file, --bdk-env, --ik, --ik-file or --ik-env"},
        {"two keys", {"dukpt", "keys", "--bdk", kTdesBdk, "--ik", kTdesIk, "--ksn", kTdesKsn}, "", 2, "", "keymint-cli dukpt keys: give one key: --bdk, --bdk-file, --bdk-env, --ik, --ik-file or --ik-env"},
        {"initial key from an initial key", {"dukpt", "ik", "--ik", kTdesIk, "--ksn", kTdesKsn}, "", 2, "", "keymint-cli dukpt ik: the initial key comes from the BDK: give --bdk"},
        {"no KSN", {"dukpt", "keys", "--bdk", kTdesBdk}, "", 2, "", "keymint-cli dukpt keys: --ksn is missing"},
        {"unknown subcommand", {"dukpt", "derive"}, "", 2, "", "keymint-cli dukpt: the first argument is ik, keys, pin, mac, data or next-ksn"},
        {"pin without a direction", {"dukpt", "pin", "--bdk", kTdesBdk}, "", 2, "", "keymint-cli dukpt pin: the next argument is encrypt or decrypt"},
        {"key and PIN both on standard input", {"dukpt", "pin", "encrypt", "--bdk-file", "-", "--ksn", kTdesKsn, "--pan", kPan}, kTdesBdk + "\n", 2, "", "keymint-cli dukpt pin encrypt: standard input cannot give both the key and the text"},
        {"an AES BDK's KCV by CMAC (openssl mac CMAC over a zero block)", {"dukpt", "ik", "--bdk", kAesBdk, "--expect-kcv", "FF0BD7C455", "--ksn", kAesKsn, "--format", "hex"}, "", 0, "initial key: " + kAesIk + " (KCV cmac 05EF45)\n", ""},
        {"an initial key's KCV too long for its method", {"dukpt", "keys", "--ik", kTdesIk, "--expect-kcv", "AF8C07AABBCCDDEEFF", "--ksn", kTdesKsn}, "", 1, "", "keymint-cli dukpt keys: --expect-kcv: 9 bytes, a key check value has 1 to 8"},
        {"a mistyped key stopped by its KCV", {"dukpt", "keys", "--bdk", kTdesBdk, "--expect-kcv", "08D7B5", "--ksn", kTdesKsn}, "", 1, "", "keymint-cli dukpt keys: key: KCV mismatch: expected 08 D7 B5, computed 08 D7 B4"},
    }, {kTdesBdk, kTdesIk, kAesBdk, kAesIk, "1234"});
    // clang-format on
}

TEST(DukptCommand, KeysFromFilesAndTheEnvironment) {
    // The command line gets the name of the variable, not the key, so the value has to be in this
    // process's environment before the in-process run.
    ASSERT_TRUE(testing::SetEnvironment("KEYMINT_TEST_DUKPT_BDK", kAesBdk));
    const auto env = RunInProcess(Args({"dukpt", "ik", "--bdk-env", "KEYMINT_TEST_DUKPT_BDK",
                                        "--ksn", kAesKsn, "--format", "hex"}));
    // A failure here must not leave the test, or the variable would stay set for tests that run
    // later in the same process.
    EXPECT_EQ(env.status, 0) << env.err;
    // The label "initial key: " has 13 characters and the key 32 digits, together 45. The check
    // value that follows is left out of the comparison.
    EXPECT_EQ(env.out.substr(0, 45), "initial key: " + kAesIk);
    testing::UnsetEnvironment("KEYMINT_TEST_DUKPT_BDK");
    // Standard input can give the key here because the PIN block is an argument; the table shows
    // that asking it for both is refused. The newline after the key must not count as part of it.
    // The block is the one the table gets for PIN 1234.
    const auto stdinKey = RunInProcess(Args({"dukpt", "pin", "decrypt", "--ik-file", "-", "--ksn",
                                             kTdesKsn, "--pan", kPan, "1B9C1845EB993A7A"}),
                                       kTdesIk + "\n");
    EXPECT_EQ(stdinKey.status, 0) << stdinKey.err;
    EXPECT_EQ(stdinKey.out, "1234\n");
}

// Every operation and its way back through the command line, both schemes.
TEST(DukptCommand, RoundTrips) {
    // The third setup derives with AES but works with Triple-DES keys, so block size and PIN block
    // format must follow the working key rather than the BDK. The counters have several one-bits
    // (01F000 has five, 000A0000 two), so derivation takes more than the single step that counter
    // 1 needs.
    const struct {
        std::string bdk;
        std::string ksn;
        // Either empty or an option followed by its value: the trace below reads the second
        // element whenever the list is not empty.
        std::vector<std::string> extra;
        std::string pan;
    } setups[] = {
        {kTdesBdk, "FFFF9876543210E1F000", {}, kPan},
        {kAesBdk, "1234567890123456000A0000", {}, "4111111111111111"},
        {kAesBdk, "1234567890123456000A0000", {"--working-key", "tdes3"}, "4111111111111111"},
    };
    for (const auto& s : setups) {
        SCOPED_TRACE(s.ksn + (s.extra.empty() ? "" : " " + s.extra[1]));
        // Wraps an operation in what the setup has in common, "dukpt" in front and key, KSN and
        // format behind, so both directions of a round trip use the same key. The arguments are
        // taken by value because they are extended here.
        const auto run = [&](std::vector<std::string> args, const std::string& input = "") {
            args.insert(args.begin(), "dukpt");
            // Plain hex keeps a cipher text free of spaces, so it can be handed back as one
            // argument and compared digit by digit.
            args.insert(args.end(), {"--bdk", s.bdk, "--ksn", s.ksn, "--format", "hex"});
            args.insert(args.end(), s.extra.begin(), s.extra.end());
            return RunInProcess(args, input);
        };
        // The "-" takes the PIN from standard input, which is free because the BDK is on the
        // command line.
        const auto block = run({"pin", "encrypt", "--pan", s.pan, "-"}, "98765\n");
        ASSERT_EQ(block.status, 0) << block.err;
        // The block goes back just as it was printed, with its line end, so the argument has to be
        // accepted with that newline.
        const auto pin = run({"pin", "decrypt", "--pan", s.pan, block.out});
        EXPECT_EQ(pin.out, "98765\n") << pin.err;

        // The empty string stands for a request, the default direction. It is never passed on,
        // since an empty argument would be read as one more argument and not as a missing option.
        for (const std::string direction : {"", "--response"}) {
            // The text has 24 bytes: three blocks of Triple-DES, but one and a half of AES, where
            // the padding has to fill up to 32.
            std::vector<std::string> encrypt = {"data",      "encrypt", "--text",
                                                "--padding", "zeros",   "Request or response data"};
            if (!direction.empty()) encrypt.push_back(direction);
            const auto cipher = run(encrypt);
            // Stops here on failure, because the decryption below takes this output as its input.
            ASSERT_EQ(cipher.status, 0) << cipher.err;
            std::vector<std::string> decrypt = {"data", "decrypt", cipher.out};
            // Requests and responses have different data keys, so decrypting needs the same
            // direction as encrypting.
            if (!direction.empty()) decrypt.push_back(direction);
            const auto plain = run(decrypt);
            ASSERT_EQ(plain.status, 0) << plain.err;
            // These 48 digits are the 24 bytes of the text. Comparing no further leaves room for
            // zeros that the padding added at the end.
            EXPECT_EQ(plain.out.substr(0, 48), "52657175657374206F7220726573706F6E73652064617461");
        }
        const auto request = run({"mac", "message"});
        const auto response = run({"mac", "--response", "message"});
        ASSERT_EQ(request.status, 0) << request.err;
        // Message and KSN are the same in both runs, so the MACs differ only if --response really
        // selects another key.
        EXPECT_NE(request.out, response.out);
    }
}

}  // namespace
}  // namespace keymint
