// SPDX-License-Identifier: Apache-2.0
#include "payment/Digest.h"

#include <openssl/evp.h>

#include "payment/Aes.h"

namespace keymint {

std::string Sha1(const std::string& data) {
    std::string digest(kSha1Length, '\0');
    unsigned int length = 0;
    // EVP_Digest sets up and frees its own context: a one-shot hash needs no more.
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, EVP_sha1(), nullptr) != 1 ||
        length != kSha1Length)
        ThrowLibcryptoFailure("SHA-1 is not available from libcrypto");
    return digest;
}

}  // namespace keymint
