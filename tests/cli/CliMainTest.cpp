// SPDX-License-Identifier: Apache-2.0
// The program's frame: help, version, wrong usage, and that a key never
// reaches standard error.

#include <gtest/gtest.h>

#include <regex>

#include "KeymintVersion.h"
#include "cli/CliCommands.h"
#include "cli/CliUsage.h"
#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::RunInProcess;

const char* const kCommands[] = {"variants",     "kcv",           "encrypt",
                                 "decrypt",      "hex-to-base64", "base64-to-hex",
                                 "ascii-to-hex", "hex-to-ascii",  "des-file"};

TEST(CliMain, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--version", "-V"}) {
        const auto version = RunInProcess({option});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string("keymint-cli ") + kVersion + "\n");
    }
    // A release's number, or the last release's with "+dev" after it.
    EXPECT_TRUE(std::regex_match(kVersion, std::regex(R"([0-9]+\.[0-9]+\.[0-9]+(\+dev)?)")))
        << kVersion;

    const auto help = RunInProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* command : kCommands) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
        const auto commandHelp = RunInProcess({command, "--help"});
        EXPECT_EQ(commandHelp.status, 0) << command;
        EXPECT_EQ(commandHelp.out.rfind(std::string("Usage: keymint-cli ") + command, 0), 0u)
            << commandHelp.out;
        EXPECT_EQ(commandHelp.err, "");
        EXPECT_EQ(RunInProcess({command, "-h"}).out, commandHelp.out);
    }
    // What the manual page is made from: the key options and every exit status.
    for (const char* part :
         {"--key-file FILE", "--key-env NAME", "--expect-kcv HEX", "--lenient", "--format FORMAT",
          "-q, --quiet", "process list", "Exit status:", "  0  ", "  1  ", "  2  ", "  3  "}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

// What the manual page needs of every command in the table, those added
// later included: a line in the program's list, and "COMMAND --help"
// printing the command's own usage, whose first line names it.
TEST(CliMain, EveryCommandIsListedAndAnswersHelp) {
    const std::string programUsage = ProgramUsage();
    // The name or synopsis as a word of its own: a blank or a line end follows.
    auto standsAt = [](const std::string& text, const std::string& words, std::size_t from) {
        const std::size_t at = text.find(words, from);
        return at != std::string::npos && at + words.size() < text.size() &&
               (text[at + words.size()] == ' ' || text[at + words.size()] == '\n');
    };
    for (const CliCommand* command : CliCommands()) {
        SCOPED_TRACE(command->name);
        EXPECT_TRUE(standsAt(programUsage, std::string("\n  ") + command->synopsis, 0));
        const auto help = RunInProcess({command->name, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, command->usage);
        const std::string usageLine = std::string("Usage: keymint-cli ") + command->name;
        EXPECT_EQ(help.out.rfind(usageLine, 0), 0u);
        EXPECT_TRUE(standsAt(help.out, usageLine, 0));
    }
}

TEST(CliMain, WrongUsageExitsTwoWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"no-such-command"},
        {"variants"},
        {"variants", "00", "11"},
        {"kcv"},
        {"encrypt"},
        {"encrypt", "--hex=yes", "00", "00"},
        {"decrypt", "--bogus", "00"},
        {"hex-to-ascii", "--text", "41"},
        {"des-file", "encrypt", "--mode", "ecb", "--key", "0011223344556677", "in"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = RunInProcess(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: keymint-cli"), std::string::npos) << r.err;
    }
}

TEST(CliMain, KeysAreNeverEchoedOnStandardError) {
    const std::string key = "C0FFEE0123456789ABCDEF0123456789";
    const std::vector<std::vector<std::string>> cases = {
        {key},                             // a key in place of the command
        {"variants", key, key},            // one argument too many
        {"encrypt", "--key=" + key, "x"},  // an option the command does not know
        {"kcv", "-" + key},                // a key mistaken for an option
        {"kcv", key.substr(0, 30)},        // a key of the wrong length
        {"des-file", "encrypt", "--mode", "ecb", "--key", key, "in", "out"},
        {"encrypt", key + "0", "abc"},                      // a lone digit
        {"encrypt", key + "0G", "abc"},                     // a character that is no hex digit
        {"encrypt", "--expect-kcv", "000000", key, "abc"},  // a KCV mismatch
        {"decrypt", "--use", key, key, "00"},               // a key in place of a choice
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = RunInProcess(args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.find("C0FFEE"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace keymint
