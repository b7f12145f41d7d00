// SPDX-License-Identifier: Apache-2.0
#pragma once

// The text of a key block (ANSI X9.143, TR-31), as characters:
//   0      version            A, B, C or D
//   1-4    block length       4 decimal digits, the length of the whole text
//   5-6    key usage          "P0", "K1", ...
//   7      algorithm          "T", "A", ...
//   8      mode of use        "E", "B", ...
//   9-10   key version number "00" none; "c1" component 1; else a version
//   11     exportability      "E", "N", "S"
//   12-13  optional blocks    2 decimal digits, how many follow
//   14-15  reserved           "00"
//   16-    optional blocks    each: ID (2) length (2 hex, the whole block's
//                             length) data; length "00" is the extended
//                             form: ID "00" LL (2 hex) then LL hex digits
//                             of the whole block's length, then data
//   then   key data           hex, whole cipher blocks
//   then   MAC                hex: 8 digits (A, C), 16 (B) or 32 (D)
// The header is everything before the key data; it is what the MAC covers
// as characters.
//
// Failure contract: ReadKeyBlock returns a fault and a problem in words
// (never a character of the key data or the MAC); the parts are then
// filled only as far as they were read. The header is checked, not its
// codes: an unknown key usage or algorithm is read as it stands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payment/keyblock/KeyBlockFault.h"

namespace keymint {

constexpr std::size_t kKeyBlockFixedHeader = 16;
// The length field has four decimal digits.
constexpr std::size_t kKeyBlockMaxLength = 9999;

struct KeyBlockOptional {
    std::string id;    // two characters
    std::string data;  // the characters after the length field(s)
    // 0 for the normal form. Otherwise the extended form, length "00" and
    // then this many hex digits of length: needed from 256 characters on,
    // allowed below that too.
    std::size_t extendedDigits = 0;

    // The characters the block takes in the header.
    std::size_t Size() const;
};

struct KeyBlockHeader {
    char version = 'B';
    std::size_t length = 0;  // the length field
    std::string usage = "00";
    char algorithm = 'T';
    char mode = 'N';
    std::string keyVersion = "00";
    char exportability = 'N';
    std::string reserved = "00";
    std::vector<KeyBlockOptional> optionalBlocks;

    // The characters of the header: 16 and the optional blocks.
    std::size_t Size() const;
};

// A block split into its parts: the header, the encrypted key data and the
// MAC as bytes.
struct KeyBlockParts {
    KeyBlockHeader header;
    std::string headerText;  // the characters the MAC covers
    std::string keyData;     // the encrypted key data, binary
    std::string mac;         // binary
};

// Reads and checks the structure of a block; no key is needed. The
// checks, in order: the fixed header's length and characters, the version,
// the length field and the block's length, the optional-block count, each
// optional block, the characters of key data and MAC, whole cipher blocks.
KeyBlockFault ReadKeyBlock(const std::string& block, KeyBlockParts& parts, std::string& problem);

// The header's characters with header.length as the length field; the
// caller has checked every field (WriteKeyBlockHeader checks nothing).
std::string WriteKeyBlockHeader(const KeyBlockHeader& header);

// Whether every character is printable ASCII (0x20 to 0x7E), as the
// header's characters must be; for a failure, the first position that is
// not.
bool PrintableAscii(const std::string& text, std::size_t& badPosition);

}  // namespace keymint
