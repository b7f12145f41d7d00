// SPDX-License-Identifier: Apache-2.0
#include "cipher/Desunit2.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cipher/DesTables.h"
#include "cipher/SecureWipe.h"

namespace keymint {

namespace {

constexpr int kKeyBytes = 8;

// count (4 or 8) bytes as a little-endian number, and back.
std::uint64_t LoadLittle(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, count);
    } else {
        for (std::size_t i = count; i-- > 0;) word = (word << 8) | bytes[i];
    }
    return word;
}

void StoreLittle(std::uint8_t* bytes, std::size_t count, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &word, count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Eight bit-bytes as one word, the first at the lowest eight bits.
std::uint64_t LoadBitBytes(const std::uint8_t* bits) { return LoadLittle(bits, 8); }

// Multiplying the word of bit-bytes x0..x7 (each 0 or 1, x_i at bit 8i) by
// the sum of 2^(63 - 9k) moves x_k to bit 63 - k. Every other product lands
// at or above bit 64 (dropped) or at a bit of its own below 56, so nothing
// carries into the top byte, which then reads x0 x1 ... x7 from the top.
constexpr std::uint64_t kGatherEight = 0x8040201008040201;

}  // namespace

TDES::TDES(TComponent* owner) : TCrypto(8, owner) {}

TDES::~TDES() {
    SecureWipe(FSubkeys, sizeof FSubkeys);
    SecureWipe(FKeyHalves, sizeof FKeyHalves);
    SecureWipe(FInputBits, sizeof FInputBits);
    SecureWipe(FOutputBits, sizeof FOutputBits);
    SecureWipe(FL, sizeof FL);
    SecureWipe(FR, sizeof FR);
    SecureWipe(FRoundOutput, sizeof FRoundOutput);
    SecureWipe(FSBoxOutput, sizeof FSBoxOutput);
}

void TDES::UnpackBits(const std::uint8_t* bytes, int count, std::uint8_t* bits) {
    for (int i = 0; i < count; ++i) std::memcpy(bits + 8 * i, des::kByteBits[bytes[i]].data(), 8);
}

// The eight bytes go out in one store: the chaining reads the block back as
// a whole right away, and a wide read of narrow stores stalls.
void TDES::PackBlock(const std::uint8_t* bits, std::uint8_t* bytes) {
    std::uint64_t block = 0;
    for (int i = 0; i < 8; ++i)
        block |= ((LoadBitBytes(bits + 8 * i) * kGatherEight) >> 56) << (8 * i);
    StoreLittle(bytes, 8, block);
}

// PC-1 never names bits 8, 16, ..., 64: the parity bits take no part.
void TDES::SetupKey() {
    if (FKey.size() < kKeyBytes)
        throw std::invalid_argument("DES key holds " + std::to_string(FKey.size()) +
                                    " bytes, needs 8");
    std::uint8_t keyBits[64];
    std::uint8_t halves[56];
    UnpackBits(reinterpret_cast<const std::uint8_t*>(FKey.data()), kKeyBytes, keyBits);
#pragma GCC unroll 7
    for (int q = 0; q < 7; ++q) {
        std::uint64_t selected = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            selected |= std::uint64_t{keyBits[des::kPC1[8 * q + j]]} << (8 * j);
        StoreLittle(halves + 8 * q, 8, selected);
    }

    // The sixteen shifts add up to 28, so the last schedule left C and D as
    // its key's PC-1 selection: equal halves mean equal round keys. Compared
    // without an early exit, so that the time taken tells nothing of where
    // two keys differ.
    std::uint64_t difference = 0;
    for (int q = 0; q < 56; q += 8)
        difference |= LoadLittle(halves + q, 8) ^ LoadLittle(FKeyHalves + q, 8);
    if (difference != 0) {
        std::memcpy(FKeyHalves, halves, sizeof FKeyHalves);
        for (int r = 1; r <= 16; ++r) MakeSubkey(r, FSubkeys[r - 1]);
    }
    SecureWipe(keyBits, sizeof keyBits);
    SecureWipe(halves, sizeof halves);
}

// The rotations accumulate: round key r uses C and D after the shifts of
// rounds 1 to r.
void TDES::MakeSubkey(int round, std::uint8_t* destination) {
    const int shifts = des::LEFT_SHIFTS[round - 1];
    RotateHalf(FKeyHalves, shifts);
    RotateHalf(FKeyHalves + 28, shifts);
#pragma GCC unroll 6
    for (int q = 0; q < 6; ++q) {
        std::uint64_t selected = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            selected |= std::uint64_t{FKeyHalves[des::kPC2[8 * q + j]]} << (8 * j);
        StoreLittle(destination + 8 * q, 8, selected);
    }
}

// Left by 1 or 2: c1 c2 ... c28 becomes c2 ... c28 c1. The 28 elements are
// taken as one little-endian number of 224 bits, c1 lowest, in four words
// kept in registers; rotating left by one element is rotating that number
// right by 8 bits.
void TDES::RotateHalf(std::uint8_t* half, int positions) {
    const int s = 8 * positions;
    const std::uint64_t w0 = LoadLittle(half, 8);
    const std::uint64_t w1 = LoadLittle(half + 8, 8);
    const std::uint64_t w2 = LoadLittle(half + 16, 8);
    const std::uint64_t w3 = LoadLittle(half + 24, 4);
    StoreLittle(half, 8, (w0 >> s) | (w1 << (64 - s)));
    StoreLittle(half + 8, 8, (w1 >> s) | (w2 << (64 - s)));
    StoreLittle(half + 16, 8, (w2 >> s) | (w3 << (64 - s)));
    StoreLittle(half + 24, 4, (w3 >> s) | (w0 << (32 - s)));
}

// f(R, K) = P(S1(B1) ... S8(B8)) with B1..B8 = E(R) xor K. Each box's six
// expanded bits are gathered through E into one word, bit-byte by bit-byte,
// and mixed with the key's six as a word; P's output is gathered the same
// way, eight bit-bytes to a word. Inlined into both block operations, as a
// call in each of the 16 rounds is a measurable share of a block.
[[gnu::always_inline]] inline void TDES::RoundFunction(const std::uint8_t* roundKey) {
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        std::uint64_t expanded = 0;
#pragma GCC unroll 6
        for (int j = 0; j < 6; ++j) expanded |= std::uint64_t{FR[des::kE[6 * b + j]]} << (8 * j);
        // The key's six bit-bytes for the box, read as one 8-byte word that
        // stays inside the 48 (the last box's word starts two bytes early).
        expanded ^= b < 7 ? LoadLittle(roundKey + 6 * b, 8) : LoadLittle(roundKey + 40, 8) >> 16;
        // The top six bits of the product read b1 ... b6: the box's row and column.
        const auto six = static_cast<std::uint8_t>((expanded * kGatherEight) >> 58);
        std::memcpy(FSBoxOutput + 4 * b, des::kSBoxBits[b][six].data(), 4);
    }
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        std::uint64_t permuted = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            permuted |= std::uint64_t{FSBoxOutput[des::kP[8 * q + j]]} << (8 * j);
        StoreLittle(FRoundOutput + 8 * q, 8, permuted);
    }
}

void TDES::EncipherBlock() { CryptBlock<false>(); }

// The same rounds with the round keys in reverse order, K16 first.
void TDES::DecipherBlock() { CryptBlock<true>(); }

template <bool Decipher>
void TDES::CryptBlock() {
    UnpackBits(FBlock, 8, FInputBits);
    // IP, eight bit-bytes gathered into each word: the first 32 give L, the
    // last 32 give R.
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
        std::uint64_t permuted = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            permuted |= std::uint64_t{FInputBits[des::kIP[8 * q + j]]} << (8 * j);
        StoreLittle(q < 4 ? FL + 8 * q : FR + 8 * (q - 4), 8, permuted);
    }

    for (int r = 0; r < 16; ++r) {
        RoundFunction(FSubkeys[Decipher ? 15 - r : r]);
        // Round output xor L becomes R, R becomes L; a word at a time.
#pragma GCC unroll 4
        for (int q = 0; q < 32; q += 8) {
            const std::uint64_t mixed = LoadLittle(FRoundOutput + q, 8) ^ LoadLittle(FL + q, 8);
            StoreLittle(FRoundOutput + q, 8, mixed);
            StoreLittle(FL + q, 8, LoadLittle(FR + q, 8));
            StoreLittle(FR + q, 8, mixed);
        }
    }

    // IP^-1 applied to the pre-output block R16 L16.
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
        std::uint64_t permuted = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            const int position = des::kIPInverse[8 * q + j];
            const std::uint8_t bit = position < 32 ? FR[position] : FL[position - 32];
            permuted |= std::uint64_t{bit} << (8 * j);
        }
        StoreLittle(FOutputBits + 8 * q, 8, permuted);
    }
    PackBlock(FOutputBits, FBlock);
}

}  // namespace keymint
