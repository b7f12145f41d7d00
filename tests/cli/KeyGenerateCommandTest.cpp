// SPDX-License-Identifier: Apache-2.0
// keymint-cli key generate, in-process: the components XOR to the key, the
// check values are those kcv computes, the key stays hidden unless asked for.

#include <gtest/gtest.h>

#include <bit>
#include <nlohmann/json.hpp>

#include "codecs/UTHHexUtilities.h"
#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Checks generated keys by recomputing what belongs to them, since random keys have no fixed
// answers. The main test reads the JSON of key generate, rebuilds the key from its components with
// XorHex, tests it with OddParity and asks the kcv command, through Kcv, for each check value. Kcv
// cuts off the final newline and relies on the default length and spacing of kcv being those of
// the JSON fields. Two more tests cover when the key is shown and which options are refused.
std::string Kcv(const std::string& type, const std::string& keyHex, const char* method) {
    const auto r = RunInProcess({"kcv", "--key-type", type, "--kcv-method", method, keyHex});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.size() - 1);
}

// Needs at least one part, and none shorter than the first, whose length sets that of the result.
// A single part comes back as itself.
std::string XorHex(const std::vector<std::string>& parts) {
    // Zero bytes leave the first part unchanged under XOR; after that 0F and 3C, for example, give
    // 33.
    std::string x(HexToBytes(parts[0]).size(), '\0');
    for (const auto& p : parts) {
        const std::string bytes = HexToBytes(p);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] ^= bytes[i];
    }
    return BytesToHex(x);
}

// Each byte needs an odd number of one bits: 01 passes with one, 03 fails with two. An empty
// string passes, so the caller checks the length separately.
bool OddParity(const std::string& hex) {
    for (const char b : HexToBytes(hex)) {
        // std::popcount takes unsigned types only, so a plain char has to be cast first.
        if (std::popcount(static_cast<unsigned char>(b)) % 2 == 0) return false;
    }
    return true;
}

TEST(KeyGenerateCommand, ComponentsXorToTheKeyWithTheirCheckValues) {
    // The numbers are strings because they go to the command line as they are; std::stoul turns
    // them back for the checks. One component and nine are the ends of the permitted range.
    const struct {
        const char* type;
        const char* length;
        const char* components;
        const char* method;
    } cases[] = {
        {"des", "8", "2", "zeros"},  {"tdes", "16", "3", "zeros"}, {"tdes", "24", "3", "zeros"},
        {"tdes", "24", "2", "cmac"}, {"aes", "16", "3", "cmac"},   {"aes", "24", "1", "cmac"},
        {"aes", "32", "9", "cmac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.length + " bytes, " + c.components);
        // The JSON has a key field only with --show-key, and the comparison below needs it.
        const auto r = RunInProcess({"key", "generate", "--key-type", c.type, "--length", c.length,
                                     "--components", c.components, "--kcv-method", c.method,
                                     "--show-key", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json.at("key_type"), c.type);
        EXPECT_EQ(json.at("kcv_method"), c.method);
        const std::string key = json.at("key");
        EXPECT_EQ(HexToBytes(key).size(), std::stoul(c.length));
        std::vector<std::string> parts;
        for (const auto& part : json.at("components")) {
            parts.push_back(part.at("component"));
            // A component is as long as the key, so kcv can treat it as a key of the same type.
            EXPECT_EQ(part.at("kcv"), Kcv(c.type, parts.back(), c.method));
        }
        // This has to stop the test on a wrong count, because XorHex reads the first part without
        // checking that there is one.
        ASSERT_EQ(parts.size(), std::stoul(c.components));
        // The strings are compared, not the bytes, so BytesToHex must space its digits as the
        // command does.
        EXPECT_EQ(XorHex(parts), key);
        EXPECT_EQ(json.at("kcv"), Kcv(c.type, key, c.method));
        // AES keys have no parity bits. For the other types only the key is tested: the XOR of two
        // odd bytes is even, as 01 and 02 give 03, so two components cannot both have odd parity
        // when their key has it.
        if (std::string(c.type) != "aes") {
            EXPECT_TRUE(OddParity(key));
        }
    }
}

TEST(KeyGenerateCommand, TheKeyIsShownOnlyWhenAskedFor) {
    const auto hidden = RunInProcess(
        {"key", "generate", "--key-type", "tdes", "--length", "16", "--components", "3"});
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    // The line with the check value starts with "key KCV: ", which does not contain "key: ", so
    // this search finds only the key itself.
    EXPECT_EQ(hidden.out.find("key: "), std::string::npos);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text.
    EXPECT_EQ(hidden.out.rfind("component 1: ", 0), 0u);
    EXPECT_NE(hidden.out.find("\ncomponent 3: "), std::string::npos);
    EXPECT_NE(hidden.out.find("\nkey KCV: "), std::string::npos);
    const auto hiddenJson =
        nlohmann::json::parse(RunInProcess({"key", "generate", "--key-type", "aes", "--length",
                                            "32", "--components", "2", "--json"})
                                  .out);
    // The field must be absent, as an empty one would still be contained.
    EXPECT_FALSE(hiddenJson.contains("key"));

    const auto alone = RunInProcess({"key", "generate", "--key-type", "aes", "--length", "16"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    // Without --components and --show-key the key itself is printed, on the first line.
    EXPECT_EQ(alone.out.rfind("key: ", 0), 0u);
    // AES defaults to cmac, and the label says so; the Triple-DES output above has a plain "key
    // KCV: ".
    EXPECT_NE(alone.out.find("\nkey KCV (cmac): "), std::string::npos);
    // Two random keys of 128 bits are equal with a negligible chance, so equal outputs would mean
    // a repeated key.
    EXPECT_NE(alone.out,
              RunInProcess({"key", "generate", "--key-type", "aes", "--length", "16"}).out)
        << "a fresh key every time";
}

// 0 and 10 lie just outside the range of --components. A length that does not fit the type has
// status 2 here because it is an option, while kcv gives 1 for a key of the wrong length. CMAC
// with a DES key is well formed but impossible, and gets 1 as it does in kcv.
TEST(KeyGenerateCommand, Table) {
    // clang-format off
    testing::RunCommandCases({
        {"no subcommand", {"key"}, "", 2, "", "keymint-cli key: the first argument is generate"},
        {"no type", {"key", "generate", "--length", "16"}, "", 2, "", "keymint-cli key generate: --key-type takes des, tdes or aes"},
        {"no length", {"key", "generate", "--key-type", "tdes"}, "", 2, "", "keymint-cli key generate: --length: --key-type tdes takes 16 or 24 bytes"},
        {"a length that does not fit", {"key", "generate", "--key-type", "aes", "--length", "8"}, "", 2, "",
         "keymint-cli key generate: --length: --key-type aes takes 16, 24 or 32 bytes"},
        {"ten components", {"key", "generate", "--key-type", "des", "--length", "8", "--components", "10"}, "", 2, "",
         "keymint-cli key generate: --components takes a number from 1 to 9"},
        {"no components", {"key", "generate", "--key-type", "des", "--length", "8", "--components", "0"}, "", 2, "",
         "keymint-cli key generate: --components takes a number from 1 to 9"},
        {"raw output", {"key", "generate", "--key-type", "des", "--length", "8", "--format", "raw"}, "", 2, "",
         "keymint-cli key generate: --format: a key and its components need a text format: spaced, hex or base64"},
        {"CMAC of a DES key", {"key", "generate", "--key-type", "des", "--length", "8", "--kcv-method", "cmac"}, "", 1, "",
         "keymint-cli key generate: --kcv-method cmac: CMAC takes a Triple-DES or AES key, not DES"},
    }, {});
    // clang-format on
}

}  // namespace
}  // namespace keymint
