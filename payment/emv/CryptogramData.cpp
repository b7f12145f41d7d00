// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/CryptogramData.h"

namespace keymint {

// Builds the input of a cryptogram from the card's shared data and a tail cut out of its 9F10,
// with a rule choosing the cut. The three functions switch over the same rules and must agree: the
// texts count bytes from 1, the cuts from 0, and each minimum length is where the last cut ends.
const char* DataRuleText(DataRule rule) {
    switch (rule) {
        case DataRule::AsGiven:
            return "the data as given";
        case DataRule::Cvr4:
            return "the CVR (4 bytes of 9F10 from its 4th)";
        case DataRule::WholeIad:
            return "the whole 9F10";
        case DataRule::Cvr6:
            return "the CVR (6 bytes of 9F10 from its 3rd)";
        case DataRule::Cvr6Counters:
            return "the CVR (6 bytes of 9F10 from its 3rd) and the counters (8 from its 11th)";
    }
    return "";
}

std::size_t DataRuleIadBytes(DataRule rule) {
    switch (rule) {
        case DataRule::Cvr4:
            return 7;
        case DataRule::Cvr6:
            return 8;
        case DataRule::Cvr6Counters:
            // The counters start at offset 10 and take 8 bytes, hence 18.
            return 18;
        default:
            return 0;
    }
}

bool BuildCryptogramData(const CardData& card, DataRule rule, std::string& data) {
    // The length check lets the cuts below run without falling short or throwing; on false, data
    // is untouched.
    if (rule == DataRule::AsGiven || card.iad.size() < DataRuleIadBytes(rule)) return false;
    std::string tail;
    switch (rule) {
        case DataRule::Cvr4:
            tail = card.iad.substr(3, 4);
            break;
        case DataRule::WholeIad:
            tail = card.iad;
            break;
        case DataRule::Cvr6:
            tail = card.iad.substr(2, 6);
            break;
        case DataRule::Cvr6Counters:
            // Skips the two bytes at offsets 8 and 9, between the CVR and the counters.
            tail = card.iad.substr(2, 6) + card.iad.substr(10, 8);
            break;
        case DataRule::AsGiven:
            break;
    }
    data = card.shared + tail;
    return true;
}

}  // namespace keymint
