// SPDX-License-Identifier: Apache-2.0
#include "payment/Aes.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <new>
#include <stdexcept>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

constexpr std::size_t kAesBlockSize = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The six AES ciphers, fetched from the default provider once per process
// rather than on every key set-up, and released at exit.
class Fetched {
public:
    Fetched() {
        const char* names[] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB",
                               "AES-128-CBC", "AES-192-CBC", "AES-256-CBC"};
        for (std::size_t i = 0; i < FCiphers.size(); ++i)
            FCiphers[i] = EVP_CIPHER_fetch(nullptr, names[i], nullptr);
    }
    ~Fetched() {
        for (EVP_CIPHER* cipher : FCiphers) EVP_CIPHER_free(cipher);
    }
    Fetched(const Fetched&) = delete;
    Fetched& operator=(const Fetched&) = delete;

    // Null for a key length that is not AES's, or when the fetch failed.
    const EVP_CIPHER* Get(std::size_t keyLength, bool cbc) const {
        if (keyLength != 16 && keyLength != 24 && keyLength != 32) return nullptr;
        return FCiphers[(cbc ? 3 : 0) + (keyLength - 16) / 8];
    }

private:
    std::array<EVP_CIPHER*, 6> FCiphers{};
};

const EVP_CIPHER* AesCipher(std::size_t keyLength, bool cbc) {
    static const Fetched fetched;
    return fetched.Get(keyLength, cbc);
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A context keyed for one direction, without padding; throws when libcrypto
// fails (out of memory, or no AES in its default provider).
Context Keyed(const std::string& key, bool cbc, const std::uint8_t* iv, bool encipher) {
    const EVP_CIPHER* cipher = AesCipher(key.size(), cbc);
    Context ctx(EVP_CIPHER_CTX_new());
    if (ctx == nullptr) throw std::bad_alloc();
    if (cipher == nullptr ||
        EVP_CipherInit_ex2(ctx.get(), cipher, Bytes(key), iv, encipher ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        ThrowLibcryptoFailure("AES: libcrypto could not set up a cipher context");
    return ctx;
}

// One update over whole blocks in place; libcrypto allows the output to be
// the input.
void Update(EVP_CIPHER_CTX* ctx, std::uint8_t* data, std::size_t size) {
    int written = 0;
    if (size > static_cast<std::size_t>(INT_MAX) ||
        EVP_CipherUpdate(ctx, data, &written, data, static_cast<int>(size)) != 1 ||
        static_cast<std::size_t>(written) != size)
        ThrowLibcryptoFailure("AES: libcrypto refused a block operation");
}

}  // namespace

void ThrowLibcryptoFailure(const char* what) {
    bool outOfMemory = false;
    for (unsigned long error = ERR_get_error(); error != 0; error = ERR_get_error())
        outOfMemory = outOfMemory || ERR_GET_REASON(error) == ERR_R_MALLOC_FAILURE;
    if (outOfMemory) throw std::bad_alloc();
    throw std::runtime_error(what);
}

// The ECB contexts are set up on first use: a caller that only runs CBC
// (the cipher command, the benchmarks) never pays for them.
struct AesBlock::Contexts {
    std::string key;
    Context encipher;
    Context decipher;

    ~Contexts() { SecureWipe(key); }

    EVP_CIPHER_CTX* Ecb(bool forward) {
        Context& ctx = forward ? encipher : decipher;
        if (ctx == nullptr) ctx = Keyed(key, false, nullptr, forward);
        return ctx.get();
    }
};

std::unique_ptr<AesBlock> AesBlock::Make(const std::string& key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) return nullptr;
    auto contexts = std::make_unique<Contexts>();
    contexts->key = key;
    return std::unique_ptr<AesBlock>(new AesBlock(std::move(contexts)));
}

AesBlock::AesBlock(std::unique_ptr<Contexts> contexts) : FContexts(std::move(contexts)) {}

AesBlock::~AesBlock() = default;

void AesBlock::Encipher(std::uint8_t* block) { Update(FContexts->Ecb(true), block, kAesBlockSize); }

void AesBlock::Decipher(std::uint8_t* block) {
    Update(FContexts->Ecb(false), block, kAesBlockSize);
}

bool AesBlock::RunBlocks(bool encipher, const std::uint8_t* iv, std::uint8_t* data,
                         std::size_t size) {
    if (iv == nullptr) {
        Update(FContexts->Ecb(encipher), data, size);
        return true;
    }
    Context cbc = Keyed(FContexts->key, true, iv, encipher);
    Update(cbc.get(), data, size);
    return true;
}

}  // namespace keymint
