// SPDX-License-Identifier: Apache-2.0
#pragma once

// The static data to be authenticated: what the issuer signed for SDA and
// put into the ICC certificate's hash for DDA and CDA. The AFL (94) lists
// the card's records in entries of four bytes:
//   SFI << 3 | first record | last record | how many from the first are signed
// and the signed records are joined in that order:
//   SFI 1 to 10   the contents of the record's template 70 (tag and length dropped)
//   SFI 11 to 30  the whole record as read
// followed by the AIP (82) when the static data authentication tag list
// (9F4A) names it, the only tag it may name.
//
// Failure contract: BuildStaticData returns false with a problem that names
// the record or the entry at fault (a record the AFL marks but that was not
// given, an SFI 1 to 10 record that is not a template 70, an AFL of a length
// not a multiple of 4, a 9F4A that lists another tag than 82); how is what
// was read up to there.

#include <cstdint>
#include <string>
#include <vector>

namespace keymint {

struct OdaRecord {
    std::uint8_t sfi = 0;
    std::uint8_t number = 0;
    std::string bytes;  // the record as the card sent it
};

// afl: 94's value; tagList: 9F4A's value, or empty; aip: 82's value.
// how says what was joined: "SFI 1 records 1-2 (the contents of template
// 70), SFI 11 record 1 (whole), the AIP 82 as 9F4A lists it".
bool BuildStaticData(const std::string& afl, const std::vector<OdaRecord>& records, bool hasTagList,
                     const std::string& tagList, const std::string& aip, std::string& data,
                     std::string& how, std::string& problem);

}  // namespace keymint
