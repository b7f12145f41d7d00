// SPDX-License-Identifier: Apache-2.0
// The Windows side of Aes.h: the system's CNG (bcrypt), ECB and CBC without
// padding.
#include "payment/Aes.h"

#include <array>
#include <climits>
#include <stdexcept>

#include "cipher/SecureWipe.h"
#include "payment/CngProvider.h"

namespace keymint {
namespace {

constexpr std::size_t kBlock = 16;

// The AES provider in each chaining mode, opened once per process on first
// use and closed at exit.
BCRYPT_ALG_HANDLE AesProvider(bool cbc) {
    static const CngProvider ecb(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_ECB);
    static const CngProvider cbcProvider(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_CBC);
    return cbc ? cbcProvider.Get() : ecb.Get();
}

// A CNG key of its own for one mode; the system keeps the key schedule and
// clears it when the key is destroyed.
class Key {
public:
    Key(const std::string& key, bool cbc) {
        BCRYPT_ALG_HANDLE provider = AesProvider(cbc);
        auto* bytes = reinterpret_cast<UCHAR*>(const_cast<char*>(key.data()));
        if (provider == nullptr ||
            !BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(provider, &FHandle, nullptr, 0, bytes,
                                                       static_cast<ULONG>(key.size()), 0)))
            throw std::runtime_error("AES: the system's CNG could not set up a key");
    }
    ~Key() { BCryptDestroyKey(FHandle); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Whole blocks in place; CNG allows the output to be the input. A CBC
    // run takes the IV from iv (16 bytes, which CNG overwrites).
    void Run(bool encipher, UCHAR* iv, std::uint8_t* data, std::size_t size) {
        ULONG written = 0;
        const ULONG ivSize = iv != nullptr ? kBlock : 0;
        const ULONG length = static_cast<ULONG>(size);
        const NTSTATUS status = encipher ? BCryptEncrypt(FHandle, data, length, nullptr, iv, ivSize,
                                                         data, length, &written, 0)
                                         : BCryptDecrypt(FHandle, data, length, nullptr, iv, ivSize,
                                                         data, length, &written, 0);
        if (!BCRYPT_SUCCESS(status) || written != length)
            throw std::runtime_error("AES: the system's CNG refused a block operation");
    }

private:
    BCRYPT_KEY_HANDLE FHandle = nullptr;
};

// CNG takes a ULONG length: longer runs go in pieces, each CBC piece
// chained to the last by the IV that CNG leaves behind.
constexpr std::size_t kMostAtOnce = (ULONG_MAX / kBlock) * kBlock;

}  // namespace

// The ECB key is set up on first use: a caller that only runs CBC (the
// cipher command) never pays for it.
struct AesBlock::Contexts {
    std::string key;
    std::unique_ptr<Key> ecb;

    ~Contexts() { SecureWipe(key); }

    Key& Ecb() {
        if (ecb == nullptr) ecb = std::make_unique<Key>(key, false);
        return *ecb;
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

void AesBlock::Encipher(std::uint8_t* block) { FContexts->Ecb().Run(true, nullptr, block, kBlock); }

void AesBlock::Decipher(std::uint8_t* block) {
    FContexts->Ecb().Run(false, nullptr, block, kBlock);
}

bool AesBlock::RunBlocks(bool encipher, const std::uint8_t* iv, std::uint8_t* data,
                         std::size_t size) {
    std::unique_ptr<Key> cbc;
    std::array<UCHAR, kBlock> chain{};
    if (iv != nullptr) {
        cbc = std::make_unique<Key>(FContexts->key, true);
        std::copy(iv, iv + kBlock, chain.begin());
    }
    Key& key = iv != nullptr ? *cbc : FContexts->Ecb();
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(size - done, kMostAtOnce);
        key.Run(encipher, iv != nullptr ? chain.data() : nullptr, data + done, piece);
        done += piece;
    }
    return true;
}

}  // namespace keymint
