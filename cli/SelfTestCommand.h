// SPDX-License-Identifier: Apache-2.0
#pragma once

// "self-test": the known-answer self-test that the window runs at start-up
// (DES, Triple-DES, a key variant, a key check value, a Base64 round trip),
// one line per case on standard output. Exit 0 when every case passed, 1 when
// any failed, with one line on standard error naming them; 2 for arguments.

#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "ep2/SelfTest.h"

namespace keymint {

extern const CliCommand kSelfTestCommand;

int RunSelfTestCommand(const std::vector<std::string>& args, CliStreams& io);

// Prints the results and gives the exit status; for the command and for
// tests that pass the results of broken answers.
int ReportSelfTest(const std::vector<TSelfTestResult>& results, CliStreams& io);

}  // namespace keymint
