// SPDX-License-Identifier: Apache-2.0
#include "cli/CliArguments.h"

#include <algorithm>

#include "cipher/SecureWipe.h"
#include "codecs/TextFaults.h"

namespace keymint {

namespace {

// Sorts a command's arguments into positionals, valued options and flags in one pass from left to
// right. ParseArguments looks each option up with FindKnown and stores it under its long name, so
// later code asks for one spelling only. It stops at the first problem, leaving what it had read
// so far in parsed, whose Clear wipes the texts before letting them go.
const KnownOption* FindKnown(const std::vector<KnownOption>& known, const std::string& name) {
    auto it = std::find_if(known.begin(), known.end(), [&](const KnownOption& option) {
        return option.name == name || (!option.shortName.empty() && option.shortName == name);
    });
    return it == known.end() ? nullptr : &*it;
}

// A lone "-" is one character long and so stays a positional.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Only a "--word" is named back; anything else might be a mistyped key.
std::string UnknownOptionProblem(const std::string& name) {
    if (name.rfind("--", 0) == 0) return "unknown option " + ShownHead(name);
    return "unknown option";
}

}  // namespace

void ParsedArguments::Clear() {
    // Wiping comes first: once clear() has run, the strings are gone and their bytes out of reach.
    SecureWipe(positionals);
    positionals.clear();
    for (auto& [name, value] : values) SecureWipe(value);
    values.clear();
    flags.clear();
}

bool ParseArguments(const std::vector<std::string>& args, const std::vector<KnownOption>& known,
                    ParsedArguments& parsed, std::string& problem) {
    parsed.Clear();
    // Room for every argument at once: a growing vector would give back
    // copies of them unwiped.
    parsed.positionals.reserve(args.size());
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits, so a value may contain more. In "--mode=cbc" it is at 6,
        // giving the name "--mode" and the value "cbc"; without one, npos makes substr take the
        // whole argument.
        const std::size_t equals = arg.find('=');
        const KnownOption* option = FindKnown(known, arg.substr(0, equals));
        if (option == nullptr) {
            problem = UnknownOptionProblem(arg.substr(0, equals));
            return false;
        }
        const std::string& name = option->name;
        // The name is the long one here, so "-q --quiet" counts as given twice.
        if (parsed.Has(name)) {
            problem = "option " + name + " given twice";
            return false;
        }
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                problem = "option " + name + " takes no value";
                return false;
            }
            parsed.flags.insert(name);
        } else if (equals != std::string::npos) {
            parsed.values[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--mode --iv" gives --mode the
            // value "--iv".
            parsed.values[name] = args[++i];
        } else {
            problem = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

std::vector<KnownOption> JoinOptions(std::vector<std::vector<KnownOption>> lists) {
    std::vector<KnownOption> all;
    for (auto& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

}  // namespace keymint
