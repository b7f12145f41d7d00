// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the status bar says of the key chosen under "Use key", as data: its
// name, length and check value; whether the variants were made from another
// key than the key field now holds; and what the window's hex reading
// passed over in the key field and in the chosen variant field. Check
// values only, never key bytes.

#include <cstddef>
#include <string>

#include "app/CommandOutcome.h"

namespace keymint {

// The texts and state of the window that the report is made from.
struct TKeyFields {
    int chosen = -1;               // the index under "Use key"; -1 for none
    std::string keyText;           // the key field
    std::string chosenText;        // the chosen field (the key field for the plain key)
    std::string variantsFrom;      // check value of the key the variants were made from; "" none
    bool chosenGenerated = false;  // the chosen variant field holds what Generate Variants wrote
    ~TKeyFields();
};

struct TKeyReport {
    std::string name;        // "Variant MAC Send"; "" when no item is chosen
    bool variant = false;    // a variant is chosen
    std::size_t bytes = 0;   // of the chosen key
    std::string checkValue;  // of the chosen key, when it has 16 bytes
    std::size_t keyFieldBytes = 0;
    std::string keyFieldCheckValue;  // of the key field, when it has 16 bytes
    std::string variantsFrom;        // as given
    // The variants were made from another key than the key field holds.
    bool variantsStale = false;
    // The chosen variant field is one of them: using it uses the old key's.
    bool chosenStale = false;
    THexSkips keyFieldSkips;
    THexSkips chosenSkips;  // the chosen variant field's
};

TKeyReport ReportKey(const TKeyFields& fields);

// The check value of a key's hex text as the window reads it, or "" when it
// does not hold 16 bytes.
std::string WindowKeyCheckValue(const std::string& keyText);

}  // namespace keymint
