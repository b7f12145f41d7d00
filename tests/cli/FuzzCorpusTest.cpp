// SPDX-License-Identifier: Apache-2.0
// The command-line fuzz target's starting corpus (fuzz/corpus/fuzz_cli) and
// dictionary against the commands the program names (its command table,
// and the subcommands each command lists): fuzzing must start inside every
// subcommand, or it may never reach one (it once found no way into emv
// ca-keys and emv oda). A subcommand landed with no corpus input that runs it fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/RunInProcess.h"
#include "tests/support/CliCommandPaths.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = KEYMINT_FUZZ_DIR;

struct CorpusInput {
    std::string name;
    std::vector<std::string> args;
    std::string input;
};

// The target's layout: a byte whose low four bits count the arguments, the
// arguments each ended by a NUL byte, then standard input.
CorpusInput ReadCorpusInput(const fs::path& path) {
    const std::string bytes = testing::ReadFile(path);
    CorpusInput entry{path.filename().string(), {}, {}};
    std::size_t at = 1;
    const int count = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) & 0x0F;
    for (int i = 0; i < count && at < bytes.size(); ++i) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        entry.args.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    if (at < bytes.size()) entry.input = bytes.substr(at);
    return entry;
}

bool Starts(const std::vector<std::string>& args, const std::vector<std::string>& path) {
    return args.size() >= path.size() && std::equal(path.begin(), path.end(), args.begin());
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Every command path has a corpus input that the command takes past its
// argument reading (exit status other than 2): an input with a usage error
// would leave the fuzzer at the door. The inputs run in a scratch directory,
// with the files the target gives them ("in" holds standard input).
TEST(FuzzCorpus, EveryCommandAndSubcommandHasAnInputThatRunsIt) {
    const std::vector<std::vector<std::string>> paths = testing::CliCommandPaths();
    ASSERT_GT(paths.size(), 40u);  // the walk found the subcommands

    std::vector<CorpusInput> corpus;
    for (const auto& entry : fs::directory_iterator(kFuzz / "corpus" / "fuzz_cli"))
        corpus.push_back(ReadCorpusInput(entry.path()));
    const testing::TempDirectory scratch;
    const fs::path home = fs::current_path();
    fs::current_path(scratch.Path());
    std::set<std::string> running;  // the paths that an input runs
    for (const CorpusInput& entry : corpus) {
        testing::WriteFile(scratch / "in", entry.input);
        const auto r = testing::RunInProcess(entry.args, entry.input);
        for (const auto& path : paths)
            if (Starts(entry.args, path) && r.status != kExitUsage) running.insert(Joined(path));
        if (r.status == kExitUsage) ADD_FAILURE() << entry.name << " is a usage error: " << r.err;
    }
    fs::current_path(home);
    for (const auto& path : paths)
        EXPECT_EQ(running.count(Joined(path)), 1u)
            << "no corpus input in fuzz/corpus/fuzz_cli runs \"" << Joined(path)
            << "\" (fuzz/make-seeds.sh makes them)";
}

// Every option that a help text names, and every command and subcommand,
// is a word of the target's dictionary.
TEST(FuzzCorpus, TheDictionaryHoldsEveryOptionAndSubcommand) {
    std::set<std::string> words;
    std::ifstream dict(kFuzz / "fuzz_cli.dict");
    for (std::string line; std::getline(dict, line);)
        if (line.size() > 2 && line.front() == '"' && line.back() == '"')
            words.insert(line.substr(1, line.size() - 2));
    ASSERT_FALSE(words.empty());

    std::set<std::string> needed;
    for (const auto& path : testing::CliCommandPaths()) needed.insert(path.begin(), path.end());
    const std::string help = testing::CliHelpTexts();
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < help.size() &&
               help.find_first_of("abcdefghijklmnopqrstuvwxyz0123456789-", end) == end)
            ++end;
        if (end > at + 2) needed.insert(help.substr(at, end - at));
    }
    for (const std::string& word : needed)
        EXPECT_EQ(words.count(word), 1u) << "\"" << word << "\" is not in fuzz/fuzz_cli.dict";
}

}  // namespace
}  // namespace keymint
