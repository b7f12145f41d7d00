// SPDX-License-Identifier: Apache-2.0
#pragma once

// Message authentication codes of ISO/IEC 9797-1 with DES as the block
// cipher (block 8 bytes):
//   algorithm 1  CBC-MAC, the last block of a CBC run from a zero IV: single
//                DES under an 8-byte key, two-key Triple-DES (E_K1 D_K2 E_K1
//                per block) under a 16-byte key;
//   algorithm 3  the retail MAC under a 16-byte key: single-DES CBC under K1
//                over every block, then the last block deciphered under K2
//                and enciphered under K1.
// Padding methods, for a message M:
//   1  M 00 .. 00 to whole blocks; an empty M becomes one zero block
//   2  M 80 00 .. 00, always added (a whole block when M fills its blocks)
//   3  L M 00 .. 00: a block L holding the bit length of M as a big-endian
//      64-bit number, then M zero-filled to whole blocks (none for empty M:
//      the standard's text can also be read as adding one zero block, as
//      some libraries do; this one takes the zero-fill of method 3 as
//      "possibly none", and the diagnosis tries the other reading too)
// The MAC is the leftmost 4 to 8 bytes of the final block.
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of these codes; on an error the out-argument is left
// as it was:
//    1  unknown algorithm (not 1 or 3)
//    2  unknown padding method (not 1, 2 or 3)
//    3  key length: algorithm 1 takes 8 or 16 bytes, algorithm 3 takes 16
//    4  MAC length outside 4..8
// Checked in that order.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

enum TMacAlgorithm : std::uint8_t { CbcMacAlgorithm = 1, RetailMacAlgorithm = 3 };
enum TMacPadding : std::uint8_t { ZeroPadding = 1, BitPadding = 2, LengthPadding = 3 };

class TMac {
public:
    static constexpr std::size_t kMinLength = 4;
    static constexpr std::size_t kMaxLength = 8;

    explicit TMac(std::int32_t errorBase);

    std::int32_t Compute(TMacAlgorithm algorithm, TMacPadding padding, std::string key,
                         std::string message, std::size_t length, std::string& mac) const;

    // What went wrong, in a few words ("MAC length outside 4..8"), for an
    // error number this object returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
