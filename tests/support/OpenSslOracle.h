// SPDX-License-Identifier: Apache-2.0
#pragma once

// OpenSSL as the oracle our own codecs and ciphers are checked against, in
// tests, fuzz targets and benchmarks alike. Never linked into the product.

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <map>
#include <stdexcept>
#include <string>

namespace keymint::testing {

namespace oracle_detail {

inline const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
inline unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Single DES lives in the legacy provider, and loading a provider by hand
// hides the default one, so both are loaded. Everything is released at exit
// so that leak checks stay quiet.
class Ciphers {
public:
    Ciphers()
        : FLegacy(OSSL_PROVIDER_load(nullptr, "legacy")),
          FDefault(OSSL_PROVIDER_load(nullptr, "default")) {
        if (FLegacy == nullptr || FDefault == nullptr)
            throw std::runtime_error("oracle: OpenSSL's legacy or default provider is missing");
    }
    ~Ciphers() {
        for (auto& [name, cipher] : FFetched) EVP_CIPHER_free(cipher);
        OSSL_PROVIDER_unload(FDefault);
        OSSL_PROVIDER_unload(FLegacy);
    }
    Ciphers(const Ciphers&) = delete;
    Ciphers& operator=(const Ciphers&) = delete;

    const EVP_CIPHER* Get(const std::string& name) {
        EVP_CIPHER*& cipher = FFetched[name];
        if (cipher == nullptr) cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
        if (cipher == nullptr) throw std::runtime_error("oracle: OpenSSL has no " + name);
        return cipher;
    }

private:
    OSSL_PROVIDER* FLegacy;
    OSSL_PROVIDER* FDefault;
    std::map<std::string, EVP_CIPHER*> FFetched;
};

}  // namespace oracle_detail

// The EVP cipher of that name ("DES-ECB", "DES-CBC", "DES-CFB", "DES-EDE-CBC"),
// fetched once per process.
inline const EVP_CIPHER* OpenSslCipher(const std::string& name) {
    static oracle_detail::Ciphers ciphers;
    return ciphers.Get(name);
}

// One run without padding. ECB ignores iv; ECB and CBC need whole blocks.
inline std::string OpenSslRun(const std::string& name, bool encrypt, const std::string& key,
                              const std::string& iv, const std::string& in) {
    using oracle_detail::Bytes;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(in.size() + 8, '\0');
    int written = 0;
    int last = 0;
    const bool ok =
        ctx != nullptr &&
        EVP_CipherInit_ex2(ctx, OpenSslCipher(name), Bytes(key), iv.empty() ? nullptr : Bytes(iv),
                           encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, Bytes(out), &written, Bytes(in), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, Bytes(out) + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) throw std::runtime_error("oracle: OpenSSL " + name + " run failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Two-key Triple-DES in CBC mode from a zero IV, without padding.
inline std::string OpenSslTripleDesCbc(const std::string& key, const std::string& data,
                                       bool encrypt) {
    return OpenSslRun("DES-EDE-CBC", encrypt, key, std::string(8, '\0'), data);
}

inline std::string OpenSslBase64Encode(const std::string& bytes) {
    using oracle_detail::Bytes;
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(Bytes(text), Bytes(bytes), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Strict text in (length a multiple of four, "=" only at the end); false
// when OpenSSL rejects it.
inline bool OpenSslBase64Decode(const std::string& text, std::string& bytes) {
    using oracle_detail::Bytes;
    bytes.assign(text.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(Bytes(bytes), Bytes(text), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the pad characters as zero bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --n;
    bytes.resize(static_cast<std::size_t>(n));
    return true;
}

// "$80" padding to whole blocks: always when mandatory, otherwise only to
// fill a partial block.
inline std::string PadMessage(std::string message, bool mandatory) {
    if (mandatory || message.size() % 8 != 0) {
        message += '\x80';
        while (message.size() % 8 != 0) message += '\0';
    }
    return message;
}

}  // namespace keymint::testing
