// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvIad.h"

#include <cstdio>

namespace keymint {
namespace {

// Takes issuer application data apart into printable lines. ChooseIadFormat settles on a layout
// from the size and a few marker bytes, and ExplainIssuerApplicationData writes that choice down
// first, then has AddFields walk the layout's table over the value. The tables hold inclusive byte
// ranges in ascending order, which AddFields relies on to stop early and to clip the last field to
// the bytes present. A value that fits no layout is printed whole, and the outcome is Explained
// either way.
struct IadField {
    std::size_t first;  // 1-based, as the formats count bytes
    std::size_t last;
    const char* name;
};

// EMV Book 3 (v4.3), Annex C7 (Common Core Definitions), format A.
constexpr IadField kCcdA[] = {
    {1, 1, "Length of the EMV-defined data"},
    {2, 2, "Common core identifier"},
    {3, 3, "Derivation key index"},
    {4, 8, "Card verification results"},
    {9, 16, "Counters"},
    {17, 17, "Length of the issuer-discretionary data"},
    {18, 32, "Issuer-discretionary data"},
};

// Visa Integrated Circuit Card Specification, Appendix A, issuer
// application data formats.
constexpr IadField kVisa2[] = {
    {1, 1, "Length of the Visa discretionary data"},
    {2, 2, "Cryptogram version number"},
    {3, 3, "Derivation key index"},
    {4, 8, "Card verification results"},
    {9, 32, "Issuer-discretionary data"},
};

// Against kVisa2 the key index and the cryptogram version change places and the verification
// results take four bytes, not five. A 7-byte value ends with those results, so the last two rows
// yield no line for it.
constexpr IadField kVisa013[] = {
    {1, 1, "Length of the Visa discretionary data"},
    {2, 2, "Derivation key index"},
    {3, 3, "Cryptogram version number"},
    {4, 7, "Card verification results"},
    {8, 8, "Length of the issuer-discretionary data"},
    {9, 32, "Issuer-discretionary data"},
};

// M/Chip's issuer application data.
constexpr IadField kMChip[] = {
    {1, 1, "Key derivation index"},
    {2, 2, "Cryptogram version number"},
    {3, 8, "Card verification results"},
    {9, 10, "DAC or ICC dynamic number"},
    {11, 18, "Counters"},
    {19, 20, "Last online ATC"},
};

std::string Hex(const std::string& bytes) {
    std::string text;
    // Room for a space, two digits and the terminating zero.
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A space goes before each byte but the first, so 0F A5 has none at either end. The cast
        // through unsigned char stops a byte of 0x80 or more from being sign-extended into extra
        // digits.
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        text += digits;
    }
    return text;
}

std::string IadByteText(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// Works on 1-based places, ends included; a field of one byte is written "byte 2", not "bytes
// 2-2".
std::string Places(std::size_t first, std::size_t last) {
    return first == last ? "byte " + std::to_string(first)
                         : "bytes " + std::to_string(first) + "-" + std::to_string(last);
}

template <std::size_t N>
void AddFields(const IadField (&fields)[N], const std::string& value,
               std::vector<EmvBitLine>& lines) {
    for (const IadField& field : fields) {
        // Later fields start further on, so the first one past the end finishes the walk. An
        // 18-byte M/Chip value stops here at the field 19-20.
        if (field.first > value.size()) break;
        // A field cut short by the end of the value is shown with the places it really fills.
        const std::size_t last = std::min(field.last, value.size());
        // Places count from 1 and substr from 0: bytes 4-8 become offset 3 and length 5.
        lines.push_back({Places(field.first, last),
                         std::string(field.name) + ": " +
                             Hex(value.substr(field.first - 1, last - field.first + 1)),
                         false});
    }
}

// Here i counts from 0, unlike the tables. The unsigned result lets bytes from 0x80 up compare
// equal to constants such as 0xA0.
unsigned char IadByte(const std::string& value, std::size_t i) {
    return static_cast<unsigned char>(value[i]);
}

}  // namespace

IadFormat ChooseIadFormat(const std::string& value, std::string& reason) {
    const std::size_t n = value.size();
    // The size is tested first so that both bytes exist when they are read. Only the high nibble
    // of byte 2 counts: 0xA5 and 0xA6 both pass.
    if (n == 32 && IadByte(value, 0) == 0x0F && (IadByte(value, 1) & 0xF0) == 0xA0) {
        reason =
            "by its length byte 0x0F and common core identifier " + IadByteText(IadByte(value, 1));
        return IadFormat::CcdA;
    }
    if (n == 32 && IadByte(value, 0) == 0x1F) {
        reason = "by its length byte 0x1F";
        return IadFormat::Visa2;
    }
    // A 32-byte value needs the second length byte as well, at index 7, which is byte 8 of the
    // table; a 7-byte value has no such byte.
    if (n >= 1 && IadByte(value, 0) == 0x06 && (n == 7 || (n == 32 && IadByte(value, 7) == 0x0F))) {
        reason = "by its length byte 0x06 and its " + std::to_string(n) + " bytes";
        return IadFormat::Visa013;
    }
    // Size alone decides here, as byte 1 is a key index in this layout and can't serve as a
    // marker.
    if (n == 18 || n == 20) {
        reason = "by its length of " + std::to_string(n) + " bytes";
        return IadFormat::MChip;
    }
    // An empty value ends up here too and reads "0 bytes with byte 1 missing".
    reason = "no common format has " + std::to_string(n) + " bytes with byte 1 " +
             (n ? IadByteText(IadByte(value, 0)) : "missing");
    return IadFormat::None;
}

const char* IadFormatText(IadFormat format) {
    switch (format) {
        case IadFormat::None:
            return "no common format";
        case IadFormat::CcdA:
            return "EMV CCD format A";
        case IadFormat::Visa2:
            return "Visa format 2";
        case IadFormat::Visa013:
            return "Visa format 0/1/3";
        case IadFormat::MChip:
            return "M/Chip";
    }
    return "";
}

EmvExplain ExplainIssuerApplicationData(const std::string& value, std::vector<EmvBitLine>& lines,
                                        std::string& problem) {
    problem.clear();
    std::string reason;
    const IadFormat format = ChooseIadFormat(value, reason);
    if (format == IadFormat::None) {
        lines.push_back({"format", "read as no common format: " + reason, false});
        // An empty value gets no second line, since its range would read "bytes 1-0".
        if (!value.empty()) lines.push_back({Places(1, value.size()), Hex(value), false});
        return EmvExplain::Explained;
    }
    lines.push_back(
        {"format", std::string("read as ") + IadFormatText(format) + ", " + reason, false});
    switch (format) {
        case IadFormat::CcdA:
            AddFields(kCcdA, value, lines);
            // The low nibble of byte 2 names the cipher: 0xA5 gives 5, Triple-DES, and 0xA6 gives
            // 6, AES. For other values the text is RFU and the line's flag is set.
            lines.push_back(
                {"byte 2 bits 4-1",
                 "Cryptogram version: " + std::string((IadByte(value, 1) & 0x0F) == 5 ? "Triple-DES"
                                                      : (IadByte(value, 1) & 0x0F) == 6 ? "AES"
                                                                                        : "RFU"),
                 (IadByte(value, 1) & 0x0F) != 5 && (IadByte(value, 1) & 0x0F) != 6});
            break;
        case IadFormat::Visa2:
            AddFields(kVisa2, value, lines);
            break;
        case IadFormat::Visa013:
            AddFields(kVisa013, value, lines);
            break;
        case IadFormat::MChip:
            AddFields(kMChip, value, lines);
            break;
        // None has already returned above; the case keeps the switch complete.
        case IadFormat::None:
            break;
    }
    return EmvExplain::Explained;
}

}  // namespace keymint
