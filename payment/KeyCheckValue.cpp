// SPDX-License-Identifier: Apache-2.0
#include "payment/KeyCheckValue.h"

#include <array>
#include <cstdint>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"

namespace keymint {
namespace {

constexpr std::size_t kCheckValueLength = 3;

}  // namespace

bool KeyCheckValue(std::string key, std::string& checkValue) {
    return KeyCheckValue(std::move(key), checkValue, kCheckValueLength);
}

bool KeyCheckValue(std::string key, std::string& checkValue, std::size_t length) {
    WipeOnExit wipeKey(key);
    checkValue.clear();
    if (length < 1 || length > 8) return false;
    std::array<std::uint8_t, 8> block{};
    if (key.size() == 8) {
        DesBlock(key).Encipher(block.data());
    } else if (key.size() == 16) {
        // Two-key Triple-DES of one block: encrypt K1, decrypt K2, encrypt K1.
        TripleDesBlock(key).Encipher(block.data());
    } else {
        return false;
    }
    checkValue.assign(reinterpret_cast<const char*>(block.data()), length);
    return true;
}

}  // namespace keymint
