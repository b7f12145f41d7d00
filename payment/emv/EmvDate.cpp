// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvDate.h"

#include "codecs/UTHHexUtilities.h"

namespace keymint {
namespace {

// clang-format off
constexpr const char* kMonthNames[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
// February stands at 28 here; the leap day is added in DaysIn.
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// clang-format on

std::string TwoDigits(int n) {
    // Takes n from 0 to 99 and pads with a zero, so 7 gives "07".
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

int DaysIn(int year, int month) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must already be 1 to 12, because it indexes the table directly.
    return kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

bool ReadEmvDate(const std::string& bcd, EmvDate& date, std::string& problem) {
    int parts[3] = {};
    // A wrong size keeps the loop from running at all, so no missing byte is read.
    bool digits = bcd.size() == 3;
    for (std::size_t i = 0; digits && i < 3; ++i) {
        const int b = static_cast<unsigned char>(bcd[i]);
        // Both nibbles must be decimal: 0x26 reads as 26, while 0x2A is refused.
        digits = (b >> 4) <= 9 && (b & 0x0F) <= 9;
        parts[i] = (b >> 4) * 10 + (b & 0x0F);
    }
    if (!digits) {
        problem = "not a date YYMMDD";
        return false;
    }
    // 49 becomes 2049 and 50 becomes 1950.
    const int year = parts[0] < 50 ? 2000 + parts[0] : 1900 + parts[0];
    const int month = parts[1];
    const int day = parts[2];
    if (month < 1 || month > 12) {
        problem = "month " + TwoDigits(month) + " does not exist";
        return false;
    }
    if (day < 1) {
        problem = "day 00 does not exist";
        return false;
    }
    // This test has to follow the month check, since both DaysIn and kMonthNames are indexed by
    // month - 1.
    if (day > DaysIn(year, month)) {
        problem = std::to_string(day) + " " + kMonthNames[month - 1] + " " + std::to_string(year) +
                  " does not exist";
        return false;
    }
    // The caller's date is written only after the last check, so a failure leaves it alone.
    date = {year, month, day};
    return true;
}

bool ReadEmvDateText(const std::string& text, std::string& bcd, std::string& problem) {
    if (text.size() != 6 || !AllDigits(text)) {
        problem = "not a date YYMMDD of six digits";
        return false;
    }
    std::string bytes;
    for (std::size_t i = 0; i < 6; i += 2)
        bytes += static_cast<char>((text[i] - '0') << 4 | (text[i + 1] - '0'));
    EmvDate date;
    // The parsed date is dropped; the call serves to refuse text such as "260231" before bcd is
    // touched.
    if (!ReadEmvDate(bytes, date, problem)) return false;
    bcd = bytes;
    return true;
}

std::string EmvDateIso(const EmvDate& date) {
    return std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
}

}  // namespace keymint
