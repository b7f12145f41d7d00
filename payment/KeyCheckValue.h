// SPDX-License-Identifier: Apache-2.0
#pragma once

// Key check values, by the two methods of ANSI X9.24-1:2017:
//   zeros  the leftmost bytes of one all-zero block enciphered with the key
//          (DES, Triple-DES; for AES the AES-ECB of a zero block, as older
//          HSMs print it). The standard allows at most 3 bytes.
//   cmac   the leftmost bytes of the CMAC of one all-zero block under the
//          key (Triple-DES, AES; the only method the standard allows for
//          AES). The standard allows at most 5 bytes.
// Longer check values, up to the whole block, are computed all the same:
// telling the user that they exceed the standard is the caller's part.

#include <cstddef>
#include <string>

#include "payment/BlockCipher.h"

namespace keymint {

enum class KcvMethod { Zeros, Cmac };

// zeros for DES and Triple-DES, cmac for AES.
KcvMethod DefaultKcvMethod(KeyType type);

// The most bytes the standard allows for the method: 3 (zeros), 5 (cmac).
std::size_t KcvStandardLength(KcvMethod method);

// The check value length printed when none is asked for: 3 bytes by either
// method.
constexpr std::size_t kDefaultKcvLength = 3;

// "zeros", "cmac", as the command line spells them (and JSON names them);
// and back (false, method untouched, for any other word).
const char* KcvMethodName(KcvMethod method);
bool KcvMethodFromName(const std::string& name, KcvMethod& method);

// Whether the method applies to a key of the type: zeros to every type,
// cmac to Triple-DES and AES (CMAC is not defined over single DES).
bool KcvMethodFits(KcvMethod method, KeyType type);

// Why the method does not fit the type, for messages: "CMAC takes a
// Triple-DES or AES key, not DES"; empty when it fits.
const char* KcvMethodFaultText(KcvMethod method, KeyType type);

// The check value of key, of the type, by the method, its first length
// bytes (1 up to the cipher's block: 8 for DES and Triple-DES, 16 for AES).
// Returns false, leaving checkValue empty, when the key's length fits no
// variant of the type, the method does not fit the type, or the length is
// out of range.
bool KeyCheckValue(KeyType type, KcvMethod method, std::string key, std::size_t length,
                   std::string& checkValue);

// The zeros method with the type following from the length: DES for an
// 8-byte key, Triple-DES for a 16- or 24-byte key; 3 bytes. Returns false,
// leaving checkValue empty, for any other length.
bool KeyCheckValue(std::string key, std::string& checkValue);

// The same with the first `length` bytes (1 to 8) of the encrypted block;
// returns false, leaving checkValue empty, for a length outside 1..8 too.
bool KeyCheckValue(std::string key, std::string& checkValue, std::size_t length);

}  // namespace keymint
