// SPDX-License-Identifier: Apache-2.0
#include "app/StrictText.h"

#include "cipher/SecureWipe.h"
#include "codecs/TextFaults.h"
#include "codecs/TextReading.h"

namespace keymint {
namespace {

// Turns a field's typed text into the bytes a command works with. ReadFieldText empties the value
// and the problem first, so nothing of an earlier reading survives, then passes hex on to
// ReadHexText and decimal digits to ReadDigits, and copies plain text as it is.
bool ReadDigits(const std::string& text, std::string& digits, std::string& problem) {
    digits.reserve(text.size());  // no copy of a PIN left behind by growing
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') {
            // The digits gathered so far are dropped, so a failed reading gives no partial value.
            // The place counts typed characters from 1, blanks included: in "12 x4" the x is
            // character 4.
            SecureWipe(digits);
            problem = DescribeCharacter(i + 1, c) + " is not a digit";
            return false;
        }
        digits.push_back(c);
    }
    return true;
}

}  // namespace

bool ReadFieldText(TFieldReading reading, const std::string& text, std::string& value,
                   std::string& problem) {
    SecureWipe(value);
    problem.clear();
    switch (reading) {
        case TFieldReading::Hex:
            return ReadHexText(text, TextReading::Strict, value, problem);
        case TFieldReading::Digits:
            return ReadDigits(text, value, problem);
        case TFieldReading::Text:
            value = text;
            return true;
    }
    return false;
}

}  // namespace keymint
