// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvBits.h"

#include "codecs/TextFaults.h"
#include "payment/emv/EmvCvm.h"
#include "payment/emv/EmvIad.h"
#include "payment/emv/Tlv.h"

namespace keymint {
namespace {

using Byte = const char* const[8];  // bits 8 to 1; nullptr: RFU

// Terminal verification results, EMV Book 3 (v4.3), Annex C5, Table 42.
// clang-format off
constexpr Byte kTvr[] = {
    {"Offline data authentication was not performed", "SDA failed", "ICC data missing",
     "Card appears on terminal exception file", "DDA failed", "CDA failed", "SDA selected",
     nullptr},
    {"ICC and terminal have different application versions", "Expired application",
     "Application not yet effective", "Requested service not allowed for card product",
     "New card", nullptr, nullptr, nullptr},
    {"Cardholder verification was not successful", "Unrecognised CVM", "PIN Try Limit exceeded",
     "PIN entry required and PIN pad not present or not working",
     "PIN entry required, PIN pad present, but PIN was not entered", "Online PIN entered",
     nullptr, nullptr},
    {"Transaction exceeds floor limit", "Lower consecutive offline limit exceeded",
     "Upper consecutive offline limit exceeded",
     "Transaction selected randomly for online processing", "Merchant forced transaction online",
     nullptr, nullptr, nullptr},
    {"Default TDOL used", "Issuer authentication failed",
     "Script processing failed before final GENERATE AC",
     "Script processing failed after final GENERATE AC", nullptr, nullptr, nullptr, nullptr},
};

// Transaction status information, Book 3 Annex C6, Table 43.
constexpr Byte kTsi[] = {
    {"Offline data authentication was performed", "Cardholder verification was performed",
     "Card risk management was performed", "Issuer authentication was performed",
     "Terminal risk management was performed", "Script processing was performed", nullptr,
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Application interchange profile, Book 3 Annex C1, Table 37. Byte 1 bit 2
// and byte 2 bit 8 are reserved for the contactless specifications.
constexpr Byte kAip[] = {
    {nullptr, "SDA supported", "DDA supported", "Cardholder verification is supported",
     "Terminal risk management is to be performed", "Issuer authentication is supported",
     "Reserved for use by the EMV contactless specifications", "CDA supported"},
    {"Reserved for use by the EMV contactless specifications", nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
};

// Application usage control, Book 3 Annex C2, Table 38.
constexpr Byte kAuc[] = {
    {"Valid for domestic cash transactions", "Valid for international cash transactions",
     "Valid for domestic goods", "Valid for international goods", "Valid for domestic services",
     "Valid for international services", "Valid at ATMs", "Valid at terminals other than ATMs"},
    {"Domestic cashback allowed", "International cashback allowed", nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
};

// Terminal capabilities, EMV Book 4 (v4.3), Annex A2, Tables 25 to 27.
constexpr Byte kTerminalCapabilities[] = {
    {"Card data input: manual key entry", "Card data input: magnetic stripe",
     "Card data input: IC with contacts", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"CVM: plaintext PIN for ICC verification", "CVM: enciphered PIN for online verification",
     "CVM: signature (paper)", "CVM: enciphered PIN for offline verification",
     "CVM: no CVM required", nullptr, nullptr, nullptr},
    {"Security: SDA", "Security: DDA", "Security: card capture", nullptr, "Security: CDA",
     nullptr, nullptr, nullptr},
};

// Additional terminal capabilities, Book 4 Annex A3, Tables 28 to 32.
constexpr Byte kAdditionalCapabilities[] = {
    {"Transaction type: cash", "Transaction type: goods", "Transaction type: services",
     "Transaction type: cashback", "Transaction type: inquiry", "Transaction type: transfer",
     "Transaction type: payment", "Transaction type: administrative"},
    {"Transaction type: cash deposit", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"Terminal data input: numeric keys",
     "Terminal data input: alphabetic and special characters keys",
     "Terminal data input: command keys", "Terminal data input: function keys", nullptr,
     nullptr, nullptr, nullptr},
    {"Data output: print, attendant", "Data output: print, cardholder",
     "Data output: display, attendant", "Data output: display, cardholder", nullptr, nullptr,
     "Data output: code table 10", "Data output: code table 9"},
    {"Data output: code table 8", "Data output: code table 7", "Data output: code table 6",
     "Data output: code table 5", "Data output: code table 4", "Data output: code table 3",
     "Data output: code table 2", "Data output: code table 1"},
};
// clang-format on

struct BitElement {
    // The key FindBitElement searches by; several tags may share one table of texts.
    std::uint32_t tag;
    // Points to one row per byte of the value, first byte first. Within a row, index 0 is bit 8
    // and index 7 is bit 1.
    const Byte* bytes;
    // The number of rows, which is also the exact value length that FixedLength reports.
    // ExplainBits relies on this double use to index both the rows and the value.
    std::size_t length;
};

// A row here is enough to make a bit-coded tag explained: FixedLength finds its length,
// IsExplainedTag follows from that, and ExplainEmvValue ends in ExplainBits. Taking the length
// from std::size keeps it in step with the table.
constexpr BitElement kBitElements[] = {
    {0x95, kTvr, std::size(kTvr)},
    {0x9F0D, kTvr, std::size(kTvr)},
    {0x9F0E, kTvr, std::size(kTvr)},
    {0x9F0F, kTvr, std::size(kTvr)},
    {0x9B, kTsi, std::size(kTsi)},
    {0x82, kAip, std::size(kAip)},
    {0x9F07, kAuc, std::size(kAuc)},
    {0x9F33, kTerminalCapabilities, std::size(kTerminalCapabilities)},
    {0x9F40, kAdditionalCapabilities, std::size(kAdditionalCapabilities)},
};

// The result points into the constant table, so it stays valid for the whole run. Null is the
// normal answer for a tag that is not bit-coded, and FixedLength then tries its own cases.
const BitElement* FindBitElement(std::uint32_t tag) {
    for (const BitElement& element : kBitElements) {
        if (element.tag == tag) return &element;
    }
    return nullptr;
}

// Both numbers count from 1, and bit 8 is the most significant, so callers add 1 to a byte index
// first.
std::string Place(std::size_t byte, int bit) {
    return "byte " + std::to_string(byte) + " bit " + std::to_string(bit);
}

// Needs a value of at least element.length bytes, which ExplainEmvValue has checked. Lines come
// out from byte 1 bit 8 downwards. A fourth TVR byte of 88 gives two: bit 8, index 0, "Transaction
// exceeds floor limit", and bit 4, index 4, "Merchant forced transaction online".
void ExplainBits(const BitElement& element, const std::string& value,
                 std::vector<EmvBitLine>& lines) {
    for (std::size_t i = 0; i < element.length; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        for (int bit = 8; bit >= 1; --bit) {
            if ((byte & (1u << (bit - 1))) == 0) continue;
            const char* text = element.bytes[i][8 - bit];
            // A set bit without a text is still listed, as RFU and with its flag on, so that the
            // number of lines equals the number of set bits, which SetBitsText counts.
            lines.push_back({Place(i + 1, bit), text ? text : "RFU", text == nullptr});
        }
    }
}

// Cryptogram information data, Book 3 6.5.5.4, Table 15.
void ExplainCid(unsigned char cid, std::vector<EmvBitLine>& lines) {
    // The type and the reason code get a line whatever their value, since zero has a meaning in
    // both; the fields between them are listed only when set. For 8A the lines are ARQC, advice
    // required and, from the low bits 010, "PIN Try Limit exceeded".
    lines.push_back(
        {"byte 1 bits 8-7", "Cryptogram type: " + CryptogramTypeText(cid), (cid & 0xC0) == 0xC0});
    if ((cid & 0x30) != 0) {
        lines.push_back({"byte 1 bits 6-5", "Payment system-specific cryptogram", false});
    }
    if ((cid & 0x08) != 0) lines.push_back({Place(1, 4), "Advice required", false});
    static const char* const kReasons[] = {"No information given", "Service not allowed",
                                           "PIN Try Limit exceeded",
                                           "Issuer authentication failed"};
    // Three bits reach 7 but only 0 to 3 have a text, so the index is tested before the table is
    // read.
    const unsigned reason = cid & 0x07;
    lines.push_back({"byte 1 bits 3-1",
                     std::string("Reason/advice code: ") + (reason < 4 ? kReasons[reason] : "RFU"),
                     reason >= 4});
}

// n2 as its two digits; false when a nibble is not a digit.
bool Digits(unsigned char byte, int& high, int& low) {
    // Both outputs are written even when the result is false: 2A gives 2 and 10. A caller must
    // test the result before it uses them as digits.
    high = byte >> 4;
    low = byte & 0x0F;
    return high <= 9 && low <= 9;
}

// Zero means that no single length applies, either because the tag is not explained or because its
// length varies, as for 8E and 9F10. IsExplainedTag has to name those two itself for that reason.
std::size_t FixedLength(std::uint32_t tag) {
    if (const BitElement* element = FindBitElement(tag)) return element->length;
    switch (tag) {
        case 0x9F27:
        case 0x9F35:
        case 0x9C:
            return 1;
        case 0x9F34:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

std::string CryptogramTypeText(unsigned char cid) {
    static const char* const kTypes[] = {"AAC", "TC", "ARQC", "RFU"};
    // The shift leaves 0 to 3, so each byte value has an entry and no range test is needed.
    return kTypes[cid >> 6];
}

std::string TerminalTypeText(unsigned char type) {
    int who = 0;
    int how = 0;
    // Digits runs first, as it fills who and how for the tests after it. These bounds keep the
    // indexes below inside their three-entry tables.
    if (!Digits(type, who, how) || who < 1 || who > 3 || how < 1 || how > 6) {
        return "not a terminal type of the Book";
    }
    // Book 4 Annex A1, Table 24.
    static const char* const kWho[] = {"financial institution", "merchant", "cardholder"};
    static const char* const kHow[] = {"online only", "offline with online capability",
                                       "offline only"};
    // The second digit holds two facts: 1 to 3 are attended and 4 to 6 unattended, with the same
    // three connection kinds in each group. So 22 and 25 both give index 1, "offline with online
    // capability", the first attended and the second unattended.
    return std::string(how <= 3 ? "attended" : "unattended") + ", operated by the " +
           kWho[who - 1] + ", " + kHow[(how - 1) % 3];
}

// The byte holds two decimal digits, one per nibble, so the labels are written in hex: type 20 is
// the byte 0x20, not decimal 20.
std::string TransactionTypeText(unsigned char type) {
    // The first two digits of the ISO 8583:1987 processing code.
    switch (type) {
        case 0x00:
            return "goods and services";
        case 0x01:
            return "cash";
        case 0x09:
            return "goods and services with cashback";
        case 0x11:
            return "quasi-cash";
        case 0x20:
            return "refund";
        case 0x30:
            return "available funds inquiry";
        case 0x31:
            return "balance inquiry";
        case 0x40:
            return "transfer";
        case 0x50:
            return "payment";
        default:
            return "not a common transaction type";
    }
}

bool IsExplainedTag(std::uint32_t tag) {
    return FixedLength(tag) != 0 || tag == 0x8E || tag == 0x9F10;
}

EmvExplain ExplainEmvValue(std::uint32_t tag, const std::string& value,
                           std::vector<EmvBitLine>& lines, std::string& problem) {
    // Clearing comes first because the functions that word the bits and the CVM elements only
    // append; lines from an earlier call would otherwise mix with the new ones.
    lines.clear();
    problem.clear();
    // Once this has passed, a fixed length of 0 can only mean 8E or 9F10, whose lengths are left
    // to their own functions.
    if (!IsExplainedTag(tag)) return EmvExplain::NotCoded;
    const std::size_t fixed = FixedLength(tag);
    // The branches below index the value without further tests, so an empty or short value must
    // stop here.
    if (fixed != 0 && value.size() != fixed) {
        problem =
            TagText(tag) + " has " + ByteCount(fixed) + ", not " + std::to_string(value.size());
        return EmvExplain::WrongLength;
    }
    if (tag == 0x8E) return ExplainCvmList(value, lines, problem);
    if (tag == 0x9F10) return ExplainIssuerApplicationData(value, lines, problem);
    if (tag == 0x9F34) {
        ExplainCvmResults(value, lines);
    } else if (tag == 0x9F27) {
        ExplainCid(static_cast<unsigned char>(value[0]), lines);
    } else if (tag == 0x9F35) {
        lines.push_back({"byte 1", TerminalTypeText(static_cast<unsigned char>(value[0])), false});
    } else if (tag == 0x9C) {
        lines.push_back(
            {"byte 1", TransactionTypeText(static_cast<unsigned char>(value[0])), false});
    } else {
        // Only tags from kBitElements get this far, so the pointer is not null. A tag added to the
        // switch in FixedLength needs its own branch above, or this would dereference null.
        ExplainBits(*FindBitElement(tag), value, lines);
    }
    return EmvExplain::Explained;
}

// Counts lines, not bits, so it holds only for lines that ExplainBits made. For 9F27 or 9F34 a
// line is a field, and the count would say nothing about set bits.
std::string SetBitsText(const std::vector<EmvBitLine>& lines) {
    if (lines.empty()) return "no bit set";
    return std::to_string(lines.size()) + (lines.size() == 1 ? " bit set" : " bits set");
}

}  // namespace keymint
