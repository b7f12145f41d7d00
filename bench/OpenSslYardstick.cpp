// SPDX-License-Identifier: Apache-2.0
#include "bench/OpenSslYardstick.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include <stdexcept>

#include "tests/support/OpenSslOracle.h"

namespace keymint::bench {
namespace {

// Single DES lives in the legacy provider; loading it hides the default one,
// so both are loaded explicitly, once per process.
void LoadProviders() {
    // The static's initialiser runs once even with several threads. If it throws, the static stays
    // unset and the next call tries again.
    static const bool loaded = [] {
        if (OSSL_PROVIDER_load(nullptr, "legacy") == nullptr ||
            OSSL_PROVIDER_load(nullptr, "default") == nullptr)
            throw std::runtime_error("OpenSSL legacy or default provider not available");
        return true;
    }();
    (void)loaded;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// OpenSSL's calls used here return 1 on success, so 0 and negative results both throw.
void Check(int ok, const char* what) {
    if (ok != 1) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

}  // namespace

// The providers must be loaded before the fetch, or single DES is not found. The keyless init
// binds the cipher to the context, which SetKey relies on.
EvpCipher::EvpCipher(const char* name) {
    LoadProviders();
    FCipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    FContext = EVP_CIPHER_CTX_new();
    if (FCipher == nullptr || FContext == nullptr)
        throw std::runtime_error(std::string("OpenSSL cipher not available: ") + name);
    Check(EVP_CipherInit_ex2(FContext, FCipher, nullptr, nullptr, 1, nullptr), "init");
}

EvpCipher::~EvpCipher() {
    EVP_CIPHER_CTX_free(FContext);
    EVP_CIPHER_free(FCipher);
}

// A null cipher keeps the one already bound. The key's length is not checked: it must hold what
// the cipher reads, 16 bytes for DES-EDE-CBC.
void EvpCipher::SetKey(const std::string& key) {
    Check(EVP_CipherInit_ex2(FContext, nullptr, Bytes(key), nullptr, 1, nullptr), "key set-up");
}

void EvpCipher::Run(bool encrypt, const std::string& key, const std::string& iv,
                    const std::string& in, std::string& out) {
    // An empty iv is passed as null, as for DES-ECB, which takes none.
    Check(EVP_CipherInit_ex2(FContext, FCipher, Bytes(key), iv.empty() ? nullptr : Bytes(iv),
                             encrypt ? 1 : 0, nullptr),
          "init");
    // Without padding, ECB and CBC input must be whole blocks, or the final step fails and Check
    // throws. Output is then never longer than input.
    EVP_CIPHER_CTX_set_padding(FContext, 0);
    out.resize(in.size());
    int written = 0;
    int last = 0;
    Check(EVP_CipherUpdate(FContext, Bytes(out), &written, Bytes(in), static_cast<int>(in.size())),
          "update");
    // For 248 bytes in CBC, the update writes all 248 and this adds 0.
    Check(EVP_CipherFinal_ex(FContext, Bytes(out) + written, &last), "final");
    out.resize(static_cast<std::size_t>(written + last));
}

std::string OsslBytesToHex(const std::string& bytes) {
    // Without this, no bytes would mean a zero-length buffer, with no room even for the final
    // zero.
    if (bytes.empty()) return {};
    std::string text(3 * bytes.size(), '\0');  // pairs, blanks and the final zero
    std::size_t length = 0;
    Check(OPENSSL_buf2hexstr_ex(text.data(), text.size(), &length, Bytes(bytes), bytes.size(), ' '),
          "buf2hexstr");
    // The reported length counts the final zero: three bytes give 9, cut to the 8 characters of
    // "0A FF 41".
    text.resize(length - 1);
    return text;
}

std::string OsslHexToBytes(const std::string& text) {
    // n bytes are written as 3n - 1 characters: 8 / 3 + 1 gives 3 bytes.
    std::string bytes(text.size() / 3 + 1, '\0');
    std::size_t length = 0;
    Check(OPENSSL_hexstr2buf_ex(Bytes(bytes), bytes.size(), &length, text.c_str(), ' '),
          "hexstr2buf");
    bytes.resize(length);
    return bytes;
}

std::string OsslBase64Encode(const std::string& bytes) {
    return testing::OpenSslBase64Encode(bytes);
}

// Turns the helper's false result into an exception, so callers see failures the same way as from
// Check.
std::string OsslBase64Decode(const std::string& text) {
    std::string bytes;
    if (!testing::OpenSslBase64Decode(text, bytes))
        throw std::runtime_error("EVP_DecodeBlock rejected the text");
    return bytes;
}

}  // namespace keymint::bench
