#include "fuzz/FuzzSupport.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace keymint::fuzz {
namespace {

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Single DES is in the legacy provider; loading it hides the default one.
// Everything is released at exit so that the leak check stays quiet.
class OracleCiphers {
public:
    OracleCiphers()
        : FLegacy(OSSL_PROVIDER_load(nullptr, "legacy")),
          FDefault(OSSL_PROVIDER_load(nullptr, "default")) {
        if (FLegacy == nullptr || FDefault == nullptr) Fail("OpenSSL legacy provider", __FILE__, __LINE__);
    }
    ~OracleCiphers() {
        for (auto& [name, cipher] : FFetched) EVP_CIPHER_free(cipher);
        OSSL_PROVIDER_unload(FDefault);
        OSSL_PROVIDER_unload(FLegacy);
    }
    OracleCiphers(const OracleCiphers&) = delete;
    OracleCiphers& operator=(const OracleCiphers&) = delete;

    const EVP_CIPHER* Get(const char* name) {
        EVP_CIPHER*& cipher = FFetched[name];
        if (cipher == nullptr) cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
        if (cipher == nullptr) Fail("OpenSSL cipher available", __FILE__, __LINE__);
        return cipher;
    }

private:
    OSSL_PROVIDER* FLegacy;
    OSSL_PROVIDER* FDefault;
    std::map<std::string, EVP_CIPHER*> FFetched;
};

const EVP_CIPHER* Cipher(const char* name) {
    static OracleCiphers ciphers;
    return ciphers.Get(name);
}

}  // namespace

void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
    std::abort();
}

std::uint8_t ByteReader::Byte() { return FPos < FSize ? FData[FPos++] : 0; }

std::string ByteReader::Take(std::size_t n) {
    if (n > Remaining()) n = Remaining();
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
}

std::string ByteReader::Rest() { return Take(Remaining()); }

std::string OracleCipher(const char* name, bool encrypt, const std::string& key,
                         const std::string& iv, const std::string& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(in.size() + 8, '\0');
    int written = 0;
    int last = 0;
    const bool ok =
        ctx != nullptr &&
        EVP_CipherInit_ex2(ctx, Cipher(name), Bytes(key), iv.empty() ? nullptr : Bytes(iv),
                           encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, Bytes(out), &written, Bytes(in), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, Bytes(out) + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) Fail("OpenSSL cipher run", __FILE__, __LINE__);
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

bool OracleBase64Decode(const std::string& text, std::string& bytes) {
    bytes.assign(text.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(Bytes(bytes), Bytes(text), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the pad characters as zero bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --n;
    bytes.resize(static_cast<std::size_t>(n));
    return true;
}

std::string OracleBase64Encode(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(Bytes(text), Bytes(bytes), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string PadMessage(std::string message, bool mandatory) {
    if (mandatory || message.size() % 8 != 0) {
        message.push_back('\x80');
        while (message.size() % 8 != 0) message.push_back('\0');
    }
    return message;
}

}  // namespace keymint::fuzz
