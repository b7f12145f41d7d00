// SPDX-License-Identifier: Apache-2.0
#pragma once

// An EMV value in a few words, for the meaning column of a tree: dates
// (5F24, 5F25, 9A) as dates, the time (9F21), amounts (9F02, 9F03, 81,
// 9F04) with the currency's exponent, currency and country codes with their
// letters (5F2A, 9F42, 9F3C: "CHF"; 9F1A, 5F28: "CH"), text elements (a,
// an, ans) as text, cn without the trailing F, other n as digits, the coded
// elements in words and the bit-coded ones by their count of set bits.
// Text is shown by the one rule for outside text (codecs/TextFaults.h).

#include <cstdint>
#include <string>
#include <vector>

#include "payment/emv/Tlv.h"

namespace keymint {

struct EmvValueContext {
    // The digits after the decimal point of amounts: the transaction
    // currency exponent (5F36), else the exponent of the transaction
    // currency (5F2A) when the table knows it, else 2.
    int currencyExponent = 2;
};

// The context that a set of objects gives.
EmvValueContext ContextOf(const std::vector<TlvObject>& objects);

// The value in words; empty when there is nothing to add to the bytes (b
// elements that are not coded, constructed ones, unknown tags). A value
// whose digits or length do not fit its format says so ("not a date").
std::string EmvMeaning(std::uint32_t tag, const std::string& value, const EmvValueContext& context);

}  // namespace keymint
