// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "cli/CliArguments.h"

namespace keymint {
namespace {

// Feeds ParseArguments short command lines and checks how it sorts them into positionals, values
// and flags, or which problem it reports. The two known options are one that takes a value (true)
// and one that is a bare flag (false).
const std::vector<KnownOption> kKnown = {{"--mode", true}, {"--hex", false}};

TEST(CliArguments, OptionsStandAnywhereAndDashesEndThem) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> positionals;
        std::string mode;  // "" when not given
        bool hex;
    };
    // --mode takes the next argument whatever it looks like, so in the last row --hex becomes its
    // value and the flag stays unset.
    const Case cases[] = {
        {{"a", "--mode", "cbc", "b"}, {"a", "b"}, "cbc", false},
        {{"--mode=cfb", "a"}, {"a"}, "cfb", false},
        {{"--mode=", "a"}, {"a"}, "", false},  // an empty value is a value
        {{"a", "--hex"}, {"a"}, "", true},
        {{"-", "--hex"}, {"-"}, "", true},  // "-" is standard input, not an option
        {{"--", "--hex", "-x"}, {"--hex", "-x"}, "", false},
        {{"--mode", "--hex"}, {}, "--hex", false},  // a value may begin with dashes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParsedArguments parsed;
        std::string problem;
        ASSERT_TRUE(ParseArguments(c.args, kKnown, parsed, problem)) << problem;
        EXPECT_EQ(parsed.positionals, c.positionals);
        EXPECT_EQ(parsed.values.count("--mode") ? parsed.values.at("--mode") : "", c.mode);
        EXPECT_EQ(parsed.flags.count("--hex") == 1, c.hex);
    }
}

TEST(CliArguments, ProblemsNameTheOptionButNeverAValue) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // A key typed in the wrong place must not reach the message: the name is cut at '=', and an
    // argument with a single dash is not quoted at all, as the whole of it may be a value.
    const Case cases[] = {
        {{"--key=00112233"}, "unknown option --key"},
        {{"-00112233"}, "unknown option"},
        {{"--mode", "a", "--mode", "b"}, "option --mode given twice"},
        {{"--hex=1"}, "option --hex takes no value"},
        {{"x", "--mode"}, "option --mode needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParsedArguments parsed;
        std::string problem;
        EXPECT_FALSE(ParseArguments(c.args, kKnown, parsed, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
}  // namespace keymint
