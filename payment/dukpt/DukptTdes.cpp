// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/DukptTdes.h"

#include <array>
#include <cstring>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"

namespace keymint {
namespace {

// Derives Triple-DES DUKPT keys: an initial key from the BDK, a transaction key from the initial
// key, and working keys from the transaction key. The transaction key is reached by running
// NextKey once per set counter bit, each time on the key before it and on a KSN holding only the
// bits taken so far. Keys are 16-byte strings handled as two 8-byte halves, and BlockOf and Append
// convert between the two forms. The first two calls check scheme and lengths, while the last
// relies on its caller for a 16-byte key.
constexpr std::size_t kTdesDukptBlock = 8;
constexpr std::size_t kTdesKeyLength = 16;
constexpr std::uint32_t kTdesCounterTop = 0x100000;

using TdesDukptBlock = std::array<std::uint8_t, kTdesDukptBlock>;

// The mask of the second half of the initial key and of the key
// generation's left half.
std::string Masked(std::string key) {
    // Works on its by-value copy, so the caller's key stays unmasked. The key must have at least
    // 12 bytes; a byte 01 becomes C1, and masking twice restores the key.
    for (const std::size_t i : {0, 1, 2, 3, 8, 9, 10, 11}) key[i] ^= '\xC0';
    return key;
}

TdesDukptBlock BlockOf(const std::string& bytes, std::size_t offset) {
    TdesDukptBlock block{};
    // No bounds check: offset + 8 must lie within bytes.
    std::memcpy(block.data(), bytes.data() + offset, kTdesDukptBlock);
    return block;
}

void Append(std::string& bytes, TdesDukptBlock& block) {
    bytes.append(reinterpret_cast<const char*>(block.data()), kTdesDukptBlock);
    // The block holds half a key and is zeroed once copied, so callers cannot use it after this.
    SecureWipe(block.data(), block.size());
}

// E_KL(R ^ KR) ^ KR.
TdesDukptBlock HalfStep(const std::string& key, const TdesDukptBlock& r) {
    TdesDukptBlock out = r;
    for (std::size_t i = 0; i < kTdesDukptBlock; ++i)
        out[i] ^= static_cast<std::uint8_t>(key[kTdesDukptBlock + i]);
    // Offset 0 picks the left half as the DES key; the right half serves only for the XOR before
    // and after.
    DesBlock(key, 0).Encipher(out.data());
    for (std::size_t i = 0; i < kTdesDukptBlock; ++i)
        out[i] ^= static_cast<std::uint8_t>(key[kTdesDukptBlock + i]);
    return out;
}

// The non-reversible key generation: NRKG(K, R) = F(K ^ M, R) || F(K, R).
std::string NextKey(const std::string& key, const TdesDukptBlock& r) {
    std::string masked = Masked(key);
    WipeOnExit wipeMasked(masked);
    TdesDukptBlock left = HalfStep(masked, r);
    TdesDukptBlock right = HalfStep(key, r);
    std::string result;
    // Room for both halves up front keeps the second append from moving key bytes to a new buffer
    // and leaving a copy of them behind.
    result.reserve(kTdesKeyLength);
    Append(result, left);
    Append(result, right);
    return result;
}

// Bits of the variants, byte 7 - n of each half set to FF.
std::size_t VariantByte(TdesDukptVariant variant) {
    switch (variant) {
        case TdesDukptVariant::Pin:
            return 7;
        case TdesDukptVariant::MacRequest:
            return 6;
        case TdesDukptVariant::MacResponse:
            return 4;
        case TdesDukptVariant::DataRequest:
            return 5;
        case TdesDukptVariant::DataResponse:
            return 3;
    }
    return 7;
}

}  // namespace

DukptError TdesDukptInitialKey(const std::string& bdk, const Ksn& ksn, std::string& initialKey) {
    if (ksn.Scheme() != DukptScheme::Tdes) return DukptError::KsnSchemeLength;
    if (bdk.size() != kTdesKeyLength) return DukptError::BdkLength;
    std::string masked = Masked(bdk);
    WipeOnExit wipeMasked(masked);
    // The ID is the whole KSN with its counter cleared, and the block takes its first 8 bytes. The
    // two left out hold only counter bits, which are zero.
    TdesDukptBlock left = BlockOf(ksn.InitialKeyId(), 0);
    TdesDukptBlock right = left;
    TripleDesBlock(bdk).Encipher(left.data());
    TripleDesBlock(masked).Encipher(right.data());
    std::string result;
    result.reserve(kTdesKeyLength);
    Append(result, left);
    Append(result, right);
    SecureWipe(initialKey);
    initialKey = std::move(result);
    return DukptError::None;
}

DukptError TdesDukptTransactionKey(const std::string& initialKey, const Ksn& ksn,
                                   std::string& transactionKey) {
    if (ksn.Scheme() != DukptScheme::Tdes) return DukptError::KsnSchemeLength;
    if (initialKey.size() != kTdesKeyLength) return DukptError::InitialKeyLength;
    // Rejects counter 0, for which the loop would return the initial key unchanged, and limits the
    // loop to 10 key generations.
    if (const DukptError problem = ksn.CheckCounter(); problem != DukptError::None) return problem;
    const std::uint32_t counter = ksn.Counter();
    std::string key = initialKey;
    std::uint32_t reached = 0;
    for (std::uint32_t bit = kTdesCounterTop; bit != 0; bit >>= 1) {
        if ((counter & bit) == 0) continue;
        // Counter 000005 takes two steps: the KSN with counter 4 first, then with counter 5. Going
        // up from the lowest bit would give another key.
        reached |= bit;
        const Ksn step = ksn.WithCounter(reached);
        std::string next = NextKey(key, BlockOf(step.Bytes(), Ksn::kTdesLength - kTdesDukptBlock));
        // The key of the step before is no longer needed once next exists, so it is wiped before
        // being replaced.
        SecureWipe(key);
        key = std::move(next);
    }
    SecureWipe(transactionKey);
    transactionKey = std::move(key);
    return DukptError::None;
}

std::string TdesDukptWorkingKey(const std::string& transactionKey, TdesDukptVariant variant) {
    std::string key = transactionKey;
    // The offset is within one half and is used in both, so the PIN variant flips bytes 7 and 15
    // of the key.
    const std::size_t at = VariantByte(variant);
    key[at] ^= '\xFF';
    key[kTdesDukptBlock + at] ^= '\xFF';
    // PIN and MAC keys are finished after the XOR; only the two data variants go on.
    if (variant != TdesDukptVariant::DataRequest && variant != TdesDukptVariant::DataResponse)
        return key;
    // The data keys' extra step: each half enciphered under the variant key.
    TripleDesBlock cipher(key);
    // Both halves are copied out before key is wiped and rebuilt. Each is enciphered on its own,
    // with no chaining between them.
    TdesDukptBlock left = BlockOf(key, 0);
    TdesDukptBlock right = BlockOf(key, kTdesDukptBlock);
    cipher.Encipher(left.data());
    cipher.Encipher(right.data());
    // The appends below rely on this leaving key empty; if the old bytes stayed in place, the
    // result would be 32 bytes long.
    SecureWipe(key);
    Append(key, left);
    Append(key, right);
    return key;
}

}  // namespace keymint
