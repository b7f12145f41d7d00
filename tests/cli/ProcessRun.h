#pragma once

// Runs a program with the given standard input and collects its standard
// output, standard error and exit status; no shell is involved.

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

}  // namespace keymint::testing
