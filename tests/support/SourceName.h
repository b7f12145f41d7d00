// SPDX-License-Identifier: Apache-2.0
#pragma once

// The name of a parameterised case, made from the source that its row
// cites, so that a failure names the row: "SP 800-17 variable key 3" becomes
// "SP_800_17_variable_key_3". GoogleTest takes letters, digits and
// underscores only; every run of other characters becomes one underscore.

#include <cctype>
#include <string>
#include <string_view>

namespace keymint::testing {

inline std::string SourceName(std::string_view source) {
    std::string name;
    for (const char c : source) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

}  // namespace keymint::testing
