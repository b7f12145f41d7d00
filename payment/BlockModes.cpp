// SPDX-License-Identifier: Apache-2.0
#include "payment/BlockModes.h"

#include <stdexcept>
#include <vector>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// Applies ECB or CBC to a copy of the caller's data, so the input stays as it was and the result
// has the same length. Sizes are checked before the cipher is touched. The whole buffer is then
// offered to RunBlocks, and only when that returns false does a loop here work block by block. In
// that loop CBC encryption chains through the output it has just written, while CBC decryption
// chains through the untouched input.
std::uint8_t* DataBytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

// Empty data passes, since 0 is a multiple of the block size, and gives an empty result. With
// 8-byte blocks, 20 bytes leave 4 over and throw.
void CheckWholeBlocks(const BlockCipher& cipher, const std::string& data) {
    if (data.size() % cipher.BlockSize() != 0)
        throw std::invalid_argument("block mode: " + std::to_string(data.size()) +
                                    " bytes are not whole blocks");
}

void CheckIv(const BlockCipher& cipher, const std::string& iv) {
    if (iv.size() != cipher.BlockSize())
        throw std::invalid_argument("block mode: IV of " + std::to_string(iv.size()) +
                                    " bytes, not one block");
}

std::string Ecb(BlockCipher& cipher, bool encipher, const std::string& data) {
    CheckWholeBlocks(cipher, data);
    std::string out = data;
    // The null IV marks the run as ECB. True means out already holds the result; on false the loop
    // below starts from out, so it must still hold the input.
    if (cipher.RunBlocks(encipher, nullptr, DataBytes(out), out.size())) return out;
    const std::size_t n = cipher.BlockSize();
    for (std::size_t offset = 0; offset < out.size(); offset += n) {
        if (encipher) {
            cipher.Encipher(DataBytes(out) + offset);
        } else {
            cipher.Decipher(DataBytes(out) + offset);
        }
    }
    return out;
}

}  // namespace

std::string EncryptEcb(BlockCipher& cipher, const std::string& data) {
    return Ecb(cipher, true, data);
}

std::string DecryptEcb(BlockCipher& cipher, const std::string& data) {
    return Ecb(cipher, false, data);
}

std::string EncryptCbc(BlockCipher& cipher, const std::string& iv, const std::string& data) {
    CheckIv(cipher, iv);
    CheckWholeBlocks(cipher, data);
    std::string out = data;
    const auto* ivBytes = reinterpret_cast<const std::uint8_t*>(iv.data());
    if (cipher.RunBlocks(true, ivBytes, DataBytes(out), out.size())) return out;
    const std::size_t n = cipher.BlockSize();
    // Points at the previous cipher block inside out instead of copying it. That holds because a
    // block is not written again once it has been enciphered.
    const std::uint8_t* chain = ivBytes;
    for (std::size_t offset = 0; offset < out.size(); offset += n) {
        std::uint8_t* block = DataBytes(out) + offset;
        for (std::size_t i = 0; i < n; ++i) block[i] ^= chain[i];
        cipher.Encipher(block);
        chain = block;
    }
    return out;
}

std::string DecryptCbc(BlockCipher& cipher, const std::string& iv, const std::string& data) {
    CheckIv(cipher, iv);
    CheckWholeBlocks(cipher, data);
    std::string out = data;
    const auto* ivBytes = reinterpret_cast<const std::uint8_t*>(iv.data());
    if (cipher.RunBlocks(false, ivBytes, DataBytes(out), out.size())) return out;
    // P_i = D(C_i) XOR C_i-1, the previous cipher block read from data.
    const std::size_t n = cipher.BlockSize();
    const auto* in = reinterpret_cast<const std::uint8_t*>(data.data());
    for (std::size_t offset = 0; offset < out.size(); offset += n) {
        std::uint8_t* block = DataBytes(out) + offset;
        // By now the block before this one in out is plaintext, so chaining from out would give
        // wrong data. With 8-byte blocks, offset 16 takes input bytes 8 to 15; the first block has
        // none before it and takes the IV.
        const std::uint8_t* chain = offset == 0 ? ivBytes : in + offset - n;
        cipher.Decipher(block);
        for (std::size_t i = 0; i < n; ++i) block[i] ^= chain[i];
    }
    return out;
}

}  // namespace keymint
