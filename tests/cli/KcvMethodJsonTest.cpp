// SPDX-License-Identifier: Apache-2.0
// Every command with --json names a check value's method one way: "zeros"
// or "cmac", as kcv_method (or as method beside a key block's check value).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/RunInProcess.h"

namespace keymint::testing {
namespace {

// Every method named anywhere in the object, in the order met.
void CollectMethods(const nlohmann::json& json, bool inCheckValue,
                    std::vector<std::string>& methods) {
    // Items of an array start with the flag off, so a plain "method" in an item is collected only
    // from that item's own kcv or kbpk_kcv object.
    if (json.is_array()) {
        for (const auto& item : json) CollectMethods(item, false, methods);
        return;
    }
    if (!json.is_object()) return;
    // nlohmann::json keeps an object's members sorted by name, so the order met is alphabetical,
    // not the order printed. The front and back checks on dukpt keys depend on this.
    for (const auto& [name, value] : json.items()) {
        // In {"kcv": {"method": "zeros"}} the outer call turns the flag on for the inner object,
        // which then yields "zeros"; a "method" elsewhere is passed over. A method that is not a
        // string makes get throw, which fails the test.
        if (name == "kcv_method" || (inCheckValue && name == "method"))
            methods.push_back(value.get<std::string>());
        else
            CollectMethods(value, name == "kcv" || name == "kbpk_kcv", methods);
    }
}

struct JsonCommand {
    std::vector<std::string> args;
    // Compared as a whole list: a missing, extra or reordered method fails as a wrong word does.
    std::vector<std::string> methods;  // as they must stand
};

const std::string kTdesKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kAesKey = "2B96DC16D895EAC5D16AA9E46EF442DD";
const std::string kAesBdk = "FEDCBA9876543210F1F1F1F1F1F1F1F1";
const std::string kDBlockKbpk = "FEDCBA9876543210F1F1F1F1F1F1F1F1";

// The two dukpt ik rows both give a 16-byte BDK; the KSN has 10 bytes where zeros is expected and
// 12 where cmac is.
TEST(KcvMethodJson, EveryCommandSpellsTheMethodZerosOrCmac) {
    // clang-format off
    const JsonCommand commands[] = {
        {{"kcv", "--json", kTdesKey}, {"zeros"}},
        {{"kcv", "--json", "--key-type", "aes", kAesKey}, {"cmac"}},
        {{"kcv", "--json", "--kcv-method", "cmac", kTdesKey}, {"cmac"}},
        {{"variants", "--json", "--kcv", kTdesKey}, std::vector<std::string>(5, "zeros")},
        {{"key", "generate", "--json", "--key-type", "aes", "--length", "16"}, {"cmac"}},
        {{"dukpt", "ik", "--json", "--bdk", kTdesKey, "--ksn", "FFFF9876543210E00001"}, {"zeros"}},
        {{"dukpt", "ik", "--json", "--bdk", kAesBdk, "--ksn", "123456789012345600000001"}, {"cmac"}},
        {{"key-block", "wrap", "--json", "--version", "D", "--usage", "P0", "--algorithm", "A",
          "--mode", "E", "--kbpk", kDBlockKbpk, kAesKey}, {"cmac"}},
        {{"key-block", "wrap", "--json", "--version", "B", "--usage", "P0", "--algorithm", "T",
          "--mode", "E", "--kbpk", kTdesKey, kTdesKey}, {"zeros"}},
    };
    // clang-format on
    for (const JsonCommand& c : commands) {
        const std::string line = nlohmann::json(c.args).dump();
        const CliResult r = RunInProcess(c.args);
        // Stops here on failure, since parsing output that is not JSON would throw and hide the
        // command's own message.
        ASSERT_EQ(r.status, 0) << line << ": " << r.err;
        std::vector<std::string> methods;
        CollectMethods(nlohmann::json::parse(r.out), false, methods);
        EXPECT_EQ(methods, c.methods) << line;
    }
    // dukpt keys: AES keys by cmac, Triple-DES working keys by zeros.
    const CliResult keys = RunInProcess({"dukpt", "keys", "--json", "--bdk", kAesBdk, "--ksn",
                                         "123456789012345600000001", "--working-key", "tdes2"});
    ASSERT_EQ(keys.status, 0) << keys.err;
    std::vector<std::string> methods;
    CollectMethods(nlohmann::json::parse(keys.out), false, methods);
    // The count comes first because front and back are undefined on an empty vector.
    ASSERT_EQ(methods.size(), 10u);
    EXPECT_EQ(methods.front(), "cmac");
    EXPECT_EQ(methods.back(), "zeros");
    for (const std::string& method : methods) EXPECT_TRUE(method == "zeros" || method == "cmac");
}

}  // namespace
}  // namespace keymint::testing
