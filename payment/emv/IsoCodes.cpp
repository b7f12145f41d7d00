// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/IsoCodes.h"

namespace keymint {
namespace {

// ISO 4217 (list one, numeric code, alphabetic code, minor unit).
// clang-format off
constexpr IsoCurrency kCurrencies[] = {
    {36, "AUD", 2},  {48, "BHD", 3},  {124, "CAD", 2}, {156, "CNY", 2}, {203, "CZK", 2},
    {208, "DKK", 2}, {344, "HKD", 2}, {348, "HUF", 2}, {352, "ISK", 0}, {356, "INR", 2},
    {376, "ILS", 2}, {392, "JPY", 0}, {410, "KRW", 0}, {414, "KWD", 3}, {484, "MXN", 2},
    {554, "NZD", 2}, {578, "NOK", 2}, {634, "QAR", 2}, {682, "SAR", 2}, {702, "SGD", 2},
    {710, "ZAR", 2}, {752, "SEK", 2}, {756, "CHF", 2}, {784, "AED", 2}, {826, "GBP", 2},
    {840, "USD", 2}, {941, "RSD", 2}, {946, "RON", 2}, {949, "TRY", 2}, {975, "BGN", 2},
    {978, "EUR", 2}, {985, "PLN", 2}, {986, "BRL", 2},
};

// ISO 3166-1 (numeric code, alpha-2 code).
constexpr IsoCountry kCountries[] = {
    {36, "AU"},  {40, "AT"},  {56, "BE"},  {76, "BR"},  {100, "BG"}, {124, "CA"}, {156, "CN"},
    {191, "HR"}, {196, "CY"}, {203, "CZ"}, {208, "DK"}, {233, "EE"}, {246, "FI"}, {250, "FR"},
    {276, "DE"}, {300, "GR"}, {344, "HK"}, {348, "HU"}, {352, "IS"}, {356, "IN"}, {372, "IE"},
    {376, "IL"}, {380, "IT"}, {392, "JP"}, {410, "KR"}, {428, "LV"}, {438, "LI"}, {440, "LT"},
    {442, "LU"}, {470, "MT"}, {484, "MX"}, {492, "MC"}, {528, "NL"}, {554, "NZ"}, {578, "NO"},
    {616, "PL"}, {620, "PT"}, {642, "RO"}, {674, "SM"}, {688, "RS"}, {702, "SG"}, {703, "SK"},
    {705, "SI"}, {710, "ZA"}, {724, "ES"}, {752, "SE"}, {756, "CH"}, {784, "AE"}, {792, "TR"},
    {826, "GB"}, {840, "US"},
};
// clang-format on

}  // namespace

// The result points into a constant table that lives as long as the program, so callers may keep
// it and must not free it.
const IsoCurrency* FindIsoCurrency(std::uint16_t number) {
    // The loop variable must stay a reference: the address of a copy would dangle once the
    // function returns. The scan is linear, so the order of the entries does not affect the
    // result, but if a number were listed twice the first entry would win.
    for (const IsoCurrency& currency : kCurrencies) {
        if (currency.number == number) return &currency;
    }
    // Callers must test for nullptr; EmvValues.cpp then shows the bare number instead of letters.
    return nullptr;
}

// Works as FindIsoCurrency does, over the country table. The two number spaces are separate: 756
// is CHF there and CH here, while 978 is found only as a currency.
const IsoCountry* FindIsoCountry(std::uint16_t number) {
    for (const IsoCountry& country : kCountries) {
        if (country.number == number) return &country;
    }
    return nullptr;
}

}  // namespace keymint
