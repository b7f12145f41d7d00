// SPDX-License-Identifier: Apache-2.0
// The Windows side of Digest.h: the system's CNG (bcrypt).
#include "payment/Digest.h"

#include <climits>
#include <stdexcept>

#include "payment/CngProvider.h"

namespace keymint {

// Hashes the whole input in one BCryptHash call through a provider constructed on the first call
// and reused afterwards; each failure ends in an exception.
std::string Sha1(const std::string& data) {
    static const CngProvider provider(BCRYPT_SHA1_ALGORITHM);
    std::string digest(kSha1Length, '\0');
    auto* input = reinterpret_cast<UCHAR*>(const_cast<char*>(data.data()));
    // BCryptHash takes its length as a 32-bit ULONG, so longer input is refused before the cast
    // could truncate it.
    if (provider.Get() == nullptr || data.size() > ULONG_MAX ||
        !BCRYPT_SUCCESS(BCryptHash(provider.Get(), nullptr, 0, input,
                                   static_cast<ULONG>(data.size()),
                                   reinterpret_cast<UCHAR*>(digest.data()), kSha1Length)))
        throw std::runtime_error("SHA-1 is not available from the system's CNG");
    return digest;
}

}  // namespace keymint
