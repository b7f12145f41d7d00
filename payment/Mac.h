// SPDX-License-Identifier: Apache-2.0
#pragma once

// Message authentication codes of ISO/IEC 9797-1:
//   algorithm 1  CBC-MAC, the last block of a CBC run from a zero IV: single
//                DES under an 8-byte key, Triple-DES (E_K3 D_K2 E_K1 per
//                block) under a 16-byte (K3 = K1) or 24-byte key;
//   algorithm 3  the retail MAC under a 16-byte key: single-DES CBC under K1
//                over every block, then the last block deciphered under K2
//                and enciphered under K1 (double-length only, as the standard
//                defines it);
//   algorithm 5  CMAC (NIST SP 800-38B, see Cmac.h) under a Triple-DES key
//                of 16 or 24 bytes or an AES key of 16, 24 or 32 bytes; it
//                pads its own way, so the padding method is not used.
// Padding methods for algorithms 1 and 3, for a message M:
//   1  M 00 .. 00 to whole blocks; an empty M becomes one zero block
//   2  M 80 00 .. 00, always added (a whole block when M fills its blocks)
//   3  L M 00 .. 00: a block L holding the bit length of M as a big-endian
//      64-bit number, then M zero-filled to whole blocks (none for empty M:
//      the standard's text can also be read as adding one zero block, as
//      some libraries do; this one takes the zero-fill of method 3 as
//      "possibly none", and the diagnosis tries the other reading too)
// The MAC is the leftmost 4 to 8 bytes of the final block (4 to 16 for CMAC
// under AES).
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of these codes; on an error the out-argument is left
// as it was:
//    1  unknown algorithm (not 1, 3 or 5)
//    2  unknown padding method (not 1, 2 or 3)
//    3  the key does not fit the algorithm: algorithm 1 takes DES or
//       Triple-DES, algorithm 3 double-length Triple-DES, CMAC Triple-DES or
//       AES; or its length fits no variant of its type
//    4  MAC length outside 4..8 (4..16 for CMAC under AES)
// Checked in that order.

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/BlockCipher.h"

namespace keymint {

enum TMacAlgorithm : std::uint8_t {
    CbcMacAlgorithm = 1,
    RetailMacAlgorithm = 3,
    CmacAlgorithm = 5,
};
enum TMacPadding : std::uint8_t { ZeroPadding = 1, BitPadding = 2, LengthPadding = 3 };

// The message padded by the method (1, 2 or 3) to whole 8-byte blocks, as
// algorithms 1 and 3 pad it: the one home of these paddings.
std::string MacPadded(TMacPadding padding, std::string message);

class TMac {
public:
    static constexpr std::size_t kMinLength = 4;
    static constexpr std::size_t kMaxLength = 8;
    static constexpr std::size_t kMaxAesLength = 16;

    explicit TMac(std::int32_t errorBase);

    // The key's type follows from its length: 8 bytes DES, 16 and 24 bytes
    // Triple-DES, 32 bytes AES.
    std::int32_t Compute(TMacAlgorithm algorithm, TMacPadding padding, std::string key,
                         std::string message, std::size_t length, std::string& mac) const;

    // The key's type named.
    std::int32_t Compute(TMacAlgorithm algorithm, TMacPadding padding, KeyType type,
                         std::string key, std::string message, std::size_t length,
                         std::string& mac) const;

    // The longest MAC of the algorithm under a key of the type: the block.
    static std::size_t MaxLength(TMacAlgorithm algorithm, KeyType type);

    // What went wrong, in a few words ("MAC length outside 4..8"), for an
    // error number this object returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
