// SPDX-License-Identifier: Apache-2.0
// The start-up self-test: the standard answers pass, and each case fails on
// its own when one of its answers is wrong.

#include <gtest/gtest.h>

#include <functional>

#include "ep2/SelfTest.h"

namespace keymint {
namespace {

TEST(SelfTest, StandardAnswersPass) {
    const auto results = RunSelfTest();
    ASSERT_EQ(results.size(), 5u);
    for (const TSelfTestResult& r : results) EXPECT_TRUE(r.Passed) << r.Name;
    EXPECT_TRUE(SelfTestPassed(results));
}

struct BrokenCase {
    const char* name;  // the one case that must fail
    std::function<void(TKnownAnswers&)> breakIt;
};

TEST(SelfTest, OneWrongAnswerFailsItsCaseOnly) {
    const BrokenCase cases[] = {
        {"DES", [](TKnownAnswers& a) { a.DesCipher = "3F A4 0E 8A 98 4D 48 14"; }},
        {"Triple-DES", [](TKnownAnswers& a) { a.TdesCipher[0] = 'C'; }},
        {"Key variant", [](TKnownAnswers& a) { a.VariantIndex = 2; }},
        {"Key check value", [](TKnownAnswers& a) { a.Kcv = "08 D7 B5"; }},
        {"Base64", [](TKnownAnswers& a) { a.Base64Text = "AP9lcDJ="; }},
        {"DES", [](TKnownAnswers& a) { a.DesKey = "01 23"; }},  // the cipher throws
    };
    for (const BrokenCase& c : cases) {
        TKnownAnswers answers = StandardKnownAnswers();
        c.breakIt(answers);
        const auto results = RunSelfTest(answers);
        EXPECT_FALSE(SelfTestPassed(results)) << c.name;
        for (const TSelfTestResult& r : results) {
            EXPECT_EQ(r.Passed, r.Name != c.name) << "broken " << c.name << ", case " << r.Name;
        }
    }
}

}  // namespace
}  // namespace keymint
