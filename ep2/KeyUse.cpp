// SPDX-License-Identifier: Apache-2.0
#include "ep2/KeyUse.h"

namespace keymint {

std::string KeyUseName(TKeyUse use) {
    // The use doubles as the array index, so the rows must stay in the order of the enumerators.
    return use < kKeyUseCount ? kKeyUses[use].caption : "unknown key use";
}

const TKeyUseRow* FindKeyUse(std::string_view option) {
    for (const TKeyUseRow& row : kKeyUses) {
        if (option == row.option) return &row;
    }
    return nullptr;
}

}  // namespace keymint
