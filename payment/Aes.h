// SPDX-License-Identifier: Apache-2.0
#pragma once

// AES-128/192/256 (FIPS 197) from OpenSSL's libcrypto 3: one block at a time
// for the modes and CMAC written over BlockCipher, and whole ECB and CBC
// runs through libcrypto's own modes at its full speed. This is the one unit
// of the product that includes an OpenSSL header, and only in its source.
//
// Key material: the object keeps one copy of the key (the contexts are set
// up when first needed, and each CBC run takes one of its own), wiped when
// it dies; every libcrypto context is freed with EVP_CIPHER_CTX_free, which
// clears its key schedule.
//
// Failure contract: Make returns nullptr for a key that is not 16, 24 or 32
// bytes. When memory runs out, an operation throws std::bad_alloc; when
// libcrypto cannot set up a context otherwise (a libcrypto without AES in
// its default provider) or refuses a block operation, std::runtime_error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "payment/BlockCipherInterface.h"

namespace keymint {

// How a failed libcrypto call ends, for every unit that calls libcrypto:
// std::bad_alloc when libcrypto's error queue says memory ran out, so that
// the program words it as every other allocation that fails; otherwise
// std::runtime_error carrying what. Empties the error queue.
[[noreturn]] void ThrowLibcryptoFailure(const char* what);

class AesBlock final : public BlockCipher {
public:
    static std::unique_ptr<AesBlock> Make(const std::string& key);
    ~AesBlock() override;
    AesBlock(const AesBlock&) = delete;
    AesBlock& operator=(const AesBlock&) = delete;

    std::size_t BlockSize() const override { return 16; }
    void Encipher(std::uint8_t* block) override;
    void Decipher(std::uint8_t* block) override;
    bool RunBlocks(bool encipher, const std::uint8_t* iv, std::uint8_t* data,
                   std::size_t size) override;

private:
    struct Contexts;
    explicit AesBlock(std::unique_ptr<Contexts> contexts);

    std::unique_ptr<Contexts> FContexts;
};

}  // namespace keymint
