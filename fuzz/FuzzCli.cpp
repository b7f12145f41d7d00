// SPDX-License-Identifier: Apache-2.0
// keymint-cli as a whole, run in-process through RunCli (the entry its main
// uses): argument parsing, every command, des-file and its temporary file.
// Every run happens in a scratch directory, emptied and seeded again before
// each run, with the working directory set to it only for the run.
//
// Input: one byte whose low four bits give the number of arguments, the
// arguments each ended by a NUL byte, then standard input. The file "in"
// holds the standard input's bytes too, so that des-file reads them.
//
// Arguments that could name anything outside the scratch directory (an
// absolute path, also after an option's "=", or ".." anywhere) make the
// input unusable. The process's standard input and output descriptors point
// at /dev/null during runs, for des-file's "-". Give -artifact_prefix as an
// absolute path: a failure inside a run is reported from the scratch
// directory.
//
// Properties: no exception but std::bad_alloc leaves RunCli; a run leaves no
// name in the directory that its arguments did not give (no temporary file
// stays behind); a key given as an argument (to any option that takes a
// key) never reaches standard error, as typed or as spaced hex.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "codecs/UTHHexUtilities.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFiles.h"
#include "tests/support/CliCommandPaths.h"

namespace {

namespace fs = std::filesystem;
using keymint::fuzz::ScratchDirectory;

constexpr const char* kKeyEnvironmentName = "KEYMINT_FUZZ_KEY";
constexpr const char* kKeyText = "0123456789ABCDEF0123456789ABCDEF";

// What the scratch directory holds when a run starts.
const std::set<std::string> kSeedNames = {"in", "empty", "key", "dir", "link", "dangling"};
// Writing through the dangling link creates its target.
constexpr const char* kDanglingTarget = "gone";

struct CliInput {
    std::vector<std::string> args;
    std::string stdinBytes;
};

CliInput Split(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    CliInput input;
    const int count = reader.Byte() & 0x0F;
    for (int i = 0; i < count && reader.Remaining() > 0; ++i) {
        std::string arg;
        for (char c = static_cast<char>(reader.Byte()); c != '\0';
             c = static_cast<char>(reader.Byte())) {
            arg += c;
            if (reader.Remaining() == 0) break;
        }
        input.args.push_back(arg);
    }
    input.stdinBytes = reader.Rest();
    return input;
}

bool StaysInside(const std::string& arg) {
    if (arg.find("..") != std::string::npos || arg.starts_with('/')) return false;
    const std::size_t equals = arg.find('=');
    return equals == std::string::npos || arg.compare(equals + 1, 1, "/") != 0;
}

void Seed(const fs::path& directory, const std::string& stdinBytes) {
    keymint::fuzz::WriteFile(directory / "in", stdinBytes);
    keymint::fuzz::WriteFile(directory / "empty", "");
    keymint::fuzz::WriteFile(directory / "key", std::string(kKeyText) + "\n");
    fs::create_directory(directory / "dir");
    fs::create_symlink("in", directory / "link");
    fs::create_symlink(kDanglingTarget, directory / "dangling");
}

// The name in the directory that an argument may create: the argument
// itself or the value after its "=", in its plain spelling ("./out/" is
// "out").
std::string PlainName(const std::string& text) {
    std::string name = fs::path(text).lexically_normal().string();
    while (name.size() > 1 && name.ends_with('/')) name.pop_back();
    return name;
}

std::set<std::string> NamesARunMayLeave(const std::vector<std::string>& args) {
    std::set<std::string> names = kSeedNames;
    names.insert(kDanglingTarget);
    for (const std::string& arg : args) {
        names.insert(PlainName(arg));
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) names.insert(PlainName(arg.substr(equals + 1)));
    }
    return names;
}

void CheckNoStrayNames(const fs::path& directory, const std::vector<std::string>& args) {
    const std::set<std::string> allowed = NamesARunMayLeave(args);
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().lexically_relative(directory).string();
        if (allowed.count(name) == 0) {
            std::fprintf(stderr, "left behind: '%s'\n", name.c_str());
            FUZZ_CHECK(allowed.count(name) == 1);
        }
    }
}

// Every help text, for the key check: a key that also stands in a usage
// text may be printed with the usage. Read from the program, so that a
// command landed later is in them.
const std::string& HelpTexts() {
    static const std::string texts = keymint::testing::CliHelpTexts();
    return texts;
}

// The options that take a key: each --NAME that comes with --NAME-file and
// --NAME-env in the help texts (--key, --kbpk, --bdk, --ik, --imk, --mk,
// --imk-smi, --imk-smc and whatever a later command adds).
const std::vector<std::string>& KeyOptions() {
    static const std::vector<std::string> options = [] {
        std::vector<std::string> found;
        const std::string& texts = HelpTexts();
        for (std::size_t at = texts.find("--"); at != std::string::npos;
             at = texts.find("--", at + 2)) {
            std::size_t end = at + 2;
            while (end < texts.size() &&
                   (std::islower(static_cast<unsigned char>(texts[end])) ||
                    std::isdigit(static_cast<unsigned char>(texts[end])) || texts[end] == '-'))
                ++end;
            const std::string option = texts.substr(at, end - at);
            if (option.size() > 2 && texts.find(option + "-file") != std::string::npos &&
                texts.find(option + "-env") != std::string::npos &&
                std::find(found.begin(), found.end(), option) == found.end())
                found.push_back(option);
        }
        return found;
    }();
    return options;
}

// Key arguments: the value of each option that takes a key, and the first
// argument of the commands whose first argument is the key.
std::vector<std::string> KeyArguments(const std::vector<std::string>& args) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < args.size(); ++i) {
        for (const std::string& option : KeyOptions()) {
            if (args[i] == option && i + 1 < args.size()) keys.push_back(args[i + 1]);
            if (args[i].starts_with(option + "="))
                keys.push_back(args[i].substr(option.size() + 1));
        }
    }
    const std::set<std::string> keyFirst = {"variants", "kcv", "encrypt",
                                            "decrypt",  "mac", "diagnose"};
    if (args.size() > 1 && keyFirst.count(args[0]) == 1) keys.push_back(args[1]);
    return keys;
}

// Only texts that are plainly keys (16 or more hex digits and blanks) are
// checked, and not when they also stand in another argument or a usage text,
// which an error may quote.
bool WorthChecking(const std::string& form, const std::vector<std::string>& args,
                   std::size_t owner) {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (i != owner && args[i].find(form) != std::string::npos) return false;
    return HelpTexts().find(form) == std::string::npos;
}

void CheckKeysNotEchoed(const std::vector<std::string>& args, const std::string& err) {
    for (const std::string& key : KeyArguments(args)) {
        std::size_t digits = 0;
        bool plainHex = true;
        for (char c : key) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                ++digits;
            else if (c != ' ')
                plainHex = false;
        }
        if (!plainHex || digits < 16) continue;
        std::size_t owner = 0;
        while (owner < args.size() && args[owner].find(key) == std::string::npos) ++owner;
        for (const std::string& form : {key, keymint::BytesToHex(keymint::HexToBytes(key))}) {
            if (WorthChecking(form, args, owner)) FUZZ_CHECK(err.find(form) == std::string::npos);
        }
    }
}

int DevNull() {
    static const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv(kKeyEnvironmentName, kKeyText, 1);
    ScratchDirectory();
    KeyOptions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CliInput input = Split(data, size);
    for (const std::string& arg : input.args)
        if (!StaysInside(arg)) return -1;  // kept out of the corpus

    const fs::path& directory = ScratchDirectory();
    keymint::fuzz::EmptyDirectory(directory);
    Seed(directory, input.stdinBytes);

    const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(home >= 0);
    FUZZ_CHECK(::chdir(directory.c_str()) == 0);
    FUZZ_CHECK(::dup2(DevNull(), STDIN_FILENO) == STDIN_FILENO);
    FUZZ_CHECK(::dup2(DevNull(), STDOUT_FILENO) == STDOUT_FILENO);

    std::istringstream in(input.stdinBytes);
    std::ostringstream out;
    std::ostringstream err;
    keymint::CliStreams io{in, out, err};
    try {
        keymint::RunCli(input.args, io);
    } catch (const std::bad_alloc&) {
        // The program's main turns this into one line and exit 1.
    }

    FUZZ_CHECK(::fchdir(home) == 0);
    ::close(home);
    CheckNoStrayNames(directory, input.args);
    CheckKeysNotEchoed(input.args, err.str());
    return 0;
}
