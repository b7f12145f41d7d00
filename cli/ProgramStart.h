// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the process needs from its system before a command runs, behind one
// seam with a POSIX and a Windows side (ProgramStartPosix.cpp,
// ProgramStartWindows.cpp):
//   - standard input, output and error carry bytes exactly: nothing is
//     translated on POSIX systems; on Windows they are put in binary mode,
//     so "-" reads and writes the bytes themselves (LF stays LF, a Ctrl+Z is
//     a byte);
//   - a standard descriptor the process was started without is taken by the
//     null device opened the other way round, so that using it fails as it
//     would have, and no file the program opens takes its number (an INPUT
//     given descriptor 1 would pass for standard output);
//   - the arguments in UTF-8: as given on POSIX systems; on Windows from the
//     UTF-16 command line, so that a name outside the console's code page
//     arrives whole.

#include <string>
#include <vector>

namespace keymint {

void PrepareStandardStreams();

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace keymint
