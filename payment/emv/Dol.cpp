// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Dol.h"

#include <algorithm>

#include "codecs/TextFaults.h"
#include "payment/emv/EmvTags.h"

namespace keymint {
namespace {

// Turns a data object list into entries, and fits card values to those entries or cuts finished
// data back into them. ReadDol makes the entries; BuildDolData picks one rule for each and passes
// usable values to Fit, while SplitDolData works the other way, from data to pieces. Entry order
// alone ties data to tags, so every step walks the entries in sequence. Each piece BuildDolData
// makes has exactly the length asked, so its result passes SplitDolData's size check for the same
// entries.
constexpr std::uint32_t kDolTags[] = {0x9F38, 0x8C, 0x8D, 0x9F49, 0x97};

bool IsConstructedTag(std::uint32_t tag) {
    // Bit 6 of a tag's first byte marks it constructed, so the later bytes are shifted away first:
    // BF0C becomes BF, which has 0x20 set, while 9F38 becomes 9F, which has not.
    std::uint32_t first = tag;
    while (first > 0xFF) first >>= 8;
    return (first & 0x20) != 0;
}

// The value fitted to length by its format's rule.
DolPiece Fit(const DolEntry& entry, const std::string& value, EmvFormat format) {
    DolPiece piece{entry, value, DolRule::Copied, value.size()};
    const std::size_t asked = entry.length;
    // With 2 bytes asked and 01 23 45 given, format n keeps 23 45, the low-order digits, and other
    // formats keep 01 23. An equal length takes neither branch and stays Copied.
    if (value.size() > asked) {
        const bool numeric = format == EmvFormat::N;
        piece.value = numeric ? value.substr(value.size() - asked) : value.substr(0, asked);
        piece.rule = numeric ? DolRule::CutLeft : DolRule::CutRight;
    } else if (value.size() < asked) {
        const std::size_t more = asked - value.size();
        if (format == EmvFormat::N) {
            piece.value = std::string(more, '\0') + value;
            piece.rule = DolRule::PaddedLeft;
        } else if (format == EmvFormat::Cn) {
            piece.value = value + std::string(more, '\xFF');
            piece.rule = DolRule::PaddedF;
        } else {
            piece.value = value + std::string(more, '\0');
            piece.rule = DolRule::PaddedRight;
        }
    }
    return piece;
}

}  // namespace

bool IsDolTag(std::uint32_t tag) {
    return std::find(std::begin(kDolTags), std::end(kDolTags), tag) != std::end(kDolTags);
}

// Appends to entries without clearing them. 9F 02 06 95 05 gives 9F02 with length 6 at offset 0,
// then 95 with length 5 at offset 3.
TlvFault ReadDol(const std::string& dol, std::vector<DolEntry>& entries, TlvReport& report) {
    report = TlvReport{};
    std::size_t i = 0;
    while (i < dol.size()) {
        DolEntry entry;
        entry.offset = i;
        const TlvFault fault = ReadTlvTag(dol, i, entry.tag);
        // A tag that ends the list has no length byte; without this test the read of dol[i] below
        // would run past the last byte.
        if (fault == TlvFault::None && i >= dol.size()) {
            report.fault = TlvFault::LengthMissing;
        } else {
            report.fault = fault;
        }
        if (report.fault != TlvFault::None) {
            report.faultOffset = entry.offset;
            report.tag = entry.tag;
            return report.fault;
        }
        // The cast keeps bytes from 80 up positive where char is signed: 81 is a length of 129,
        // not the start of a long-form length.
        entry.length = static_cast<unsigned char>(dol[i++]);
        entries.push_back(entry);
    }
    return TlvFault::None;
}

std::size_t DolDataLength(const std::vector<DolEntry>& entries) {
    std::size_t total = 0;
    for (const DolEntry& entry : entries) total += entry.length;
    return total;
}

bool SplitDolData(const std::vector<DolEntry>& entries, const std::string& data,
                  std::vector<DolPiece>& pieces) {
    pieces.clear();
    // The exact match keeps each substr below in range and leaves no byte over. No entries with
    // empty data is a success with no pieces.
    if (data.size() != DolDataLength(entries)) return false;
    std::size_t at = 0;
    for (const DolEntry& entry : entries) {
        pieces.push_back({entry, data.substr(at, entry.length), DolRule::Copied, entry.length});
        at += entry.length;
    }
    return true;
}

std::string BuildDolData(const std::vector<DolEntry>& entries,
                         const std::vector<TlvObject>& objects, std::vector<DolPiece>& pieces) {
    pieces.clear();
    std::string data;
    for (const DolEntry& entry : entries) {
        const std::string zeros(entry.length, '\0');
        const EmvTag* known = FindEmvTag(entry.tag);
        const TlvObject* object = FindTlv(objects, entry.tag);
        // The order decides which rule is reported: a constructed tag is Constructed even if it is
        // also unknown or missing, and known is tested before Fit reads its format.
        if (IsConstructedTag(entry.tag)) {
            pieces.push_back({entry, zeros, DolRule::Constructed});
        } else if (known == nullptr) {
            pieces.push_back({entry, zeros, DolRule::Unknown});
        } else if (object == nullptr) {
            pieces.push_back({entry, zeros, DolRule::Missing});
        } else {
            pieces.push_back(Fit(entry, object->value, known->format));
        }
        data += pieces.back().value;
    }
    return data;
}

std::string DolRuleText(const DolPiece& piece) {
    const std::size_t given = piece.given;
    const std::size_t asked = piece.entry.length;
    // The min keeps the unsigned subtraction from wrapping: 3 given and 2 asked make longer 1 byte
    // and shorter 0. Only the text that suits the rule is used.
    const std::string longer = ByteCount(given - std::min(given, asked)) + " longer";
    const std::string shorter = ByteCount(asked - std::min(given, asked)) + " shorter";
    switch (piece.rule) {
        case DolRule::Copied:
            return "copied";
        case DolRule::Missing:
            return "missing: zeros";
        case DolRule::Unknown:
            return "unknown tag: zeros";
        case DolRule::Constructed:
            return "constructed: zeros";
        case DolRule::CutLeft:
            return "n, " + longer + ": leftmost bytes dropped";
        case DolRule::CutRight:
            return longer + ": rightmost bytes dropped";
        case DolRule::PaddedLeft:
            return "n, " + shorter + ": padded with leading zeros";
        case DolRule::PaddedF:
            return "cn, " + shorter + ": padded with trailing FF";
        case DolRule::PaddedRight:
            return shorter + ": padded with trailing zeros";
    }
    return "";
}

}  // namespace keymint
