// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/CryptogramTlv.h"

#include <array>
#include <vector>

#include "codecs/TextFaults.h"
#include "payment/emv/EmvTags.h"

namespace keymint {

namespace {

// Reads the card's objects out of a TLV string into the form the cryptogram data is built from.
// ReadCardData parses the string, then goes through a fixed field table in order, finding each
// value at any depth and checking its length before joining it. The table's order is therefore the
// order of the MACed data and must not change. The first fault ends the reading and is left in the
// report, which CardDataFaultText turns into words.
struct TlvField {
    std::uint32_t tag;
    std::size_t least;
    std::size_t most;
};

// In the order of the data.
// clang-format off
constexpr std::array<TlvField, 11> kFields{{
    {0x9F02, 6, 6}, {0x9F03, 6, 6}, {0x9F1A, 2, 2}, {0x95, 5, 5}, {0x5F2A, 2, 2}, {0x9A, 3, 3},
    {0x9C, 1, 1}, {0x9F37, 4, 4}, {0x82, 2, 2}, {0x9F36, 2, 2}, {0x9F10, 1, 32},
}};
// clang-format on
constexpr std::size_t kIadIndex = 10;

// The value of the tag, depth first; false with the report filled when it
// is missing or has two values.
bool FindValue(const std::vector<TlvObject>& objects, std::uint32_t tag, const std::string** value,
               CardDataReport& report) {
    for (const TlvObject& object : objects) {
        if (object.tag == tag && !object.constructed) {
            // A repeated tag passes if its values are equal. The pointer is carried through the
            // recursion, so values at different levels are compared too.
            if (*value != nullptr && **value != object.value) {
                report.fault = CardDataFault::Twice;
                report.tag = tag;
                return false;
            }
            *value = &object.value;
        }
        if (object.constructed && !FindValue(object.children, tag, value, report)) return false;
    }
    return true;
}

std::string TagWithName(std::uint32_t tag) { return "tag " + EmvTagLabel(tag); }

}  // namespace

CardDataFault ReadCardData(const std::string& tlv, CardData& card, CardDataReport& report) {
    report = {};
    std::vector<TlvObject> objects;
    if (ReadTlv(tlv, TlvReadOptions{}, objects, report.tlv) != TlvFault::None) {
        report.fault = CardDataFault::Tlv;
        return report.fault;
    }
    // Filled apart and copied out only at the end, so any fault leaves card untouched.
    CardData read;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const TlvField& field = kFields[i];
        // Must start as null for each field: FindValue takes a non-null pointer as a value already
        // found.
        const std::string* value = nullptr;
        if (!FindValue(objects, field.tag, &value, report)) return report.fault;
        if (value == nullptr) {
            report.fault = CardDataFault::Missing;
            report.tag = field.tag;
            return report.fault;
        }
        if (value->size() < field.least || value->size() > field.most) {
            report.fault = CardDataFault::Length;
            report.tag = field.tag;
            report.size = value->size();
            return report.fault;
        }
        // 9F10 stays out of shared because each version takes a different part of it. The other
        // ten fields always come to 33 bytes.
        if (i == kIadIndex) {
            read.iad = *value;
        } else {
            read.shared += *value;
        }
        // The ATC and UN are in shared already and are also kept on their own.
        if (field.tag == 0x9F36) read.atc = *value;
        if (field.tag == 0x9F37) read.un = *value;
    }
    card = read;
    return CardDataFault::None;
}

std::string CardDataFaultText(const CardDataReport& report) {
    switch (report.fault) {
        case CardDataFault::None:
            return "";
        case CardDataFault::Tlv:
            return TlvFaultText(report.tlv);
        case CardDataFault::Missing:
            return "missing " + TagWithName(report.tag);
        case CardDataFault::Twice:
            return TagWithName(report.tag) + " has two different values";
        case CardDataFault::Length: {
            // The report carries only the tag and the size found, so the limits are looked up
            // again. A 95 of 4 bytes ends in "not 5", an empty 9F10 in "not 1 to 32".
            for (const TlvField& field : kFields) {
                if (field.tag != report.tag) continue;
                const std::string expected =
                    field.least == field.most
                        ? std::to_string(field.least)
                        : std::to_string(field.least) + " to " + std::to_string(field.most);
                return TagWithName(report.tag) + " has " + ByteCount(report.size) + ", not " +
                       expected;
            }
            return "";
        }
    }
    return "";
}

}  // namespace keymint
