// SPDX-License-Identifier: Apache-2.0
#include "app/StrictText.h"

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {
namespace {

// "character 7 ('G')", or "character 7 (byte 0x07)" where it does not print.
// Interim copy of the command line's wording until its readers move below
// the window.
std::string DescribeCharacter(std::size_t position, char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(c);
    std::string text = "character " + std::to_string(position) + " (";
    if (code >= 0x20 && code < 0x7F) return text + "'" + c + "')";
    return text + "byte 0x" + kDigits[code >> 4] + kDigits[code & 0x0F] + ")";
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':' || c == '-';
}

bool ReadHex(const std::string& text, std::string& bytes, std::string& problem) {
    bytes.reserve(text.size() / 2 + 1);
    std::size_t carry = 0;  // place of a first digit still waiting for its partner, from 1
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsHexDigit(c)) {
            if (carry == 0) {
                carry = i + 1;
            } else {
                bytes += static_cast<char>(16 * HexDigitValue(text[i - 1]) + HexDigitValue(c));
                carry = 0;
            }
        } else if (!IsSeparator(c) || carry != 0) {
            problem = IsSeparator(c) ? "" : DescribeCharacter(i + 1, c) + " is not a hex digit";
            break;
        }
    }
    if (problem.empty() && carry != 0) {
        problem = "the hex digit at character " + std::to_string(carry) +
                  " has no partner; hex digits go in pairs";
    }
    if (problem.empty()) return true;
    SecureWipe(bytes);
    return false;
}

bool ReadDigits(const std::string& text, std::string& digits, std::string& problem) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') {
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
            return ReadHex(text, value, problem);
        case TFieldReading::Digits:
            return ReadDigits(text, value, problem);
        case TFieldReading::Text:
            value = text;
            return true;
    }
    return false;
}

}  // namespace keymint
