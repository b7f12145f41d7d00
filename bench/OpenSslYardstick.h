// SPDX-License-Identifier: Apache-2.0
#pragma once

// OpenSSL's libcrypto doing the same work as Keymint, as a yardstick for the
// benchmarks. Each helper keeps its context between calls, as a caller that
// cares about speed would, and repeats the key set-up on every call, as
// Keymint does.

#include <openssl/evp.h>

#include <string>

namespace keymint::bench {

// One EVP cipher ("DES-ECB", "DES-CBC", "DES-CFB", "DES-EDE-CBC") without
// padding. Loads the legacy provider, which holds single DES, on first use.
class EvpCipher {
public:
    explicit EvpCipher(const char* name);
    ~EvpCipher();
    EvpCipher(const EvpCipher&) = delete;
    EvpCipher& operator=(const EvpCipher&) = delete;

    // Key set-up alone, on a context that already holds the cipher.
    void SetKey(const std::string& key);

    // Key and IV set-up, then the whole input; out receives input.size() bytes.
    void Run(bool encrypt, const std::string& key, const std::string& iv, const std::string& in,
             std::string& out);

private:
    EVP_CIPHER* FCipher;
    EVP_CIPHER_CTX* FContext;
};

// "0A FF 41" text, as the window shows bytes.
std::string OsslBytesToHex(const std::string& bytes);
// The reverse; text must be in the written form above.
std::string OsslHexToBytes(const std::string& text);

std::string OsslBase64Encode(const std::string& bytes);
// Strict RFC 4648 text in; the bytes out, padding removed.
std::string OsslBase64Decode(const std::string& text);

}  // namespace keymint::bench
