// SPDX-License-Identifier: Apache-2.0
#pragma once

// DES exactly as FIPS 46-3 defines it: 64-bit block, 64-bit key of which the
// 56 non-parity bits take part. Bit 1 is the most significant bit of the
// first byte. Chaining, sources and buffers come from TCrypto.

#include <cstdint>

#include "cipher/Cryptcon.h"

namespace keymint {

class TDES : public TCrypto {
public:
    explicit TDES(TComponent* owner);
    // Overwrites its own fields that held key or data bits; the engine's
    // block, buffer, register and key are the base's to wipe.
    ~TDES() override;

    // Builds the 16 round keys from the first 8 bytes of the key; throws
    // std::invalid_argument for a key shorter than 8 bytes. A key whose 56
    // bits are those of the schedule already built (the halves C and D end
    // each schedule where it began) leaves the round keys as they are.
    void SetupKey() override;

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;

private:
    // Every array below holds one bit (0 or 1) per byte. Bit n of a byte
    // string is the bit of value 2^(7 - (n-1) mod 8) in byte (n-1) / 8.
    static void UnpackBits(const std::uint8_t* bytes, int count, std::uint8_t* bits);
    static void PackBlock(const std::uint8_t* bits, std::uint8_t* bytes);
    void RoundFunction(const std::uint8_t* roundKey);
    static void RotateHalf(std::uint8_t* half, int positions);
    void MakeSubkey(int round, std::uint8_t* destination);
    template <bool Decipher>
    void CryptBlock();

    std::uint8_t FSubkeys[16][48] = {};  // K1..K16
    std::uint8_t FKeyHalves[56] = {};    // C (PC-2 positions 1..28), then D (29..56)
    std::uint8_t FInputBits[64] = {};
    std::uint8_t FOutputBits[64] = {};
    std::uint8_t FL[32] = {};
    std::uint8_t FR[32] = {};
    std::uint8_t FRoundOutput[32] = {};  // f(R, K), then f(R, K) xor L
    // RoundFunction's S-box output, held here rather than on the stack so
    // that it is wiped once, with the object, instead of after each of the 16
    // rounds of every block. E(R) xor K never reaches memory: it is formed a
    // box at a time in one word.
    std::uint8_t FSBoxOutput[32] = {};
};

}  // namespace keymint
