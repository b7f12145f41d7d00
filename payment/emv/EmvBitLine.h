// SPDX-License-Identifier: Apache-2.0
#pragma once

// One line of an element in words, and how explaining an element went: what
// EmvBits and the elements worded apart (EmvCvm, EmvIad) all give back, so
// that those need nothing of EmvBits, which calls them.

#include <cstdint>
#include <string>

namespace keymint {

struct EmvBitLine {
    std::string place;  // "byte 1 bit 8", "byte 1 bits 8-7", "amount X", "rule 2"
    std::string text;   // what it says
    bool rfu = false;   // a bit reserved for future use that is set
};

enum class EmvExplain : std::uint8_t {
    Explained,    // lines hold the value in words
    NotCoded,     // the tag is none of the elements EmvBits words
    WrongLength,  // the value's length does not fit the element; problem says so
};

}  // namespace keymint
