// SPDX-License-Identifier: Apache-2.0
#include "payment/KeyCheckValue.h"

#include <array>
#include <cstdint>
#include <utility>

#include "cipher/Desunit2.h"
#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

constexpr std::size_t kCheckValueLength = 3;

// One block through single DES in ECB under an 8-byte key, in place.
void DesBlock(const std::string& key, bool decipher, std::array<std::uint8_t, 8>& block) {
    std::array<std::uint8_t, 8> out{};
    TDES des(nullptr);
    des.SetInputType(SourceByteArray);
    des.SetCipherMode(ECBMode);
    des.SetInputLength(8);
    des.InputData = block.data();
    des.OutputData = out.data();
    des.SetKey(key);
    if (decipher) {
        des.Decrypt(false);
    } else {
        des.Encrypt(false);
    }
    block = out;
    SecureWipe(out.data(), out.size());
}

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
        DesBlock(key, false, block);
    } else if (key.size() == 16) {
        // Two-key Triple-DES of one block: encrypt K1, decrypt K2, encrypt K1.
        std::string k1 = key.substr(0, 8);
        std::string k2 = key.substr(8, 8);
        WipeOnExit wipeK1(k1);
        WipeOnExit wipeK2(k2);
        DesBlock(k1, false, block);
        DesBlock(k2, true, block);
        DesBlock(k1, false, block);
    } else {
        return false;
    }
    checkValue.assign(reinterpret_cast<const char*>(block.data()), length);
    return true;
}

}  // namespace keymint
