// SPDX-License-Identifier: Apache-2.0
#pragma once

// Every command and subcommand of keymint-cli, as the program itself tells
// them: its command table gives the commands, and a command made of
// subcommands names them when its first argument is none of them ("the
// first argument is tlv, explain or dol", "... must be encrypt or decrypt",
// "the next argument is encrypt or decrypt"). A subcommand landed later is
// found without a line here. The fuzz seed-coverage test and the command-
// line fuzz target's key check both read them.

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliMain.h"

namespace keymint::testing {

namespace command_paths_detail {

// The names a usage error lists after one of the phrases above; empty for
// any other error, and for a list that holds something other than names.
inline std::vector<std::string> ListedNames(const std::string& err) {
    std::vector<std::string> names;
    for (const char* phrase :
         {"the first argument is ", "the first argument must be ", "the next argument is "}) {
        const std::size_t at = err.find(phrase);
        if (at == std::string::npos) continue;
        std::string list = err.substr(at + std::string(phrase).size());
        list = list.substr(0, list.find('\n'));
        for (std::string separator : {std::string(", "), std::string(" or ")}) {
            for (std::size_t k = list.find(separator); k != std::string::npos;
                 k = list.find(separator))
                list.replace(k, separator.size(), " ");
        }
        std::istringstream words(list);
        for (std::string word; words >> word;) {
            if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
                std::string::npos)
                return {};
            names.push_back(word);
        }
        return names;
    }
    return names;
}

inline void Walk(const std::vector<std::string>& path,
                 std::vector<std::vector<std::string>>& paths) {
    // A first argument that no command takes as a subcommand's name.
    std::vector<std::string> args = path;
    args.push_back("\x01");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliStreams io{in, out, err};
    const int status = RunCli(args, io);
    const std::vector<std::string> names =
        status == kExitUsage ? ListedNames(err.str()) : std::vector<std::string>{};
    if (names.empty()) {
        paths.push_back(path);
        return;
    }
    for (const std::string& name : names) {
        std::vector<std::string> longer = path;
        longer.push_back(name);
        Walk(longer, paths);
    }
}

}  // namespace command_paths_detail

// {"variants"}, ..., {"dukpt", "pin", "encrypt"}, ..., {"emv", "oda"}: each
// command that runs something, with the subcommands that choose it.
inline std::vector<std::vector<std::string>> CliCommandPaths() {
    std::vector<std::vector<std::string>> paths;
    for (const CliCommand* command : CliCommands())
        command_paths_detail::Walk({command->name}, paths);
    return paths;
}

// The program's usage, and each command's and subcommand's --help, one
// after the other.
inline std::string CliHelpTexts() {
    std::vector<std::vector<std::string>> asked = {{}};
    for (const std::vector<std::string>& path : CliCommandPaths()) {
        for (std::size_t n = 1; n <= path.size(); ++n) {
            std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<long>(n));
            bool seen = false;
            for (const auto& earlier : asked) seen = seen || earlier == prefix;
            if (!seen) asked.push_back(prefix);
        }
    }
    std::string all;
    for (std::vector<std::string> args : asked) {
        args.push_back("--help");
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        CliStreams io{in, out, err};
        RunCli(args, io);
        all += out.str() + err.str();
    }
    return all;
}

}  // namespace keymint::testing
