// SPDX-License-Identifier: Apache-2.0
#pragma once

// Splits the arguments of one subcommand into options and positionals.
// Options are long ("--mode cbc" or "--mode=cbc") and may stand anywhere;
// a flag may also have a one-letter name ("-q"); "--" ends the options; "-"
// alone is a positional (standard input).

#include <map>
#include <set>
#include <string>
#include <vector>

namespace keymint {

struct KnownOption {
    std::string name;  // with its dashes: "--mode"
    bool takesValue;
    std::string shortName = {};  // "-q" for "--quiet"; flags only. Parsed under name.
};

// Any argument and any option's value may be a key or a PIN: each is wiped
// when the arguments are cleared or die.
struct ParsedArguments {
    std::vector<std::string> positionals;
    std::map<std::string, std::string> values;  // options that take a value
    std::set<std::string> flags;                // options without a value

    ParsedArguments() = default;
    ParsedArguments(const ParsedArguments&) = default;
    ParsedArguments& operator=(const ParsedArguments&) = default;
    ~ParsedArguments() { Clear(); }

    bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
    void Clear();
};

// The option lists of a command's parts joined into one.
std::vector<KnownOption> JoinOptions(std::vector<std::vector<KnownOption>> lists);

// Returns false with a one-line problem on an unknown, repeated or
// incomplete option. The problem never quotes an argument's value, as a
// value may be a key.
bool ParseArguments(const std::vector<std::string>& args, const std::vector<KnownOption>& known,
                    ParsedArguments& parsed, std::string& problem);

}  // namespace keymint
