// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Cryptogram.h"

#include "cipher/SecureWipe.h"
#include "payment/BlockCipher.h"
#include "payment/DesBlock.h"
#include "payment/emv/EmvKeys.h"

namespace keymint {

// Computes the card's cryptogram and both forms of the issuer's answer as one-shot functions that
// share no state. Each takes its key by value and puts it under a wipe guard, checks the lengths
// in turn and reports the first fault, then works in a local string and assigns the out-argument
// last. The cryptogram and method 2 are retail MACs of different lengths, while method 1 enciphers
// a single block. The faults are turned into words here too.
const char* CryptogramFaultText(CryptogramFault fault) {
    switch (fault) {
        case CryptogramFault::None:
            return "";
        case CryptogramFault::KeyLength:
            return "a key has 16 bytes";
        case CryptogramFault::CryptogramLength:
            return "an ARQC has 8 bytes";
        case CryptogramFault::ArcLength:
            return "an authorisation response code has 2 bytes";
        case CryptogramFault::CsuLength:
            return "a card status update has 4 bytes";
        case CryptogramFault::ProprietaryLength:
            return "proprietary authentication data has at most 8 bytes";
    }
    return "";
}

CryptogramFault ApplicationCryptogram(std::string sessionKey, const std::string& data,
                                      TMacPadding padding, std::string& cryptogram) {
    // The guard stands before the length check, so a key of the wrong length is covered on the
    // early return as well.
    WipeOnExit wipeKey(sessionKey);
    if (sessionKey.size() != kEmvKeyBytes) return CryptogramFault::KeyLength;
    std::string mac;
    TMac(0).Compute(RetailMacAlgorithm, padding, KeyType::Tdes, sessionKey, data, kCryptogramBytes,
                    mac);
    cryptogram = mac;
    return CryptogramFault::None;
}

std::string ArpcMethod1Block(const std::string& arqc, const std::string& arc) {
    std::string block = arqc;
    // Only the first two bytes change for a 2-byte ARC: an ARQC that starts 12 34 with the ARC 30
    // 30 gives 22 04, and the other six stay, as if xored with zeros. The double bound keeps
    // inputs of other lengths inside the block.
    for (std::size_t i = 0; i < arc.size() && i < block.size(); ++i) block[i] ^= arc[i];
    return block;
}

CryptogramFault ArpcMethod1(std::string key, const std::string& arqc, const std::string& arc,
                            std::string& arpc) {
    WipeOnExit wipeKey(key);
    if (key.size() != kEmvKeyBytes) return CryptogramFault::KeyLength;
    if (arqc.size() != kCryptogramBytes) return CryptogramFault::CryptogramLength;
    if (arc.size() != kArcBytes) return CryptogramFault::ArcLength;
    std::string block = ArpcMethod1Block(arqc, arc);
    // Enciphers in place; the length check on arqc guarantees the 8 bytes that a DES block needs.
    TripleDesBlock(key).Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    arpc = block;
    return CryptogramFault::None;
}

CryptogramFault ArpcMethod2(std::string key, const std::string& arqc, const std::string& csu,
                            const std::string& proprietary, std::string& arpc) {
    WipeOnExit wipeKey(key);
    if (key.size() != kEmvKeyBytes) return CryptogramFault::KeyLength;
    if (arqc.size() != kCryptogramBytes) return CryptogramFault::CryptogramLength;
    if (csu.size() != kCsuBytes) return CryptogramFault::CsuLength;
    if (proprietary.size() > kProprietaryMaxBytes) return CryptogramFault::ProprietaryLength;
    std::string mac;
    // The message has 12 to 20 bytes, depending on the proprietary data. The padding takes 12 to
    // 16, and both 16 and 20 to 24.
    TMac(0).Compute(RetailMacAlgorithm, BitPadding, KeyType::Tdes, key, arqc + csu + proprietary,
                    kArpcMethod2Bytes, mac);
    arpc = mac;
    return CryptogramFault::None;
}

}  // namespace keymint
