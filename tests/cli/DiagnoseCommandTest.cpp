// SPDX-License-Identifier: Apache-2.0
// keymint-cli diagnose, in-process, on cipher texts and MACs that encrypt and
// mac make under a chosen key use.

#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// The two halves differ, so Triple-DES under this key does not shrink to single DES. The table
// cuts it to 30 digits to get a key of 15 bytes.
const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kMessage = "Amount 12.50";     // 12 bytes: padding on and off pad alike
// Two whole blocks, so padding on and padding off give different cipher texts and each one matches
// under a single padding setting.
const std::string kBlocks = "Amount: 0012.50!";  // 16 bytes

// Runs the command line in-process and returns the first line of its output without the newline,
// ready to be an argument of diagnose. A failed run is reported but does not stop the caller,
// which then goes on with whatever was printed.
std::string Made(const std::vector<std::string>& args) {
    const auto r = RunInProcess(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
}

// The mac command is given the variant itself as its key, so the variant is worked out here rather
// than named with --use as for encrypt. Variant 1 is the one the MAC rows expect diagnose to call
// MAC Send.
std::string MacSendVariant() {
    std::string variant;
    TSECep2Security(0).KeyVariant(1, HexToBytes(kKey), variant);
    return BytesToHex(variant);
}

// A row holds its name, arguments, standard input, exit status, standard output and error text.
// Status 1 stands for no match or unusable data, 2 for a wrong set of options. Rows cut the spaced
// hex by characters: n bytes take 3n - 1, so 35 characters are 12 bytes and 11 are 4.
TEST(DiagnoseCommand, Table) {
    const std::string pinCipher = Made({"encrypt", "--use", "pin", kKey, kBlocks});
    // Without padding there is nothing to recognise in the decrypted text, so this cipher text is
    // found with its message and must fail when given alone.
    const std::string plainNoPad = Made({"encrypt", "--no-padding", kKey, kBlocks});
    // The 12 bytes leave the last block half full and it is filled either way, hence two matching
    // lines for one cipher text.
    const std::string sendCipher = Made({"encrypt", "--use", "mac-send", kKey, kMessage});
    const std::string mac =
        Made({"mac", "--algorithm", "1", "--padding", "2", MacSendVariant(), kBlocks});
    // Shared start of both no-match errors; each row adds what else was varied. Six keys with two
    // paddings make 12 trials for a cipher text, and with two algorithms and three padding methods
    // 36 for a MAC.
    const std::string tried =
        "keymint-cli diagnose: no match: tried the plain key and the five variants";
    // clang-format off
    testing::RunCommandCases({
        {"cipher, padding on", {"diagnose", kKey, "--message", kBlocks, "--cipher", pinCipher}, "", 0, "matches: Variant PIN, padding on\n", ""},
        {"cipher, padding off", {"diagnose", kKey, "--hex-message", BytesToHex(kBlocks), "--cipher", plainNoPad}, "", 0, "matches: Plain key, padding off\n", ""},
        {"a message that pads alike", {"diagnose", kKey, "--message", kMessage, "--cipher", sendCipher}, "", 0, "matches: Variant MAC Send, padding on\nmatches: Variant MAC Send, padding off\n", ""},
        {"message on stdin", {"diagnose", "--message", "-", "--cipher", pinCipher, kKey}, kBlocks, 0, "matches: Variant PIN, padding on\n", ""},
        {"no match", {"diagnose", kKey, "--message", "Amount: 0012.5!!", "--cipher", pinCipher}, "", 1, "", tried + ", padding on and off"},
        {"cipher alone", {"diagnose", kKey, "--cipher", pinCipher}, "", 0, "well-formed padding: Variant PIN, message of 16 bytes\n", ""},
        {"cipher alone, no padding", {"diagnose", kKey, "--cipher", plainNoPad}, "", 1, "", "keymint-cli diagnose: no well-formed padding: tried the plain key and the five variants (was the padding off at the sender?)"},
        {"MAC", {"diagnose", kKey, "--message", kBlocks, "--mac", mac}, "", 0, "matches: Variant MAC Send, algorithm 1, padding method 2\n", ""},
        {"MAC of 4 bytes", {"diagnose", kKey, "--message", kBlocks, "--mac", mac.substr(0, 11)}, "", 0, "matches: Variant MAC Send, algorithm 1, padding method 2\n", ""},
        {"MAC, no match", {"diagnose", kKey, "--message", kMessage, "--mac", mac}, "", 1, "", tried + ", algorithms 1 and 3, padding methods 1, 2 and 3"},
        {"neither --cipher nor --mac", {"diagnose", kKey, "--message", kBlocks}, "", 2, "", "keymint-cli diagnose: give --cipher HEX or --mac HEX"},
        {"both", {"diagnose", kKey, "--message", kBlocks, "--cipher", pinCipher, "--mac", mac}, "", 2, "", "keymint-cli diagnose: give --cipher HEX or --mac HEX"},
        {"two messages", {"diagnose", kKey, "--message", kBlocks, "--hex-message", "41", "--cipher", pinCipher}, "", 2, "", "keymint-cli diagnose: give the message once: --message TEXT or --hex-message HEX"},
        {"MAC without a message", {"diagnose", kKey, "--mac", mac}, "", 2, "", "keymint-cli diagnose: --mac needs the message: --message TEXT or --hex-message HEX"},
        {"stdin twice", {"diagnose", "--key-file", "-", "--message", "-", "--cipher", pinCipher}, kKey, 2, "", "keymint-cli diagnose: standard input can give one of the key and the texts"},
        {"cipher of 12 bytes", {"diagnose", kKey, "--cipher", pinCipher.substr(0, 35)}, "", 1, "", "keymint-cli diagnose: --cipher: 12 bytes, not a whole number of 8-byte blocks"},
        {"cipher not hex", {"diagnose", kKey, "--cipher", "00112233445566GG"}, "", 1, "", "keymint-cli diagnose: --cipher: character 15 ('G') is not a hex digit"},
        {"MAC of 3 bytes", {"diagnose", kKey, "--message", kBlocks, "--mac", "01 02 03"}, "", 1, "", "keymint-cli diagnose: --mac: 3 bytes, a MAC has 4 to 8"},
        {"message of 249 bytes", {"diagnose", kKey, "--message", std::string(249, 'm'), "--cipher", pinCipher}, "", 1, "", "keymint-cli diagnose: message: 249 bytes, a Triple-DES message has at most 248"},
        {"key of 15 bytes", {"diagnose", kKey.substr(0, 30), "--cipher", pinCipher}, "", 1, "", "keymint-cli diagnose: key: 15 bytes, a double-length key has 16"},
    }, {kKey, kKey.substr(0, 30), MacSendVariant()});
    // clang-format on
}

}  // namespace
}  // namespace keymint
