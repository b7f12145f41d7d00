// SPDX-License-Identifier: Apache-2.0
#pragma once

// Everything that can be wrong with a key block, its KBPK or a request to
// wrap one: one code each, so that a caller (and a test) can tell them
// apart. The operations return the code and a problem in words that names
// the place and the values concerned, never a key byte.

#include <cstdint>

namespace keymint {

enum class KeyBlockFault : std::uint8_t {
    None = 0,
    // The block's structure (inspect, unwrap).
    TooShort,              // fewer characters than the header needs
    HeaderCharacter,       // a header character outside printable ASCII
    UnknownVersion,        // not A, B, C or D
    LengthFieldMalformed,  // not four decimal digits
    LengthMismatch,        // the length field is not the block's length
    CountMalformed,        // the optional-block count is not two digits
    OptionalMalformed,     // an optional block's ID or length field is bad
    OptionalPastEnd,       // an optional block runs past the block
    CountMismatch,         // more or fewer optional blocks than counted
    NotHex,                // key data or MAC with a character not a hex digit
    NotWholeBlocks,        // key data that is not whole cipher blocks
    // The KBPK.
    KbpkUnfit,  // wrong length for the version's algorithm
    // After deciphering (unwrap).
    MacMismatch,        // wrong KBPK or altered block
    KeyLengthNotBits,   // the key length is not a multiple of 8 bits (or 0)
    KeyLengthPastData,  // the key length runs past the key data
    // A request to wrap.
    FieldInvalid,     // a header field given to wrap is malformed
    OptionalInvalid,  // an optional block given to wrap is malformed
    MaskTooShort,     // --mask-length shorter than the key
    BlockTooLong,     // more than the length field's 9999 characters
    NoCheckValue,     // KC or KP asked for a key with no KCV method
    RandomFailed,     // the system gave no random bytes
};

}  // namespace keymint
