// SPDX-License-Identifier: Apache-2.0
#include "payment/Cmac.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// The doubling in GF(2^n): a left shift by one bit, then XOR Rb into the
// last byte when the bit shifted out was set.
template <std::size_t N>
void Double(const std::array<std::uint8_t, N>& in, std::array<std::uint8_t, N>& out) {
    constexpr std::uint8_t kRb = N == 8 ? 0x1B : 0x87;
    for (std::size_t i = 0; i < N; ++i) {
        const std::uint8_t next = i + 1 < N ? in[i + 1] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] << 1 | next >> 7);
    }
    if ((in[0] & 0x80) != 0) out[N - 1] ^= kRb;
}

template <std::size_t N>
std::string CmacOfBlock(BlockCipher& cipher, const std::string& message) {
    using Block = std::array<std::uint8_t, N>;
    // The subkeys and the chain derive from the key: wiped on every way out.
    Block k1{};
    Block k2{};
    Block chain{};
    WipeOnExit wipeK1(k1);
    WipeOnExit wipeK2(k2);
    WipeOnExit wipeChain(chain);

    cipher.Encipher(chain.data());  // L = E(0^n)
    Double(chain, k1);
    Double(k1, k2);
    chain.fill(0);

    // Every block but the last straight through the chain.
    const std::size_t blocks = message.empty() ? 1 : (message.size() + N - 1) / N;
    const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
    for (std::size_t b = 0; b + 1 < blocks; ++b) {
        for (std::size_t i = 0; i < N; ++i) chain[i] ^= m[b * N + i];
        cipher.Encipher(chain.data());
    }

    // The last block: whole, XOR K1; or padded with 80 00 .., XOR K2.
    const std::size_t lastStart = (blocks - 1) * N;
    const std::size_t lastLength = message.size() - lastStart;
    const Block& subkey = lastLength == N ? k1 : k2;
    for (std::size_t i = 0; i < N; ++i) {
        std::uint8_t byte = 0;
        if (i < lastLength) {
            byte = m[lastStart + i];
        } else if (i == lastLength) {
            byte = 0x80;
        }
        chain[i] ^= static_cast<std::uint8_t>(byte ^ subkey[i]);
    }
    cipher.Encipher(chain.data());
    return std::string(reinterpret_cast<const char*>(chain.data()), N);
}

}  // namespace

std::string Cmac(BlockCipher& cipher, const std::string& message) {
    switch (cipher.BlockSize()) {
        case 8:
            return CmacOfBlock<8>(cipher, message);
        case 16:
            return CmacOfBlock<16>(cipher, message);
        default:
            throw std::invalid_argument("CMAC: a block of " + std::to_string(cipher.BlockSize()) +
                                        " bytes");
    }
}

}  // namespace keymint
