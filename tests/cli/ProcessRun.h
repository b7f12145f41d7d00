// SPDX-License-Identifier: Apache-2.0
#pragma once

// Runs a program with the given standard input and collects its standard
// output, standard error and exit status; no shell is involved.

#include <sys/types.h>

#include <string>
#include <vector>

namespace keymint::testing {

struct ProcessResult {
    int status;  // exit status; 128 + signal number when killed by a signal
    std::string out;
    std::string err;
};

// argv[0] is the program's path. Throws std::runtime_error when the program
// cannot be started.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "");

// Starts a program in the background, its standard streams on /dev/null, with
// the default action for every signal and none held back, whatever the test
// runner inherited. Throws std::runtime_error when it cannot be started.
pid_t StartProcess(const std::vector<std::string>& argv);

// Waits for a started program; the status as in ProcessResult.
int WaitForProcess(pid_t pid);

}  // namespace keymint::testing
