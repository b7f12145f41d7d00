// SPDX-License-Identifier: Apache-2.0
#pragma once

// RSA's public operation, raw: the input raised to the exponent modulo the
// modulus, with no padding, as EMV recovers its certificates and
// signatures. It is one of the few units that include an OpenSSL header,
// and only in its source (Rsa.cpp, libcrypto's big numbers); another source
// may implement the same function on another platform's library.
//
// Numbers are big-endian byte strings, leading zero bytes allowed.
//
// Failure contract: RsaPublic returns false, with output empty, when the
// modulus or the exponent is zero or the input is not less than the modulus
// (a signature must be). When the library cannot compute (out of memory),
// it throws std::runtime_error.

#include <string>

namespace keymint {

// True with output = input ^ exponent mod modulus, as many bytes as the
// modulus has.
bool RsaPublic(const std::string& modulus, const std::string& exponent, const std::string& input,
               std::string& output);

}  // namespace keymint
