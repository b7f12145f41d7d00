// SPDX-License-Identifier: Apache-2.0
#pragma once

// The codes of a key block's header in words, after ANSI X9.143 and
// TR-31:2018: versions, key usages, algorithms, modes of use,
// exportabilities and optional-block IDs. The lists serve a window's
// choices as well as the explanations.
//
// A code that no list holds is explained, never refused: a numeric one as
// proprietary (the standard leaves numeric codes to private use), any other
// as unknown.

#include <string>
#include <vector>

namespace keymint {

struct KeyBlockCode {
    const char* code;
    const char* meaning;
};

const std::vector<KeyBlockCode>& KeyBlockVersions();
const std::vector<KeyBlockCode>& KeyBlockUsages();
const std::vector<KeyBlockCode>& KeyBlockAlgorithms();
const std::vector<KeyBlockCode>& KeyBlockModes();
const std::vector<KeyBlockCode>& KeyBlockExportabilities();
const std::vector<KeyBlockCode>& KeyBlockOptionalIds();

// The meaning of code in one of the lists above; for a code the list does
// not hold, "proprietary (numeric code)" when every character is a digit,
// else "unknown code".
std::string KeyBlockMeaning(const std::vector<KeyBlockCode>& list, const std::string& code);

// Whether the list holds code.
bool KeyBlockKnown(const std::vector<KeyBlockCode>& list, const std::string& code);

}  // namespace keymint
