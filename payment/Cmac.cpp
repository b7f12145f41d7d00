// SPDX-License-Identifier: Apache-2.0
#include "payment/Cmac.h"

#include <array>
#include <cstdint>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

constexpr std::size_t kMaxBlock = 16;
using Block = std::array<std::uint8_t, kMaxBlock>;

// Wipes the subkeys and the chain on every way out: they derive from the key.
class WipeBlocks {
public:
    WipeBlocks(Block& a, Block& b, Block& c) : FA(a), FB(b), FC(c) {}
    ~WipeBlocks() {
        SecureWipe(FA.data(), FA.size());
        SecureWipe(FB.data(), FB.size());
        SecureWipe(FC.data(), FC.size());
    }
    WipeBlocks(const WipeBlocks&) = delete;
    WipeBlocks& operator=(const WipeBlocks&) = delete;

private:
    Block& FA;
    Block& FB;
    Block& FC;
};

// The doubling in GF(2^n): a left shift by one bit, then XOR Rb into the
// last byte when the bit shifted out was set.
void Double(const Block& in, Block& out, std::size_t n) {
    const std::uint8_t rb = n == 8 ? 0x1B : 0x87;
    const bool carry = (in[0] & 0x80) != 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t next = i + 1 < n ? in[i + 1] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] << 1 | next >> 7);
    }
    if (carry) out[n - 1] ^= rb;
}

}  // namespace

std::string Cmac(BlockCipher& cipher, const std::string& message) {
    const std::size_t n = cipher.BlockSize();
    Block k1{};
    Block k2{};
    Block chain{};
    WipeBlocks wipe(k1, k2, chain);

    cipher.Encipher(chain.data());  // L = E(0^n)
    Double(chain, k1, n);
    Double(k1, k2, n);
    chain.fill(0);

    // Every block but the last straight through the chain.
    const std::size_t blocks = message.empty() ? 1 : (message.size() + n - 1) / n;
    const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
    for (std::size_t b = 0; b + 1 < blocks; ++b) {
        for (std::size_t i = 0; i < n; ++i) chain[i] ^= m[b * n + i];
        cipher.Encipher(chain.data());
    }

    const std::size_t lastStart = (blocks - 1) * n;
    const std::size_t lastLength = message.size() - lastStart;
    const Block& subkey = lastLength == n ? k1 : k2;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (i < lastLength) {
            byte = m[lastStart + i];
        } else if (i == lastLength) {
            byte = 0x80;
        }
        chain[i] ^= static_cast<std::uint8_t>(byte ^ subkey[i]);
    }
    cipher.Encipher(chain.data());
    return std::string(reinterpret_cast<const char*>(chain.data()), n);
}

}  // namespace keymint
