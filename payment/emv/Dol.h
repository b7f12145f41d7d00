// SPDX-License-Identifier: Apache-2.0
#pragma once

// Data object lists (PDOL, CDOL1, CDOL2, DDOL, TDOL): a run of entries, each
// a tag and a one-byte length, that asks the terminal for the values of
// those tags, concatenated without tags or lengths.
//
// Building the data follows EMV Book 3, 5.4, entry by entry:
//   missing, unknown or constructed   that many zero bytes
//   longer than asked                 n: the leftmost bytes dropped,
//                                     other formats: the rightmost
//   shorter than asked                n: leading zeros, cn: trailing FF,
//                                     other formats: trailing zeros
// "Unknown" is a tag the dictionary (EmvTags.h) does not hold: the
// terminal cannot know its format, so even a value given for it is not used.

#include <cstdint>
#include <string>
#include <vector>

#include "payment/emv/Tlv.h"

namespace keymint {

struct DolEntry {
    std::uint32_t tag = 0;
    std::size_t length = 0;
    std::size_t offset = 0;  // where the entry begins in the DOL
};

// What building did with one entry.
enum class DolRule : std::uint8_t {
    Copied,       // the value had the length asked
    Missing,      // no object with the tag: zeros
    Unknown,      // a tag the dictionary does not hold: zeros
    Constructed,  // a constructed tag: zeros
    CutLeft,      // n, longer: its leftmost bytes dropped
    CutRight,     // other formats, longer: its rightmost bytes dropped
    PaddedLeft,   // n, shorter: leading zero bytes
    PaddedF,      // cn, shorter: trailing FF bytes
    PaddedRight,  // other formats, shorter: trailing zero bytes
};

struct DolPiece {
    DolEntry entry;
    std::string value;  // the entry's piece of the data
    DolRule rule = DolRule::Copied;
    std::size_t given = 0;  // the length of the object's value, when there was one
};

// Whether the tag's value is a data object list: the PDOL 9F38, CDOL1 8C,
// CDOL2 8D, DDOL 9F49 and TDOL 97.
bool IsDolTag(std::uint32_t tag);

// Reads a DOL into its entries. The faults are the reader's (TagCut,
// TagTooLong, LengthMissing), with the entry's place in report; the entries
// before the fault stay in entries. A DOL has no filler bytes.
TlvFault ReadDol(const std::string& dol, std::vector<DolEntry>& entries, TlvReport& report);

// The sum of the entries' lengths: the size of the data the DOL asks for.
std::size_t DolDataLength(const std::vector<DolEntry>& entries);

// Splits data into the entries' pieces (rule Copied). False when data is
// not exactly DolDataLength bytes; pieces is then empty.
bool SplitDolData(const std::vector<DolEntry>& entries, const std::string& data,
                  std::vector<DolPiece>& pieces);

// Builds each entry's piece from objects (searched depth first) by the
// Book's rules; the data is the pieces joined.
std::string BuildDolData(const std::vector<DolEntry>& entries,
                         const std::vector<TlvObject>& objects, std::vector<DolPiece>& pieces);

// The piece's rule in words: "copied", "missing: zeros", "unknown tag:
// zeros", "constructed: zeros", "n, 2 bytes longer: leftmost bytes
// dropped", "cn, 1 byte shorter: padded with trailing FF", ...
std::string DolRuleText(const DolPiece& piece);

}  // namespace keymint
