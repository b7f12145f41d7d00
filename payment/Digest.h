// SPDX-License-Identifier: Apache-2.0
#pragma once

// SHA-1 (FIPS 180-4) from OpenSSL's libcrypto 3, for the EMV units: option B
// of the card's master key derivation and the hashes inside EMV
// certificates and signatures. Like Aes, this is one of the few units that
// include an OpenSSL header, and only in its source.
//
// Failure contract: when memory runs out, Sha1 throws std::bad_alloc; when
// libcrypto cannot compute the digest otherwise (a libcrypto without SHA-1
// in its default provider), std::runtime_error.

#include <cstddef>
#include <string>

namespace keymint {

inline constexpr std::size_t kSha1Length = 20;

// The 20-byte SHA-1 digest of data (any bytes).
std::string Sha1(const std::string& data);

}  // namespace keymint
