// SPDX-License-Identifier: Apache-2.0
#pragma once

// Single DES and two-key Triple-DES on one 8-byte block at a time, with the
// key schedule built once when the object is made rather than for every
// block. Both run on the project's own TDES; they wipe their key material
// when they die.
//
// Failure contract: a key with fewer than 8 bytes from the offset on (DesBlock)
// or of any length but 16 (TripleDesBlock) throws std::invalid_argument; the
// callers check key lengths first and report their own error numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace keymint {

class TDES;

class DesBlock {
public:
    // Keyed with the 8 bytes of key from offset on: the whole of a single
    // key, or K1 or K2 of a double-length key.
    explicit DesBlock(const std::string& key, std::size_t offset = 0);
    ~DesBlock();
    DesBlock(const DesBlock&) = delete;
    DesBlock& operator=(const DesBlock&) = delete;

    // In place, 8 bytes.
    void Encipher(std::uint8_t* block);
    void Decipher(std::uint8_t* block);

private:
    void Run(std::uint8_t* block, bool encipher);

    std::unique_ptr<TDES> FDes;
    std::array<std::uint8_t, 8> FInput{};
    std::array<std::uint8_t, 8> FOutput{};
};

// E_K1(D_K2(E_K1(block))) and its inverse, K1 the first and K2 the last 8
// bytes of the key.
class TripleDesBlock {
public:
    explicit TripleDesBlock(const std::string& key);

    void Encipher(std::uint8_t* block);
    void Decipher(std::uint8_t* block);

private:
    DesBlock FK1;
    DesBlock FK2;
};

}  // namespace keymint
