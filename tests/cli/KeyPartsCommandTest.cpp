// SPDX-License-Identifier: Apache-2.0
// keymint-cli key-parts, in-process. Key check values from the openssl
// command line (des-ede-cbc, zero IV, -nopad, eight zero bytes).

#include <gtest/gtest.h>

#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Three components with odd parity, and their KCVs: 08 D7 B4, A8 B7 B5, 93 DC F8.
const std::string kPartA = "0123456789ABCDEFFEDCBA9876543210";
// The byte 13 has three one bits, so its parity is odd, and repeating it makes sums easy to check
// by hand: 01 XOR 13 is 12, 23 XOR 13 is 30.
const std::string kPartB = "13131313131313131313131313131313";
const std::string kPartC = "F1E0D3C2B5A49786F1E0D3C2B5A49786";
// A XOR B (KCV 62 A9 AF, even parity in every byte) and A XOR B XOR C (KCV
// 12 5E 25, odd parity).
const std::string kAB = "12 30 56 74 9A B8 DE FC ED CF A9 8B 65 47 21 03\n";
// XOR adds parities: two odd bytes give an even one, and a third odd byte makes it odd again. The
// first byte goes 01 XOR 13 = 12 (two one bits), then 12 XOR F1 = E3 (five one bits).
const std::string kABC = "E3 D0 85 B6 2F 1C 49 7A 1C 2F 7A 49 D0 E3 B6 85\n";

TEST(KeyPartsCommand, CombineShowsEveryCheckValue) {
    // Standard output holds the key alone, while check values and the warning go to standard
    // error, so a pipe from this command carries nothing but the key.
    const auto two = RunInProcess({"key-parts", "combine", kPartA, kPartB});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.out, kAB);
    // Compared as a whole, so the order counts: components numbered from 1 as they were given,
    // then the combined key, then the warning.
    EXPECT_EQ(two.err,
              "component 1 KCV: 08 D7 B4\n"
              "component 2 KCV: A8 B7 B5\n"
              "key KCV: 62 A9 AF\n"
              "keymint-cli key-parts combine: warning: the key has even parity in every byte of "
              "16; \"key-parts adjust\" sets odd parity\n");

    // The input mixes a plain line end, a CR LF and an empty line. Neither the CR nor the empty
    // line may count as component text, or the numbering and the key below would change.
    const auto three = RunInProcess({"key-parts", "combine", "-"},
                                    kPartA + "\n" + kPartB + "\r\n\n" + kPartC + "\n");
    EXPECT_EQ(three.status, 0);
    EXPECT_EQ(three.out, kABC);
    // No warning here, as the third component brings every byte back to odd parity.
    EXPECT_EQ(three.err,
              "component 1 KCV: 08 D7 B4\n"
              "component 2 KCV: A8 B7 B5\n"
              "component 3 KCV: 93 DC F8\n"
              "key KCV: 12 5E 25\n");

    // The expected value is wrong in its last digit only (26 for 25), so a comparison that stopped
    // after two bytes would let it pass.
    const auto mismatch =
        RunInProcess({"key-parts", "combine", "--expect-kcv", "125E26", kPartA, kPartB, kPartC});
    EXPECT_EQ(mismatch.status, 1);
    EXPECT_EQ(mismatch.out, "") << "no key when the check value differs";
    EXPECT_NE(mismatch.err.find("component 3 KCV: 93 DC F8\n"), std::string::npos)
        << "the components' values show which one was mistyped";
    // The value typed as 125E26 comes back in spaced pairs, in the same form as the computed one,
    // so the two can be compared by eye.
    EXPECT_NE(
        mismatch.err.find("keymint-cli key-parts combine: key: KCV mismatch: expected 12 5E 26, "
                          "computed 12 5E 25\n"),
        std::string::npos);
}

// Status 2 marks a wrong command line and status 1 input that was read and refused: a single
// component is 2 as an argument but 1 from standard input. An expected KCV may be shorter than the
// computed one: "12 5E" matches 12 5E 25. The first component must have a known key length, and
// later ones are measured against it. Characters and bytes count from 1: 00 and 11, with no and
// two one bits, are bytes 1 and 16. Adjusting flips the lowest bit of an even byte, 12 to 13 or ED
// to EC, and leaves odd bytes alone.
TEST(KeyPartsCommand, Table) {
    // clang-format off
    testing::RunCommandCases({
        {"expected KCV", {"key-parts", "combine", "--expect-kcv", "12 5E", "--format", "hex", kPartA, kPartB, kPartC}, "", 0, "E3D085B62F1C497A1C2F7A49D0E3B685\n", "component 1 KCV: 08 D7 B4"},
        {"quiet: no warning, KCVs still", {"key-parts", "combine", "-q", kPartA, kPartB}, "", 0, kAB, "component 1 KCV: 08 D7 B4"},
        {"one component", {"key-parts", "combine", kPartA}, "", 2, "", "keymint-cli key-parts combine: 1 component; combine takes 2 or 3"},
        {"four on stdin", {"key-parts", "combine", "-"}, kPartA + "\n" + kPartA + "\n" + kPartA + "\n" + kPartA + "\n", 1, "", "keymint-cli key-parts combine: 4 components; combine takes 2 or 3"},
        {"one on stdin", {"key-parts", "combine", "-"}, kPartA + "\n", 1, "", "keymint-cli key-parts combine: 1 component; combine takes 2 or 3"},
        {"stdin mixed with arguments", {"key-parts", "combine", kPartA, "-"}, kPartB, 2, "", "keymint-cli key-parts combine: \"-\" stands alone: all components from standard input, one a line"},
        {"bad hex", {"key-parts", "combine", kPartA, "0123456789ABCDEFFEDCBA987654321G"}, "", 1, "", "keymint-cli key-parts combine: component 2: character 32 ('G') is not a hex digit"},
        {"wrong length", {"key-parts", "combine", kPartA, kPartB.substr(0, 30)}, "", 1, "", "keymint-cli key-parts combine: component 2: 15 bytes, component 1 has 16"},
        {"first of a wrong length", {"key-parts", "combine", kPartB.substr(0, 30), kPartA}, "", 1, "",
         "keymint-cli key-parts combine: component 1: 15 bytes, a component has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); --key-type aes names a 16- or 24-byte AES key"},
        {"DES components named Triple-DES", {"key-parts", "combine", "--key-type", "tdes", "0123456789ABCDEF", "0123456789ABCDEF"}, "", 1, "",
         "keymint-cli key-parts combine: component 1: 8 bytes, --key-type tdes takes 16 or 24 bytes"},
        {"lengths differ", {"key-parts", "combine", kPartA, "0123456789ABCDEF"}, "", 1, "", "keymint-cli key-parts combine: component 2: 8 bytes, component 1 has 16"},
        {"odd parity", {"key-parts", "parity", kPartA}, "", 0, "odd parity in all 16 bytes\n", ""},
        {"DES key", {"key-parts", "parity", "0123456789ABCDEF"}, "", 0, "odd parity in all 8 bytes\n", ""},
        {"even bytes", {"key-parts", "parity", "0023456789ABCDEFFEDCBA9876543211"}, "", 1, "", "keymint-cli key-parts parity: even parity in bytes 1, 16 of 16"},
        {"one even byte", {"key-parts", "parity", "0123456789ABCDEE"}, "", 1, "", "keymint-cli key-parts parity: even parity in byte 8 of 8"},
        {"parity of a 15-byte key", {"key-parts", "parity", kPartA.substr(0, 30)}, "", 1, "",
         "keymint-cli key-parts parity: key: 15 bytes, a key has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); --key-type aes names a 16- or 24-byte AES key"},
        {"parity of a three-key key", {"key-parts", "parity", kPartA + "0123456789ABCDEF"}, "", 0, "odd parity in all 24 bytes\n", ""},
        {"parity of an AES key", {"key-parts", "parity", "--key-type", "aes", kPartA}, "", 1, "",
         "keymint-cli key-parts parity: parity does not apply to an AES key: every one of its bits is key"},
        {"adjust of a 32-byte key", {"key-parts", "adjust", kPartA + kPartA}, "", 1, "",
         "keymint-cli key-parts adjust: parity does not apply to an AES key: every one of its bits is key"},
        {"adjust", {"key-parts", "adjust", "123056749AB8DEFCEDCFA98B65472103"}, "", 0, "13 31 57 75 9B B9 DF FD EC CE A8 8A 64 46 20 02\n", ""},
        {"adjust from a key file on stdin", {"key-parts", "adjust", "--key-file", "-"}, kPartA, 0, "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10\n", ""},
        {"no subcommand", {"key-parts"}, "", 2, "", "keymint-cli key-parts: the first argument is combine, parity or adjust"},
    }, {kPartA, kPartB, kPartC, kPartB.substr(0, 30)});
    // clang-format on
}

// Three-key and AES components; AES check values by CMAC, named so. Check
// values from the openssl command line (enc -des-ede3 over a zero block;
// mac -cipher AES-128-CBC ... CMAC over a zero block).
TEST(KeyPartsCommand, CombinesThreeKeyAndAesComponents) {
    // The third part repeats the first, so K3 equals K1 and Triple-DES gives the same result as
    // under the 16-byte key. That is why the check values below equal those of the two-part test
    // above.
    const std::string three = kPartA + "0123456789ABCDEF";
    const std::string threeB = kPartB + "1313131313131313";
    const auto tdes = RunInProcess({"key-parts", "combine", three, threeB});
    EXPECT_EQ(tdes.status, 0);
    // The last eight bytes repeat the first eight, because both components do.
    EXPECT_EQ(tdes.out,
              "12 30 56 74 9A B8 DE FC ED CF A9 8B 65 47 21 03 12 30 56 74 9A B8 DE FC\n");
    // Cutting at the program's name leaves out the parity warning, so only the check values are
    // compared and the warning's wording for 24 bytes is not fixed here.
    EXPECT_EQ(tdes.err.substr(0, tdes.err.find("keymint-cli")),
              "component 1 KCV: 08 D7 B4\n"
              "component 2 KCV: A8 B7 B5\n"
              "key KCV: 62 A9 AF\n");

    // A 16-byte key could be Triple-DES or AES, and its length cannot tell which, so --key-type
    // decides. The XOR is the same as before; only the check values and the parity rule change.
    const auto aes = RunInProcess({"key-parts", "combine", "--key-type", "aes", kPartA, kPartB});
    EXPECT_EQ(aes.status, 0);
    EXPECT_EQ(aes.out, kAB);
    EXPECT_EQ(aes.err,
              "component 1 KCV (cmac): 20 90 A6\n"
              "component 2 KCV (cmac): BA 64 F0\n"
              "key KCV (cmac): 53 9A 49\n")
        << "no parity warning for AES";
    // Shows that 539A49 is accepted under the default method for AES, so the failure in the next
    // run can come only from --kcv-method.
    const auto expected = RunInProcess(
        {"key-parts", "combine", "--key-type", "aes", "--expect-kcv", "539A49", kPartA, kPartB});
    EXPECT_EQ(expected.status, 0);
    const auto zeros = RunInProcess({"key-parts", "combine", "--key-type", "aes", "--kcv-method",
                                     "zeros", "--expect-kcv", "539A49", kPartA, kPartB});
    EXPECT_EQ(zeros.status, 1) << "the zeros method gives another value";
    EXPECT_EQ(zeros.out, "");
}

}  // namespace
}  // namespace keymint
