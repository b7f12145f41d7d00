// SPDX-License-Identifier: Apache-2.0
#pragma once

// RSA's public operation, raw: the input raised to the exponent modulo the
// modulus, with no padding, as EMV recovers its certificates and
// signatures. The build chooses the side: RsaPosix.cpp on libcrypto's big
// numbers (one of the few sources that include an OpenSSL header),
// RsaWindows.cpp on the system's CNG (the public key imported as a
// BCRYPT_RSAPUBLIC_BLOB, BCryptEncrypt with BCRYPT_PAD_NONE).
//
// Numbers are big-endian byte strings, leading zero bytes allowed.
//
// Failure contract: RsaPublic returns false, with output empty, when the
// modulus or the exponent is zero or the input is not less than the modulus
// (a signature must be). When memory runs out it throws std::bad_alloc (on
// libcrypto); when the library cannot compute otherwise, std::runtime_error:
// CNG may refuse a key it does not take (a very short modulus, a long
// exponent), and a CNG without RSA's operation without padding (Wine's)
// gives one that says "without padding".

#include <string>

namespace keymint {

// True with output = input ^ exponent mod modulus, as many bytes as the
// modulus has.
bool RsaPublic(const std::string& modulus, const std::string& exponent, const std::string& input,
               std::string& output);

}  // namespace keymint
