// SPDX-License-Identifier: Apache-2.0
#include "payment/Aes.h"

#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// Runs AES through libcrypto's EVP interface, in place and without padding. Make keys one ECB
// context per direction; both live as long as the object and serve single blocks and ECB runs. A
// CBC run keys a fresh context from the kept key instead, so no chaining state passes from one run
// to the next. All of these end in Update, which throws unless exactly as many bytes come out as
// went in.
constexpr std::size_t kBlock = 16;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const EVP_CIPHER* AesCipher(std::size_t keyLength, bool cbc) {
    switch (keyLength) {
        case 16:
            return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A context keyed for one direction, without padding; empty when libcrypto
// fails.
Context Keyed(const std::string& key, bool cbc, const std::uint8_t* iv, bool encipher) {
    Context ctx(EVP_CIPHER_CTX_new());
    // Padding must be off: a padded decryption holds its last block back for a final call, so 16
    // bytes in would give 0 out and Update would throw.
    if (ctx == nullptr ||
        EVP_CipherInit_ex2(ctx.get(), AesCipher(key.size(), cbc), Bytes(key), iv, encipher ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return nullptr;
    return ctx;
}

// One update over whole blocks in place; libcrypto allows the output to be
// the input.
void Update(EVP_CIPHER_CTX* ctx, std::uint8_t* data, std::size_t size) {
    int written = 0;
    // EVP takes an int length, so a larger size is refused before the cast could change it. The
    // written count catches partial blocks: of 20 bytes, 16 come out and 4 stay buffered in the
    // context.
    if (size > static_cast<std::size_t>(INT_MAX) ||
        EVP_CipherUpdate(ctx, data, &written, data, static_cast<int>(size)) != 1 ||
        static_cast<std::size_t>(written) != size)
        throw std::runtime_error("AES: libcrypto refused a block operation");
}

}  // namespace

struct AesBlock::Contexts {
    std::string key;
    Context encipher;
    Context decipher;

    ~Contexts() { SecureWipe(key); }
};

std::unique_ptr<AesBlock> AesBlock::Make(const std::string& key) {
    if (AesCipher(key.size(), false) == nullptr) return nullptr;
    auto contexts = std::make_unique<Contexts>();
    contexts->key = key;
    contexts->encipher = Keyed(key, false, nullptr, true);
    contexts->decipher = Keyed(key, false, nullptr, false);
    // Returning here still wipes the copied key, through the destructor of Contexts.
    if (contexts->encipher == nullptr || contexts->decipher == nullptr) return nullptr;
    return std::unique_ptr<AesBlock>(new AesBlock(std::move(contexts)));
}

AesBlock::AesBlock(std::unique_ptr<Contexts> contexts) : FContexts(std::move(contexts)) {}

AesBlock::~AesBlock() = default;

void AesBlock::Encipher(std::uint8_t* block) { Update(FContexts->encipher.get(), block, kBlock); }

void AesBlock::Decipher(std::uint8_t* block) { Update(FContexts->decipher.get(), block, kBlock); }

bool AesBlock::RunBlocks(bool encipher, const std::uint8_t* iv, std::uint8_t* data,
                         std::size_t size) {
    if (iv == nullptr) {
        Update((encipher ? FContexts->encipher : FContexts->decipher).get(), data, size);
        return true;
    }
    Context cbc = Keyed(FContexts->key, true, iv, encipher);
    if (cbc == nullptr) throw std::runtime_error("AES: libcrypto could not set up CBC");
    Update(cbc.get(), data, size);
    return true;
}

}  // namespace keymint
