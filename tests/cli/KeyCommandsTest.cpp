// variants and kcv, in-process. Known answers from the openssl command line
// (des-ecb and des-ede-cbc over eight zero bytes) and from the variant masks
// 1111, 2222, 4444, 8888 and CCCC.

#include <gtest/gtest.h>

#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::RunInProcess;

const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";

TEST(KeyCommands, VariantsPrintsTheFiveLabelledVariantsForAnySpellingOfTheKey) {
    const std::string expected =
        "TC: 10 32 54 76 98 BA DC FE EF CD AB 89 67 45 23 01\n"
        "MAC Send: 23 01 67 45 AB 89 EF CD DC FE 98 BA 54 76 10 32\n"
        "MAC Receive: 45 67 01 23 CD EF 89 AB BA 98 FE DC 32 10 76 54\n"
        "Encryption: 89 AB CD EF 01 23 45 67 76 54 32 10 FE DC BA 98\n"
        "PIN: CD EF 89 AB 45 67 01 23 32 10 76 54 BA 98 FE DC\n";
    for (const std::string& key :
         {kKey, std::string("01 23 45 67 89 ab cd ef fe dc ba 98 76 54 32 10")}) {
        const auto r = RunInProcess({"variants", key});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

TEST(KeyCommands, VariantsOfAKeyThatIsNot16BytesIsError2) {
    for (const char* key :
         {"", "0123456789ABCDEFFEDCBA98765432", "0123456789ABCDEFFEDCBA987654321000"}) {
        SCOPED_TRACE(key);
        const auto r = RunInProcess({"variants", key});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error 2\n");
    }
}

TEST(KeyCommands, KcvOfDesAndTwoKeyTripleDesKeys) {
    struct Case {
        std::string key;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"0123456789ABCDEF", 0, "D5 D4 4F\n"},
        {kKey, 0, "08 D7 B4\n"},
        // K1 equal to K2 is single DES under K1.
        {"0123456789ABCDEF0123456789ABCDEF", 0, "D5 D4 4F\n"},
        {"0123456789ABCD", 1, ""},
        {kKey + "0011223344556677", 1, ""},  // three-key Triple-DES is not offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = RunInProcess({"kcv", c.key});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.status != 0) {
            EXPECT_NE(r.err.find("8 or 16 bytes"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(c.key), std::string::npos) << "the key must not be echoed";
        }
    }
}

}  // namespace
}  // namespace keymint
