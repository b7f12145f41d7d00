// SPDX-License-Identifier: Apache-2.0
#include "ep2/SECep2Security.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "cipher/Desunit2.h"
#include "cipher/SecureWipe.h"
#include "ep2/KeyUse.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

constexpr std::size_t kKeyLength = 16;
constexpr std::size_t kBlock = 8;

// A function rather than a global string: a program may encrypt while its
// own globals are set up, before this file's would be, and an IV still
// empty then makes the engine draw a random one.
std::string ZeroBlock() { return std::string(kBlock, '\0'); }

// One DES object driven a block at a time from two 8-byte work areas of the
// caller's, in CBC mode from an all-zero IV.
class SingleDesSteps {
public:
    SingleDesSteps() : des_(nullptr) {
        des_.SetInputType(SourceByteArray);
        des_.SetInputLength(kBlock);
        des_.InputData = input_.data();
        des_.OutputData = output_.data();
        des_.SetIVector(ZeroBlock());
        des_.SetCipherMode(CBCMode);
    }

    enum TOperation : std::uint8_t { EncryptStep, DecryptStep };
    // Resume keeps the CBC register that the last step left; Restart
    // reloads it from IVector.
    enum TRegister : std::uint8_t { ResumeRegister, RestartRegister };
    enum TIVector : std::uint8_t { KeepIVector, ZeroIVector };

    // One step: set IVector if asked, key the cipher, feed `block` and run it.
    void Run(const std::string& key, const std::uint8_t* block, TOperation operation,
             TRegister chaining, TIVector iVector) {
        if (iVector == ZeroIVector) des_.SetIVector(ZeroBlock());
        des_.SetKey(key);
        des_.SetupKey();
        std::memcpy(input_.data(), block, kBlock);
        const bool resume = chaining == ResumeRegister;
        if (operation == EncryptStep) {
            des_.Encrypt(resume);
        } else {
            des_.Decrypt(resume);
        }
    }

    const std::uint8_t* Output() const { return output_.data(); }

    // The work areas held plain text and the halves of a Triple-DES step.
    ~SingleDesSteps() {
        SecureWipe(input_.data(), input_.size());
        SecureWipe(output_.data(), output_.size());
    }
    SingleDesSteps(const SingleDesSteps&) = delete;
    SingleDesSteps& operator=(const SingleDesSteps&) = delete;

private:
    TDES des_;
    std::array<std::uint8_t, kBlock> input_{};
    std::array<std::uint8_t, kBlock> output_{};
};

const std::uint8_t* BytesOf(const std::string& s, std::size_t offset = 0) {
    return reinterpret_cast<const std::uint8_t*>(s.data()) + offset;
}

}  // namespace

TSECep2Security::TSECep2Security(std::int32_t errorBase) : FErrorBase(errorBase) {}

std::int32_t TSECep2Security::KeyVariant(std::int32_t index, std::string key,
                                         std::string& variant) {
    WipeOnExit wipeKey(key);  // this call's own copy of the key
    std::int32_t result = 0;
    variant.clear();
    if (index < 0 || index >= static_cast<std::int32_t>(kVariantCount)) {
        result = ErrorNumber(FErrorBase, BadVariantIndexError);
    }
    // A wrong key length takes precedence over a wrong index.
    if (key.size() != kKeyLength) result = ErrorNumber(FErrorBase, EncryptKeyLengthError);
    if (result != 0) return result;

    const std::uint16_t mask = VariantRow(static_cast<std::size_t>(index)).mask;
    const auto high = static_cast<char>(mask >> 8);
    const auto low = static_cast<char>(mask & 0xFF);
    // Room for the whole variant first: a string that grows leaves the
    // bytes it had in the buffer it gives up.
    variant.reserve(kKeyLength);
    for (std::size_t i = 0; i < kKeyLength; i += 2) {
        variant += static_cast<char>(key[i] ^ high);
        variant += static_cast<char>(key[i + 1] ^ low);
    }
    return 0;
}

//   message  | flag set                 | flag clear
//   L % 8==0 | M 80 00 00 00 00 00 00 00 | M
//   L % 8==5 | M 80 00 00                | M 80 00 00
std::int32_t TSECep2Security::Encrypt3DES(std::string message, std::string key,
                                          bool mandatoryPadding, std::string& cipherText) {
    WipeOnExit wipeKey(key);
    WipeOnExit wipeMessage(message);
    if (key.size() != kKeyLength) return ErrorNumber(FErrorBase, EncryptKeyLengthError);
    const std::size_t paddedLength = PaddedLength(message.size(), mandatoryPadding);
    if (paddedLength > kLongestPaddedMessage) return ErrorNumber(FErrorBase, MessageTooLongError);
    std::string k1 = key.substr(0, kBlock);
    std::string k2 = key.substr(kBlock, kBlock);
    WipeOnExit wipeK1(k1);
    WipeOnExit wipeK2(k2);
    SingleDesSteps des;

    std::string padded = message;
    WipeOnExit wipePadded(padded);
    if (paddedLength > message.size()) padded += '\x80';
    padded.resize(paddedLength, '\0');

    // Built aside so that the caller's string changes only on success.
    std::string result;
    result.reserve(padded.size());
    for (std::size_t offset = 0; offset < padded.size(); offset += kBlock) {
        // Ci = E_K1(D_K2(E_K1(Pi XOR Ci-1))): the first step chains through
        // the register that the last step of the previous block left.
        using S = SingleDesSteps;
        des.Run(k1, BytesOf(padded, offset), S::EncryptStep,
                offset > 0 ? S::ResumeRegister : S::RestartRegister, S::KeepIVector);
        des.Run(k2, des.Output(), S::DecryptStep, S::RestartRegister, S::ZeroIVector);
        des.Run(k1, des.Output(), S::EncryptStep, S::RestartRegister, S::ZeroIVector);
        result.append(reinterpret_cast<const char*>(des.Output()), kBlock);
    }
    cipherText = std::move(result);
    return 0;
}

std::int32_t TSECep2Security::Decrypt3DES(std::string cipherText, std::string key,
                                          bool mandatoryPadding, std::string& message) {
    bool paddingFound = true;
    return Decrypt3DES(std::move(cipherText), std::move(key), mandatoryPadding, message,
                       paddingFound);
}

std::int32_t TSECep2Security::Decrypt3DES(std::string cipherText, std::string key,
                                          bool mandatoryPadding, std::string& message,
                                          bool& paddingFound) {
    WipeOnExit wipeKey(key);
    message.clear();
    paddingFound = true;
    if (key.size() != kKeyLength) return ErrorNumber(FErrorBase, DecryptKeyLengthError);
    if (cipherText.empty()) return 0;
    if (cipherText.size() % kBlock != 0) return ErrorNumber(FErrorBase, CipherTextLengthError);
    std::string k1 = key.substr(0, kBlock);
    std::string k2 = key.substr(kBlock, kBlock);
    WipeOnExit wipeK1(k1);
    WipeOnExit wipeK2(k2);
    SingleDesSteps des;

    // Blocks and bytes are taken last first so that the padding is met before
    // the message; kept bytes are collected back to front and turned at the end.
    bool copying = !mandatoryPadding;
    std::string reversed;
    WipeOnExit wipeReversed(reversed);
    reversed.reserve(cipherText.size());
    for (std::size_t offset = cipherText.size(); offset > 0;) {
        offset -= kBlock;
        // Each step plain single DES: the register restarts from zeros.
        using S = SingleDesSteps;
        des.Run(k1, BytesOf(cipherText, offset), S::DecryptStep, S::RestartRegister,
                S::KeepIVector);
        des.Run(k2, des.Output(), S::EncryptStep, S::RestartRegister, S::ZeroIVector);
        des.Run(k1, des.Output(), S::DecryptStep, S::RestartRegister, S::ZeroIVector);
        for (std::size_t pos = kBlock; pos-- > 0;) {
            auto plain = des.Output()[pos];
            if (offset > 0) plain ^= BytesOf(cipherText, offset - kBlock)[pos];
            if (copying) {
                reversed += static_cast<char>(plain);
            } else if (plain == 0x80) {
                copying = true;
            }
        }
    }
    message.assign(reversed.rbegin(), reversed.rend());
    paddingFound = copying;
    return 0;
}

std::string TSECep2Security::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case BadVariantIndexError:
            return "variant index outside 0..4";
        case EncryptKeyLengthError:
        case DecryptKeyLengthError:
            return "key is not 16 bytes";
        case MessageTooLongError:
            return "padded message longer than " + std::to_string(kLongestPaddedMessage) + " bytes";
        case CipherTextLengthError:
            return "cipher text length is not a multiple of 8";
        default:
            return "";
    }
}

}  // namespace keymint
