// SPDX-License-Identifier: Apache-2.0
#include "payment/Mac.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/Cmac.h"
#include "payment/DesBlock.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

// Computes CBC-MAC, retail MAC and CMAC. The overload of Compute without a type derives it from
// the key length and passes on to the typed one, which checks algorithm, padding, key and length
// in that order before computing anything. CMAC then goes straight to Cmac with the raw message.
// The other two run MacPadded first, then FinalBlock, which picks the cipher and chains the blocks
// through CbcChain. The checks up front are what let the helpers work without tests of their own.
constexpr std::size_t kMacBlock = 8;

enum MacErrorCode : std::int32_t {
    kUnknownAlgorithm = 1,
    kUnknownPadding = 2,
    kMacKeyLength = 3,
    kMacLength = 4,
};

// Adds nothing when the size is already a multiple of 8, and that includes an empty string.
void ZeroFill(std::string& data) {
    while (data.size() % kMacBlock != 0) data += '\0';
}

// An enum variable can hold a number that none of its enumerators has, so the value is compared
// with each one.
bool KnownAlgorithm(TMacAlgorithm algorithm) {
    return algorithm == CbcMacAlgorithm || algorithm == RetailMacAlgorithm ||
           algorithm == CmacAlgorithm;
}

bool KnownPadding(TMacPadding padding) {
    return padding == ZeroPadding || padding == BitPadding || padding == LengthPadding;
}

bool KeyFits(TMacAlgorithm algorithm, KeyType type, std::size_t keyLength) {
    if (!KeyLengthFits(type, keyLength)) return false;
    switch (algorithm) {
        case CbcMacAlgorithm:
            // AES is excluded because CbcChain works on 8-byte blocks, half the size of an AES
            // block.
            return type != KeyType::Aes;
        case RetailMacAlgorithm:
            return type == KeyType::Tdes && keyLength == 2 * kMacBlock;
        case CmacAlgorithm:
            return type != KeyType::Des;
    }
    return false;
}

// H0 = 0; Hi = cipher(Hi-1 XOR Pi); returns Hn.
std::array<std::uint8_t, kMacBlock> CbcChain(BlockCipher& cipher, const std::string& padded) {
    // padded must be a whole number of 8-byte blocks, as the inner loop reads all eight bytes at
    // each offset; MacPadded guarantees that.
    std::array<std::uint8_t, kMacBlock> chain{};
    for (std::size_t offset = 0; offset < padded.size(); offset += kMacBlock) {
        for (std::size_t i = 0; i < kMacBlock; ++i) {
            chain[i] ^= static_cast<std::uint8_t>(padded[offset + i]);
        }
        cipher.Encipher(chain.data());
    }
    return chain;
}

std::array<std::uint8_t, kMacBlock> FinalBlock(TMacAlgorithm algorithm, const std::string& key,
                                               const std::string& padded) {
    if (algorithm == RetailMacAlgorithm) {
        // The key is split in two: K1 is bytes 0 to 7 and K2 starts at byte 8. Only the last chain
        // value goes through the K2 and second K1 steps.
        DesBlock k1(key, 0);
        auto chain = CbcChain(k1, padded);
        DesBlock(key, kMacBlock).Decipher(chain.data());
        k1.Encipher(chain.data());
        return chain;
    }
    // KeyFits let only 8, 16 and 24 bytes through for this algorithm, so whatever is not 8 is
    // Triple-DES.
    if (key.size() == kMacBlock) {
        DesBlock des(key);
        return CbcChain(des, padded);
    }
    TripleDesBlock tdes(key);
    return CbcChain(tdes, padded);
}

}  // namespace

//   method 1:  M 00 00 00              (empty M: 00 00 00 00 00 00 00 00)
//   method 2:  M 80 00 00
//   method 3:  L M 00 00 00            L = bit length of M, 8 bytes big-endian
std::string MacPadded(TMacPadding padding, std::string message) {
    if (padding == BitPadding) {
        message += '\x80';
        ZeroFill(message);
        return message;
    }
    if (padding == ZeroPadding) {
        // ZeroFill would leave an empty message empty, and the chain would then encipher no block
        // at all.
        if (message.empty()) message.assign(kMacBlock, '\0');
        ZeroFill(message);
        return message;
    }
    // Taken before ZeroFill so that the fill is not counted. A 3-byte message has 24 bits, giving
    // the length block 00 00 00 00 00 00 00 18 and 16 bytes in total.
    std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    std::string lengthBlock(kMacBlock, '\0');
    for (std::size_t i = kMacBlock; i-- > 0; bits >>= 8) {
        lengthBlock[i] = static_cast<char>(bits & 0xFF);
    }
    ZeroFill(message);
    return lengthBlock + message;
}

TMac::TMac(std::int32_t errorBase) : FErrorBase(errorBase) {}

std::int32_t TMac::Compute(TMacAlgorithm algorithm, TMacPadding padding, std::string key,
                           std::string message, std::size_t length, std::string& mac) const {
    WipeOnExit wipeKey(key);
    KeyType type = KeyType::Des;
    if (!DefaultKeyType(key.size(), type)) type = KeyType::Des;  // refused below for its length
    return Compute(algorithm, padding, type, key, std::move(message), length, mac);
}

std::int32_t TMac::Compute(TMacAlgorithm algorithm, TMacPadding padding, KeyType type,
                           std::string key, std::string message, std::size_t length,
                           std::string& mac) const {
    WipeOnExit wipeKey(key);
    if (!KnownAlgorithm(algorithm)) return ErrorNumber(FErrorBase, kUnknownAlgorithm);
    // This applies to CMAC as well, so its callers must pass a known padding method although it
    // has no effect there.
    if (!KnownPadding(padding)) return ErrorNumber(FErrorBase, kUnknownPadding);
    if (!KeyFits(algorithm, type, key.size())) return ErrorNumber(FErrorBase, kMacKeyLength);
    // The upper limit is the cipher's block size, so the cuts below never ask for more bytes than
    // the final block has.
    if (length < kMinLength || length > MaxLength(algorithm, type))
        return ErrorNumber(FErrorBase, kMacLength);

    if (algorithm == CmacAlgorithm) {
        // KeyFits has already matched the key's length to its type, so a cipher exists for this
        // key.
        auto cipher = MakeBlockCipher(type, key);
        mac = Cmac(*cipher, message).substr(0, length);
        return 0;
    }
    auto last = FinalBlock(algorithm, key, MacPadded(padding, std::move(message)));
    mac.assign(reinterpret_cast<const char*>(last.data()), length);
    return 0;
}

std::size_t TMac::MaxLength(TMacAlgorithm algorithm, KeyType type) {
    return algorithm == CmacAlgorithm && type == KeyType::Aes ? kMaxAesLength : kMaxLength;
}

std::string TMac::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kUnknownAlgorithm:
            return "unknown MAC algorithm (1, 3 or 5)";
        case kUnknownPadding:
            return "unknown padding method (1, 2 or 3)";
        case kMacKeyLength:
            return "key does not fit the algorithm (algorithm 1 takes DES or Triple-DES, "
                   "algorithm 3 double-length Triple-DES, CMAC Triple-DES or AES)";
        case kMacLength:
            return "MAC length outside 4..8 (4..16 for CMAC under AES)";
        default:
            return "";
    }
}

}  // namespace keymint
