// SPDX-License-Identifier: Apache-2.0
// Keys, key components, PINs and messages given on standard input reach the
// commands through the wiping reader: read from the descriptor into buffers
// that are all zero once the command has ended.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "cli/SecretInput.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

// The buffers handed out during one command, kept past their return so that
// their bytes can be looked at afterwards.
struct Handed {
    std::unique_ptr<char[]> data;
    std::size_t size;
    bool givenBack = false;
};
std::vector<Handed> gHanded;

char* TakeKept(std::size_t size) {
    gHanded.push_back({std::make_unique<char[]>(size), size});
    std::fill_n(gHanded.back().data.get(), size, '\x5A');  // not zero before the read
    return gHanded.back().data.get();
}

void GiveKept(char* data, std::size_t) {
    for (Handed& h : gHanded)
        if (h.data.get() == data) h.givenBack = true;
}

// Runs keymint-cli in-process with input on a pipe as its standard input
// descriptor; the input stream itself stays empty.
int RunWithPipedInput(const std::vector<std::string>& args, const std::string& input,
                      std::string& out, std::string& err) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    const bool written =
        ::write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(ends[1]);
    std::istringstream in;
    std::ostringstream outStream, errStream;
    CliStreams io{in, outStream, errStream, ends[0]};
    const int status = written ? RunCli(args, io) : -1;
    ::close(ends[0]);
    out = outStream.str();
    err = errStream.str();
    return status;
}

TEST(SecretInput, StandardInputGoesThroughBuffersThatAreWipedAfterwards) {
    const std::string key = "0123456789ABCDEFFEDCBA9876543210";
    const std::string pan = "4321987654321098";
    testing::TempDirectory dir;
    testing::WriteFile(dir / "plain", "data");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string out;  // "" when only the status matters
    };
    const Case cases[] = {
        {"KEY -", {"kcv", "-"}, key + "\n", "08 D7 B4\n"},
        {"--key-file -", {"kcv", "--key-file", "-"}, key, "08 D7 B4\n"},
        {"des-file --key -",
         {"des-file", "encrypt", "-q", "--mode", "ecb", "--key", "-", (dir / "plain").string(),
          (dir / "cipher").string()},
         "0123456789ABCDEF\n",
         ""},
        {"key components", {"key-parts", "combine", "-"}, key + "\n" + key + "\n", ""},
        {"a PIN",
         {"pin-block", "build", "--pin-format", "0", "--pan", pan, key, "-"},
         "1234\n",
         ""},
        {"a message", {"encrypt", key}, "a plain text", ""},
    };
    const SecretBufferSource previous = SetSecretBufferSource({TakeKept, GiveKept});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gHanded.clear();
        std::string out, err;
        EXPECT_EQ(RunWithPipedInput(c.args, c.input, out, err), 0) << err;
        if (!c.out.empty()) {
            EXPECT_EQ(out, c.out);
        }
        ASSERT_FALSE(gHanded.empty()) << "standard input was not read through the reader";
        for (const Handed& h : gHanded) {
            EXPECT_TRUE(h.givenBack);
            EXPECT_TRUE(std::all_of(h.data.get(), h.data.get() + h.size, [](char b) {
                return b == 0;
            })) << "a buffer was given back unwiped";
        }
    }
    SetSecretBufferSource(previous);
    gHanded.clear();
}

}  // namespace
}  // namespace keymint
