// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvValues.h"

#include <cstdio>

#include "codecs/TextFaults.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvDate.h"
#include "payment/emv/EmvIad.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/IsoCodes.h"

namespace keymint {
namespace {

// The BCD digits of value; false when a nibble is not a digit.
bool BcdDigits(const std::string& value, std::string& digits) {
    // On false, digits keeps what was read before the bad nibble, so callers test the result
    // before they use it. An empty value returns true with no digits.
    digits.clear();
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // The high nibble comes first, so the byte 0x12 gives "1" and then "2".
        for (const unsigned nibble : {unsigned{byte} >> 4u, unsigned{byte} & 0x0Fu}) {
            if (nibble > 9) return false;
            digits += static_cast<char>('0' + nibble);
        }
    }
    return true;
}

// cn: the digits up to the first F.
std::string CompressedDigits(const std::string& value) {
    // The bytes 12 34 5F give "12345". Nothing after the first F is read, so the result can be
    // shorter than two digits a byte. Nibbles A to E do not fail here, unlike in BcdDigits; they
    // are shown as letters.
    std::string digits;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        for (const unsigned nibble : {unsigned{byte} >> 4u, unsigned{byte} & 0x0Fu}) {
            if (nibble == 0x0F) return digits;
            digits += nibble <= 9 ? static_cast<char>('0' + nibble)
                                  : static_cast<char>('A' + nibble - 10);
        }
    }
    return digits;
}

// YYMMDD, read by payment/emv/EmvDate: "2025-12-31", or "not a date: 31
// February 2031 does not exist".
std::string DateText(const std::string& value) {
    EmvDate date;
    std::string problem;
    // The test reads the wording of problem: only a text with "does not exist" is passed on, and
    // any other failure becomes the bare "not a date". A change to ReadEmvDate's message changes
    // what is shown here.
    if (!ReadEmvDate(value, date, problem))
        return problem.find("does not exist") == std::string::npos ? "not a date"
                                                                   : "not a date: " + problem;
    return EmvDateIso(date);
}

std::string TimeText(const std::string& value) {
    std::string d;
    // Three bytes of BCD give exactly six digits, HHMMSS, which the substr and stoi calls below
    // depend on. The bytes 12 34 56 give "12:34:56".
    if (value.size() != 3 || !BcdDigits(value, d)) return "not a time";
    if (std::stoi(d.substr(0, 2)) > 23 || std::stoi(d.substr(2, 2)) > 59 ||
        std::stoi(d.substr(4, 2)) > 59) {
        return "not a time";
    }
    return d.substr(0, 2) + ":" + d.substr(2, 2) + ":" + d.substr(4, 2);
}

// "1234" with exponent 2 is "12.34".
std::string WithExponent(std::string digits, int exponent) {
    // Leading zeros go first, and a value of zeros alone becomes a single "0" rather than an empty
    // text.
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    if (exponent <= 0) return digits;
    const auto e = static_cast<std::size_t>(exponent);
    // Zeros are put in front until one digit stands before the point. "5" with exponent 2 gets 2 +
    // 1 - 1 = 2 zeros, so "005" becomes "0.05".
    if (digits.size() <= e) digits = std::string(e + 1 - digits.size(), '0') + digits;
    return digits.substr(0, digits.size() - e) + "." + digits.substr(digits.size() - e);
}

std::string NumericAmount(const std::string& value, const EmvValueContext& context) {
    std::string digits;
    // BcdDigits accepts an empty value, so emptiness is tested separately; otherwise no bytes at
    // all would read as the amount 0.00.
    if (!BcdDigits(value, digits) || digits.empty()) return "not an amount";
    return WithExponent(digits, context.currencyExponent);
}

std::string BinaryAmount(const std::string& value, const EmvValueContext& context) {
    // Four bytes are the most that the 32-bit amount below can hold.
    if (value.empty() || value.size() > 4) return "not an amount";
    std::uint32_t amount = 0;
    // Big-endian. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended
    // over the higher bits.
    for (const char c : value) amount = (amount << 8) | static_cast<unsigned char>(c);
    return WithExponent(std::to_string(amount), context.currencyExponent);
}

// An n3 code in two bytes ("0756"); false when it is not one.
bool CodeNumber(const std::string& value, std::uint16_t& number) {
    std::string digits;
    // Two bytes give four digits, at most 9999, so the number fits 16 bits. The first digit is not
    // required to be 0.
    if (value.size() != 2 || !BcdDigits(value, digits)) return false;
    number = static_cast<std::uint16_t>(std::stoi(digits));
    return true;
}

std::string CurrencyText(const std::string& value) {
    std::uint16_t number = 0;
    if (!CodeNumber(value, number)) return "not a currency code";
    const IsoCurrency* currency = FindIsoCurrency(number);
    // A well-formed code that the table lacks is still shown by its number, without leading zeros:
    // 0999 gives "currency 999".
    return currency ? currency->letters : "currency " + std::to_string(number);
}

std::string CountryText(const std::string& value) {
    std::uint16_t number = 0;
    if (!CodeNumber(value, number)) return "not a country code";
    const IsoCountry* country = FindIsoCountry(number);
    return country ? country->letters : "country " + std::to_string(number);
}

std::string CodedText(std::uint32_t tag, const std::string& value) {
    std::vector<EmvBitLine> lines;
    std::string problem;
    // The length is settled before anything is indexed. EmvMeaning never passes an empty value, so
    // value[0] below exists.
    if (ExplainEmvValue(tag, value, lines, problem) == EmvExplain::WrongLength) return problem;
    const auto first = static_cast<unsigned char>(value[0]);
    switch (tag) {
        case 0x9F27:
            return CryptogramTypeText(first);
        case 0x9F35:
            return TerminalTypeText(first);
        case 0x9C:
            return TransactionTypeText(first);
        case 0x8E:
            // Two of the explained lines are not counted as rules, so three lines read "1 rule".
            // The subtraction is unsigned and needs at least two lines.
            return std::to_string(lines.size() - 2) + (lines.size() == 3 ? " rule" : " rules");
        case 0x9F34:
            // Takes what follows ": " in the first and third lines, so it depends on the order and
            // the "label: text" shape of the lines from ExplainEmvValue.
            return lines[0].text.substr(lines[0].text.find(": ") + 2) + ", " +
                   lines[2].text.substr(lines[2].text.find(": ") + 2);
        case 0x9F10: {
            std::string reason;
            return IadFormatText(ChooseIadFormat(value, reason));
        }
        default:
            return SetBitsText(lines);
    }
}

std::string FormatText(EmvFormat format, const std::string& value) {
    std::string digits;
    switch (format) {
        case EmvFormat::A:
        case EmvFormat::An:
        case EmvFormat::Ans:
            return "\"" + ShownText(value) + "\"";
        case EmvFormat::Cn:
            return CompressedDigits(value);
        case EmvFormat::N:
            return BcdDigits(value, digits) ? digits : "not BCD digits";
        default:
            // B and Var elements get no words here, which leaves the meaning empty.
            return "";
    }
}

}  // namespace

EmvValueContext ContextOf(const std::vector<TlvObject>& objects) {
    EmvValueContext context;
    std::string digits;
    if (const TlvObject* exponent = FindTlv(objects, 0x5F36)) {
        // A usable 5F36 wins over the currency. One byte gives two digits, so 02 becomes exponent
        // 2. One of another size or with a nibble above 9 is passed over, and the currency
        // decides.
        if (exponent->value.size() == 1 && BcdDigits(exponent->value, digits)) {
            context.currencyExponent = std::stoi(digits);
            return context;
        }
    }
    std::uint16_t number = 0;
    if (const TlvObject* code = FindTlv(objects, 0x5F2A); code && CodeNumber(code->value, number)) {
        if (const IsoCurrency* currency = FindIsoCurrency(number)) {
            // If 5F2A is absent, malformed or not in the table, the context keeps its default
            // exponent of 2.
            context.currencyExponent = currency->exponent;
        }
    }
    return context;
}

std::string EmvMeaning(std::uint32_t tag, const std::string& value,
                       const EmvValueContext& context) {
    // Coded tags are taken out first, so a case added to the switch below has no effect for a tag
    // that IsExplainedTag accepts.
    if (IsExplainedTag(tag)) return value.empty() ? "" : CodedText(tag, value);
    switch (tag) {
        case 0x5F24:
        case 0x5F25:
        case 0x9A:
            return DateText(value);
        case 0x9F21:
            return TimeText(value);
        case 0x9F02:
        case 0x9F03:
            return NumericAmount(value, context);
        case 0x81:
        // These two amounts are binary, while 9F02 and 9F03 are BCD: the bytes 01 00 mean 256 here
        // and 100 there, before the exponent is applied.
        case 0x9F04:
            return BinaryAmount(value, context);
        case 0x5F2A:
        case 0x9F42:
        case 0x9F3C:
            return CurrencyText(value);
        case 0x9F1A:
        case 0x5F28:
            return CountryText(value);
        case 0x57:
            return CompressedDigits(value);  // b, but digits, D and a trailing F
        default:
            break;
    }
    const EmvTag* known = FindEmvTag(tag);
    return known ? FormatText(known->format, value) : "";
}

}  // namespace keymint
