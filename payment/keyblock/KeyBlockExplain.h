// SPDX-License-Identifier: Apache-2.0
#pragma once

// A key block's header in words, field by field, as rows that a report, a
// JSON object or a window's table can show alike. The optional blocks that
// carry structure are taken apart: KS and IK into the parts of a DUKPT key
// serial number, KC and KP into method and check value, TS into a date, DA
// into its derivations, HM into a hash name.
//
// Nothing here refuses: a value that does not have the expected shape is
// shown as it stands, with a row that says what is odd about it.

#include <string>
#include <vector>

#include "payment/keyblock/KeyBlockHeader.h"

namespace keymint {

struct KeyBlockField {
    std::string name;     // "key usage"
    std::string value;    // "P0", as the header holds it
    std::string meaning;  // "PIN encryption key"
};

// The sixteen fixed characters, field by field in header order.
std::vector<KeyBlockField> ExplainKeyBlockHeader(const KeyBlockHeader& header);

struct KeyBlockOptionalExplained {
    std::string id;
    std::string name;                  // "time stamp", or "unknown code"
    std::string value;                 // the block's data as it stands
    std::vector<KeyBlockField> parts;  // the data taken apart, where known
};

KeyBlockOptionalExplained ExplainKeyBlockOptional(const KeyBlockOptional& optional);

// The key version field in words: "00" none, "c1" component 1 of a key,
// else a version.
std::string KeyVersionMeaning(const std::string& keyVersion);

}  // namespace keymint
