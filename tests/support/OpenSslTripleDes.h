/*
 * Runs one whole message through a fresh OpenSSL cipher context per call and returns output as
 * long as the input, throwing on bad sizes or any failed step.
 */
#pragma once

// Two-key Triple-DES in CBC mode from a zero IV, without padding, by OpenSSL:
// the oracle our own cipher chain is checked against.

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace keymint::testing {

inline std::string OpenSslTripleDesCbc(const std::string& key, const std::string& data, bool encrypt) {
    // OpenSSL gets the key as a bare pointer and cannot notice a short one; a partial block would
    // fail at the final step with padding off.
    if (key.size() != 16 || data.size() % 8 != 0) throw std::invalid_argument("oracle: bad sizes");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       &EVP_CIPHER_CTX_free);
    const unsigned char iv[8] = {};
    std::string out(data.size() + 8, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0, tail = 0;
    // Padding must be off before data goes in, or encrypting would append a block.
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) {
        throw std::runtime_error("oracle: OpenSSL des-ede-cbc failed");
    }
    // Drops the spare block: 16 bytes in gives a 24-byte buffer, cut back to 16.
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

}  // namespace keymint::testing
