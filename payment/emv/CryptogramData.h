// SPDX-License-Identifier: Apache-2.0
#pragma once

// The data an application cryptogram covers, as each version builds it
// from the card's objects, in this order:
//   9F02 amount (6 bytes), 9F03 other amount (6), 9F1A terminal country (2),
//   95 TVR (5), 5F2A currency (2), 9A date (3), 9C type (1), 9F37 UN (4),
//   82 AIP (2), 9F36 ATC (2),
// then, by the version, the part of 9F10 (the issuer application data):
//   cvr4          4 bytes from its 4th: the CVR with its length byte 03
//   whole         all of it
//   cvr6          6 bytes from its 3rd
//   cvr6counters  those 6, then the 8 counter bytes from its 11th
// or the data as given, finished, when it does not come as objects.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

enum class DataRule : std::uint8_t { AsGiven, Cvr4, WholeIad, Cvr6, Cvr6Counters };

// "the whole 9F10", "the CVR (6 bytes of 9F10 from its 3rd)", ...
const char* DataRuleText(DataRule rule);

// The fewest bytes of 9F10 the rule takes (0 for AsGiven and WholeIad).
std::size_t DataRuleIadBytes(DataRule rule);

// The card's objects that a cryptogram's data is built from.
struct CardData {
    std::string shared;  // 9F02 .. 9F36, joined in the order above
    std::string atc;     // 9F36
    std::string un;      // 9F37
    std::string iad;     // 9F10
};

// The data by the rule; false when 9F10 is shorter than the rule takes
// (data untouched). AsGiven is not built here: false.
bool BuildCryptogramData(const CardData& card, DataRule rule, std::string& data);

}  // namespace keymint
