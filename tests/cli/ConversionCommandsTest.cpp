// The four conversions, in-process, with the window's examples.

#include <gtest/gtest.h>

#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::RunInProcess;

struct Case {
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    std::string out;
    std::string errPart;  // "" when standard error must stay empty
};

TEST(ConversionCommands, Table) {
    const std::string binary("A\0\x1A\xFF\r\n", 6);
    const Case cases[] = {
        {{"hex-to-base64", "41 42 43"}, "", 0, "QUJD\n", ""},
        {{"hex-to-base64", "4142"}, "", 0, "QUI=\n", ""},
        {{"hex-to-base64"}, "41\n42\n43\n", 0, "QUJD\n", ""},
        {{"hex-to-base64", ""}, "", 0, "\n", ""},
        {{"base64-to-hex", "QUJD"}, "", 0, "41 42 43\n", ""},
        {{"base64-to-hex", "-"}, "QU\nJD\n", 0, "41 42 43\n", ""},
        {{"base64-to-hex", " "}, "", 0, "\n", ""},
        {{"ascii-to-hex", "AB\r\nC"}, "", 0, "41 42 0D 0A 43\n", ""},
        {{"ascii-to-hex"}, binary, 0, "41 00 1A FF 0D 0A\n", ""},
        {{"ascii-to-hex", ""}, "", 0, "\n", ""},
        {{"hex-to-ascii", "41 42 00 43"}, "", 0, std::string("AB\0C", 4), ""},
        {{"hex-to-ascii"}, "41 00 1A FF 0D 0A", 0, binary, ""},
        {{"hex-to-ascii", "4"}, "", 0, "", ""},
        // A Base64 fault still prints what was decoded before it.
        {{"base64-to-hex", "YQ"}, "", 1, "\n", "Base64 fault 3:"},
        {{"base64-to-hex", "YQ==YQ=="}, "", 1, "61\n", "Base64 fault 4:"},
        {{"base64-to-hex", "YWI=YWJj"}, "", 1, "61 62\n", "Base64 fault 4:"},
        {{"base64-to-hex", "YQ=j"}, "", 1, "61\n", "Base64 fault 5:"},
        {{"base64-to-hex", "YWJj===="}, "", 1, "61 62 63\n", "Base64 fault 2:"},
        {{"ascii-to-hex", "a", "b"}, "", 2, "", "too many arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " stdin " +
                     ::testing::PrintToString(c.input));
        const auto r = RunInProcess(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.errPart.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
}

TEST(ConversionCommands, AsciiToHexAndBackGivesEveryByteBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto hex = RunInProcess({"ascii-to-hex"}, all);
    ASSERT_EQ(hex.status, 0);
    const auto back = RunInProcess({"hex-to-ascii", hex.out});
    EXPECT_EQ(back.out, all);
    const auto base64 = RunInProcess({"hex-to-base64"}, hex.out);
    const auto hexAgain = RunInProcess({"base64-to-hex"}, base64.out);
    EXPECT_EQ(hexAgain.out, hex.out);
}

}  // namespace
}  // namespace keymint
