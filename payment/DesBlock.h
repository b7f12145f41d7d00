// SPDX-License-Identifier: Apache-2.0
#pragma once

// Single DES and Triple-DES on one 8-byte block at a time, with the key
// schedule built once when the object is made rather than for every block.
// Both run on the project's own TDES; they wipe their key material when they
// die.
//
// Failure contract: a key with fewer than 8 bytes from the offset on (DesBlock)
// or of any length but 16 or 24 (TripleDesBlock) throws std::invalid_argument;
// the callers check key lengths first and report their own error numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "payment/BlockCipherInterface.h"

namespace keymint {

class TDES;

class DesBlock final : public BlockCipher {
public:
    // Keyed with the 8 bytes of key from offset on: the whole of a single
    // key, or K1, K2 or K3 of a longer key.
    explicit DesBlock(const std::string& key, std::size_t offset = 0);
    ~DesBlock() override;
    DesBlock(const DesBlock&) = delete;
    DesBlock& operator=(const DesBlock&) = delete;

    std::size_t BlockSize() const override { return 8; }
    // In place, 8 bytes.
    void Encipher(std::uint8_t* block) override;
    void Decipher(std::uint8_t* block) override;

private:
    void Run(std::uint8_t* block, bool encipher);

    std::unique_ptr<TDES> FDes;
    std::array<std::uint8_t, 8> FInput{};
    std::array<std::uint8_t, 8> FOutput{};
};

// E_K3(D_K2(E_K1(block))) and its inverse D_K1(E_K2(D_K3(block))). A 16-byte
// key is K1 K2 with K3 = K1 (two-key); a 24-byte key is K1 K2 K3 (three-key).
class TripleDesBlock final : public BlockCipher {
public:
    explicit TripleDesBlock(const std::string& key);

    std::size_t BlockSize() const override { return 8; }
    void Encipher(std::uint8_t* block) override;
    void Decipher(std::uint8_t* block) override;

private:
    DesBlock FK1;
    DesBlock FK2;
    std::unique_ptr<DesBlock> FK3;  // null for a two-key key: K1 serves
    DesBlock& FLast;                // FK1 or *FK3
};

}  // namespace keymint
