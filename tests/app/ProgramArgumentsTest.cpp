// SPDX-License-Identifier: Apache-2.0
// The window's program prints its version or help and ends without opening a
// window, display or none.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "KeymintVersion.h"

namespace keymint::testing {
namespace {

struct ProgramRun {
    int status;
    std::string out;
};

// The program with one argument, no display and no platform named.
ProgramRun RunProgram(const char* argument) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
        KEYMINT_WINDOW_PROGRAM + "' " + argument + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, ""};
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ProgramArguments, VersionAndHelpPrintWithoutAWindow) {
    for (const char* version : {"--version", "-V"}) {
        const ProgramRun run = RunProgram(version);
        EXPECT_EQ(run.status, 0) << version;
        EXPECT_EQ(run.out, std::string("keymint ") + kVersion + "\n") << version;
    }
    for (const char* help : {"--help", "-h"}) {
        const ProgramRun run = RunProgram(help);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: keymint [--help | --version]\n", 0), 0u) << run.out;
    }
    const ProgramRun window = RunProgram("");
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.out.find("no display found"), std::string::npos) << window.out;
}

}  // namespace
}  // namespace keymint::testing
