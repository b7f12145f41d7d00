// SPDX-License-Identifier: Apache-2.0
#pragma once

// Padding of data to whole cipher blocks, and its removal, for a block of
// n bytes (8 or 16). For the data D:
//   none     D as it is; it must be whole blocks
//   zeros    D 00 .. 00 to a whole block, none when D fills its blocks
//            (ISO/IEC 9797-1 method 1 without its empty-message rule); the
//            zeros stay on removal, as they cannot be told from data
//   iso7816  D 80 00 .. 00, always added (ISO/IEC 9797-1 method 2,
//            ISO/IEC 7816-4)
//   pkcs7    D k k .. k, k bytes of the value k (1..n), always added
//            (RFC 5652 section 6.3)
//
// Failure contract: Unpad returns false with a problem in a few words
// ("the last byte 11 is not a pkcs7 length of 1 to 8") and leaves out as it
// was when the padding is malformed; the problem never quotes data bytes
// other than the padding's own.

#include <cstddef>
#include <string>

namespace keymint {

enum class Padding { None, Zeros, Iso7816, Pkcs7 };

// "none", "zeros", "iso7816", "pkcs7"; and back (false, padding untouched,
// for any other word).
const char* PaddingName(Padding padding);
bool PaddingFromName(const std::string& name, Padding& padding);

// data padded to whole blocks of blockSize bytes.
std::string Pad(Padding padding, const std::string& data, std::size_t blockSize);

// data (whole blocks of blockSize bytes; the caller checks) without its
// padding, in out.
bool Unpad(Padding padding, const std::string& data, std::size_t blockSize, std::string& out,
           std::string& problem);

}  // namespace keymint
