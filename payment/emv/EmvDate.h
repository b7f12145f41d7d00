// SPDX-License-Identifier: Apache-2.0
#pragma once

// The one reader of the dates that EMV writes as YYMMDD: the transaction
// date 9A, the application's dates 5F24 and 5F25, and a transaction date
// given to a face (--date, the workbench's field). Two digits each, years
// 00-49 being 20YY and 50-99 19YY; as 3 bytes of BCD on the card, as six
// digits of text from the user. A date must exist: 31 February never does,
// 29 February only in a leap year.
//
// Failure contract: the readers return false with the problem in words,
// naming the part that does not exist: "month 13 does not exist", "day 00
// does not exist", "31 February 2031 does not exist"; "not a date YYMMDD"
// (BCD) or "not a date YYMMDD of six digits" (text) for anything else.

#include <string>

namespace keymint {

struct EmvDate {
    int year = 2000;  // four digits
    int month = 1;
    int day = 1;
};

// 3 bytes of BCD, YYMMDD.
bool ReadEmvDate(const std::string& bcd, EmvDate& date, std::string& problem);

// Six digits of text, YYMMDD, into 3 bytes of BCD ("261215" gives 26 12 15).
bool ReadEmvDateText(const std::string& text, std::string& bcd, std::string& problem);

// "2025-12-31"
std::string EmvDateIso(const EmvDate& date);

}  // namespace keymint
