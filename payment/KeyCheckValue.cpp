// SPDX-License-Identifier: Apache-2.0
#include "payment/KeyCheckValue.h"

#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/Cmac.h"

namespace keymint {

// Computes key check values by enciphering or MACing one zero block and keeping the leftmost
// bytes. The small functions map methods to names, lengths and key types, and the five-argument
// KeyCheckValue does the work. The two shorter overloads derive the type from the key's length and
// end up there with the zeros method.
KcvMethod DefaultKcvMethod(KeyType type) {
    return type == KeyType::Aes ? KcvMethod::Cmac : KcvMethod::Zeros;
}

std::size_t KcvStandardLength(KcvMethod method) { return method == KcvMethod::Cmac ? 5 : 3; }

const char* KcvMethodName(KcvMethod method) { return method == KcvMethod::Cmac ? "cmac" : "zeros"; }

bool KcvMethodFromName(const std::string& name, KcvMethod& method) {
    for (const KcvMethod candidate : {KcvMethod::Zeros, KcvMethod::Cmac}) {
        if (name == KcvMethodName(candidate)) {
            method = candidate;
            return true;
        }
    }
    return false;
}

bool KcvMethodFits(KcvMethod method, KeyType type) {
    return method == KcvMethod::Zeros || type != KeyType::Des;
}

const char* KcvMethodFaultText(KcvMethod method, KeyType type) {
    return KcvMethodFits(method, type) ? "" : "CMAC takes a Triple-DES or AES key, not DES";
}

bool KeyCheckValue(KeyType type, KcvMethod method, std::string key, std::size_t length,
                   std::string& checkValue) {
    WipeOnExit wipeKey(key);
    // Clearing before the first test is what leaves the result empty on each false return.
    checkValue.clear();
    if (!KcvMethodFits(method, type)) return false;
    auto cipher = MakeBlockCipher(type, key);
    // The null test has to come first, since the upper limit for length is read from the cipher
    // itself.
    if (cipher == nullptr || length < 1 || length > cipher->BlockSize()) return false;
    const std::string zeros(cipher->BlockSize(), '\0');
    std::string block;
    if (method == KcvMethod::Cmac) {
        block = Cmac(*cipher, zeros);
    } else {
        block = zeros;
        cipher->Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    }
    checkValue = block.substr(0, length);
    return true;
}

bool KeyCheckValue(std::string key, std::string& checkValue) {
    return KeyCheckValue(std::move(key), checkValue, kDefaultKcvLength);
}

bool KeyCheckValue(std::string key, std::string& checkValue, std::size_t length) {
    WipeOnExit wipeKey(key);
    checkValue.clear();
    KeyType type = KeyType::Des;
    // A 32-byte key maps to AES and is turned away here, as this overload serves only DES and
    // Triple-DES.
    if (!DefaultKeyType(key.size(), type) || type == KeyType::Aes) return false;
    return KeyCheckValue(type, KcvMethod::Zeros, key, length, checkValue);
}

}  // namespace keymint
