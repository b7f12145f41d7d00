/*
 * Computes a short fingerprint of a DES or two-key Triple-DES key, choosing the cipher by the
 * key's length and keeping the start of one encrypted zero block.
 */
#include "ep2/KeyCheckValue.h"

#include <array>
#include <cstdint>

#include "cipher/Desunit2.h"
#include "ep2/SECep2Security.h"

namespace keymint {
namespace {

constexpr std::size_t kCheckValueLength = 3;

std::string EncryptZeroBlockDes(const std::string& key) {
    std::array<std::uint8_t, 8> zeros{};
    std::array<std::uint8_t, 8> out{};
    TDES des(nullptr);
    des.SetInputType(SourceByteArray);
    des.SetCipherMode(ECBMode);
    des.SetInputLength(8);
    // The cipher works through these pointers, so both arrays must outlive the Encrypt call.
    des.InputData = zeros.data();
    des.OutputData = out.data();
    des.SetKey(key);
    des.Encrypt(false);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace

bool KeyCheckValue(std::string key, std::string& checkValue) {
    checkValue.clear();
    std::string block;
    if (key.size() == 8) {
        block = EncryptZeroBlockDes(key);
    } else if (key.size() == 16) {
        // One block without padding, from a zero IV: plain two-key Triple-DES.
        if (TSECep2Security(0).Encrypt3DES(std::string(8, '\0'), key, false, block) != 0) return false;
    } else {
        return false;
    }
    // Either branch leaves a block of 8 bytes, so three are there to take.
    checkValue = block.substr(0, kCheckValueLength);
    return true;
}

}  // namespace keymint
