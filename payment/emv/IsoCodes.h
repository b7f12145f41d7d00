// SPDX-License-Identifier: Apache-2.0
#pragma once

// The numeric codes of ISO 4217 (currencies) and ISO 3166-1 (countries)
// that EMV data carries, with their letters: the currencies and countries a
// terminal commonly meets, not the whole lists.

#include <cstdint>

namespace keymint {

struct IsoCurrency {
    std::uint16_t number;  // 756
    const char* letters;   // "CHF"
    int exponent;          // the minor unit's digits: 2 for CHF, 0 for JPY
};

struct IsoCountry {
    std::uint16_t number;  // 756
    const char* letters;   // "CH"
};

// nullptr for a code the tables do not hold.
const IsoCurrency* FindIsoCurrency(std::uint16_t number);
const IsoCountry* FindIsoCountry(std::uint16_t number);

}  // namespace keymint
