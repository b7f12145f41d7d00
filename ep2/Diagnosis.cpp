// SPDX-License-Identifier: Apache-2.0
#include "ep2/Diagnosis.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "ep2/SECep2Security.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

// The operations test the key against this length before KeyFor and the Triple-DES calls, so those
// calls can't fail on the key.
constexpr std::size_t kDiagnosisKeyLength = 16;
constexpr std::size_t kDiagnosisBlock = 8;

enum ErrorCode : std::int32_t {
    kKeyLengthError = 1,
    kCipherTextLength = 2,
    kMacLength = 3,
    kMessageTooLong = 4,
};

// The order of these two lists is the order of the MAC trials within a key use, and so the order
// of the reported matches.
constexpr std::array<TMacAlgorithm, 2> kMacAlgorithms = {CbcMacAlgorithm, RetailMacAlgorithm};
constexpr std::array<TMacPadding, 3> kMacPaddings = {ZeroPadding, BitPadding, LengthPadding};

// Fixed wording for the six rows of kKeyUses, shared by the three reports; a change to that table
// needs a change here.
const char kTriedKeyUses[] = "the plain key and the five variants";

// The plain key, or the variant that the window would derive for the use.
std::string KeyFor(TKeyUse use, const std::string& key) {
    // The plain key has no variant index (VariantIndexOf gives -1), so it must return before
    // KeyVariant, which would refuse it.
    if (use == PlainKeyUse) return key;
    std::string variant;
    // The result is dropped: callers have checked for 16 bytes and take the use from kKeyUses, so
    // the index lies in 0..4.
    TSECep2Security(0).KeyVariant(VariantIndexOf(use), key, variant);
    return variant;
}

// Counts equal blocks from the front, up to the first difference or the end of the shorter text.
// In CBC mode a block depends on all blocks before it, so leading agreement points to the right
// key and an equal start of the message. Texts of 24 and 16 bytes that share their first 16 give
// 2.
std::size_t AgreeingBlocks(const std::string& ours, const std::string& theirs) {
    std::size_t blocks = 0;
    while ((blocks + 1) * kDiagnosisBlock <= std::min(ours.size(), theirs.size()) &&
           ours.compare(blocks * kDiagnosisBlock, kDiagnosisBlock, theirs, blocks * kDiagnosisBlock,
                        kDiagnosisBlock) == 0) {
        ++blocks;
    }
    return blocks;
}

// The length of a trailing 80 00 .. 00, or 0 when the text does not end so.
std::size_t PaddingLength(const std::string& plainText) {
    // For 41 80 00 00 the last non-zero byte is at index 1, so the length is 4 - 1 = 3. An empty
    // or all-zero text has no such byte and gives 0.
    const auto last = plainText.find_last_not_of('\0');
    if (last == std::string::npos || plainText[last] != '\x80') return 0;
    return plainText.size() - last;
}

const char* OnOff(bool padding) { return padding ? "padding on" : "padding off"; }

std::string MacWords(const TMacTrial& t) {
    // Algorithm and padding are printed as the numbers of their enumerators, so the words rest on
    // those values being the method numbers.
    return KeyUseName(t.use) + ", algorithm " + std::to_string(t.algorithm) + ", padding method " +
           std::to_string(t.padding) +
           (t.withZeroBlock ? " with a zero block after the length block" : "");
}

}  // namespace

TDiagnosis::TDiagnosis(std::int32_t errorBase) : FErrorBase(errorBase) {}

std::int32_t TDiagnosis::Cipher(std::string key, std::string message, std::string cipherText,
                                std::vector<TCipherTrial>& trials) const {
    // The guard wipes this call's own copy of the key and stands before the first test, so that
    // the error returns wipe it too.
    WipeOnExit wipeKey(key);
    if (key.size() != kDiagnosisKeyLength) return ErrorNumber(FErrorBase, kKeyLengthError);
    if (cipherText.empty() || cipherText.size() % kDiagnosisBlock != 0)
        return ErrorNumber(FErrorBase, kCipherTextLength);
    // At exactly 248 bytes the sweep still runs: padding on would need 256 bytes and is refused,
    // while padding off encrypts the message as it is.
    if (message.size() > kLongestPaddedMessage) return ErrorNumber(FErrorBase, kMessageTooLong);

    // Collected aside, so that an error return leaves the caller's trials as they were.
    std::vector<TCipherTrial> found;
    TSECep2Security security(0);
    for (const TKeyUseRow& row : kKeyUses) {
        const TKeyUse use = row.use;
        std::string useKey = KeyFor(use, key);
        WipeOnExit wipeUseKey(useKey);
        // Both settings give the same cipher text when the message ends in a partial block: 5
        // bytes are padded to 8 either way. A match then shows up twice, once for each setting.
        for (const bool padding : {true, false}) {
            std::string ours;
            const bool made = security.Encrypt3DES(message, useKey, padding, ours) == 0;
            // A match needs equal lengths as well. For a 16-byte message the peer encrypted
            // without padding, our padded text has 24 bytes: two blocks agree, yet the trial is no
            // match.
            found.push_back({use, padding, made, made && ours == cipherText,
                             made ? AgreeingBlocks(ours, cipherText) : 0});
        }
    }
    trials = std::move(found);
    return 0;
}

std::int32_t TDiagnosis::Decryption(std::string key, std::string cipherText,
                                    std::vector<TDecryptTrial>& trials) const {
    WipeOnExit wipeKey(key);
    if (key.size() != kDiagnosisKeyLength) return ErrorNumber(FErrorBase, kKeyLengthError);
    if (cipherText.empty() || cipherText.size() % kDiagnosisBlock != 0)
        return ErrorNumber(FErrorBase, kCipherTextLength);

    std::vector<TDecryptTrial> found;
    TSECep2Security security(0);
    for (const TKeyUseRow& row : kKeyUses) {
        const TKeyUse use = row.use;
        std::string useKey = KeyFor(use, key);
        WipeOnExit wipeUseKey(useKey);
        std::string plainText;
        // Decrypts with padding off to keep the whole plain text, since removal would cut at the
        // last 0x80 whatever follows it. The key and the length were checked above, so the result
        // needs no test.
        security.Decrypt3DES(cipherText, useKey, false, plainText);
        // Measured before the plain text is moved into the trial on the next line.
        const std::size_t padding = PaddingLength(plainText);
        found.push_back({use, std::move(plainText), padding > 0, padding});
    }
    // 0: padding within the last block, 1: longer padding, 2: none.
    const auto group = [](const TDecryptTrial& t) {
        // Padding of 1 to 8 bytes is group 0, 9 or more is group 1. A sender that pads as
        // Encrypt3DES does never adds more than 8, so a longer run means the message itself ended
        // in such bytes or the key is wrong.
        return !t.wellFormed ? 2 : t.paddingLength <= kDiagnosisBlock ? 0 : 1;
    };
    // Padding lengths 1, 11, none and 3 come out as 3, 1, 11, none. The sort must be stable,
    // because ties keep the order of kKeyUses.
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        if (group(a) != group(b)) return group(a) < group(b);
        return a.paddingLength > b.paddingLength;
    });
    trials = std::move(found);
    return 0;
}

std::int32_t TDiagnosis::Mac(std::string key, std::string message, std::string mac,
                             std::vector<TMacTrial>& trials) const {
    WipeOnExit wipeKey(key);
    if (key.size() != kDiagnosisKeyLength) return ErrorNumber(FErrorBase, kKeyLengthError);
    // The peer's length is also the length asked of Compute below, so a 4-byte MAC is compared
    // with 4 computed bytes.
    if (mac.size() < TMac::kMinLength || mac.size() > TMac::kMaxLength)
        return ErrorNumber(FErrorBase, kMacLength);

    std::vector<TMacTrial> found;
    const TMac macs(0);
    for (const TKeyUseRow& row : kKeyUses) {
        const TKeyUse use = row.use;
        std::string useKey = KeyFor(use, key);
        WipeOnExit wipeUseKey(useKey);
        for (const auto algorithm : kMacAlgorithms) {
            for (const auto padding : kMacPaddings) {
                std::string ours;
                macs.Compute(algorithm, padding, useKey, message, mac.size(), ours);
                found.push_back({use, algorithm, padding, ours == mac});
                // Goes on to the second reading only for method 3, an empty message and a first
                // reading that did not match.
                if (padding != LengthPadding || !message.empty() || ours == mac) continue;
                // The other reading of method 3 for an empty message: its
                // length block (eight zero bytes) and one zero block, which
                // method 1 leaves as they are.
                macs.Compute(algorithm, ZeroPadding, useKey, std::string(16, '\0'), mac.size(),
                             ours);
                // Amends the trial just added instead of adding one, so the sweep stays at 6 x 2 x
                // 3 = 36 trials. Both flags get the same value.
                found.back().matches = found.back().withZeroBlock = ours == mac;
            }
        }
    }
    trials = std::move(found);
    return 0;
}

std::string TDiagnosis::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kKeyLengthError:
            return "key is not 16 bytes";
        case kCipherTextLength:
            return "cipher text is empty or not a whole number of 8-byte blocks";
        case kMacLength:
            return "MAC is not 4 to 8 bytes";
        case kMessageTooLong:
            return "message longer than " + std::to_string(kLongestPaddedMessage) + " bytes";
        default:
            return "";
    }
}

TDiagnosisRequest::~TDiagnosisRequest() {
    SecureWipe(key);
    SecureWipe(message);
}

namespace {

// The note for a finding under another use than the chosen one; "" when the
// chosen use is among the findings, or none was chosen or found.
template <class Trial, class Found>
std::string OtherUseNote(const std::vector<Trial>& trials, int chosenUse, Found found) {
    // Keeps the earliest finding in trial order; for decryptions, which arrive sorted, that is the
    // best ranked one.
    const Trial* first = nullptr;
    for (const Trial& t : trials) {
        if (!found(t)) continue;
        // The chosen use settles the matter even when another use was found before it.
        if (static_cast<int>(t.use) == chosenUse) return "";
        if (first == nullptr) first = &t;
    }
    // The range is tested before the cast below, as chosenUse is a plain int and -1 stands for
    // none.
    if (first == nullptr || chosenUse < 0 || chosenUse >= static_cast<int>(kKeyUseCount)) return "";
    return "matches " + KeyUseName(first->use) + "; 'Use key' holds " +
           KeyUseName(static_cast<TKeyUse>(chosenUse));
}

// The type of the trials picks the Report overload. The predicate must accept the same trials that
// Report lists as findings, or found and the lines would disagree. The note is added last because
// the assignment replaces all lines.
template <class Trial, class Found>
void Conclude(const std::vector<Trial>& trials, int chosenUse, Found found,
              TDiagnosisOutcome& outcome) {
    outcome.lines = Report(trials);
    outcome.found = std::any_of(trials.begin(), trials.end(), found);
    const std::string note = OtherUseNote(trials, chosenUse, found);
    if (!note.empty()) outcome.lines.push_back(note);
}

}  // namespace

std::int32_t TDiagnosis::Diagnose(const TDiagnosisRequest& request,
                                  TDiagnosisOutcome& outcome) const {
    // A MAC takes precedence over messageGiven: without a message, the MAC is tried over whatever
    // request.message holds, empty by default. On an error the outcome stays untouched.
    if (request.peerIsMac) {
        std::vector<TMacTrial> trials;
        const std::int32_t error = Mac(request.key, request.message, request.peer, trials);
        if (error == 0)
            Conclude(
                trials, request.chosenUse, [](const TMacTrial& t) { return t.matches; }, outcome);
        return error;
    }
    // The flag decides, not the text, since an empty message is a valid one to encrypt: with
    // padding on it gives one block.
    if (request.messageGiven) {
        std::vector<TCipherTrial> trials;
        const std::int32_t error = Cipher(request.key, request.message, request.peer, trials);
        if (error == 0)
            Conclude(
                trials, request.chosenUse, [](const TCipherTrial& t) { return t.matches; },
                outcome);
        return error;
    }
    std::vector<TDecryptTrial> trials;
    const std::int32_t error = Decryption(request.key, request.peer, trials);
    if (error == 0) {
        Conclude(
            trials, request.chosenUse, [](const TDecryptTrial& t) { return t.wellFormed; },
            outcome);
    }
    // Wiped only now because Report reads the size of each plain text. After an error the list is
    // empty.
    for (TDecryptTrial& trial : trials) SecureWipe(trial.plainText);
    return error;
}

std::vector<std::string> Report(const std::vector<TCipherTrial>& trials) {
    std::vector<std::string> lines;
    const TCipherTrial* closest = nullptr;
    bool allMade = true;
    for (const auto& t : trials) {
        if (t.matches) lines.push_back("matches: " + KeyUseName(t.use) + ", " + OnOff(t.padding));
        if (!t.made) allMade = false;
        // The strict comparison keeps the earlier trial on a tie, so padding on wins over padding
        // off for the same key use.
        if (t.agreeingBlocks > 0 &&
            (closest == nullptr || t.agreeingBlocks > closest->agreeingBlocks))
            closest = &t;
    }
    // Any match ends the report here; the closest trial is told only when nothing matched.
    if (!lines.empty()) return lines;
    // From Cipher, a trial that was not made means a message of exactly 248 bytes, as longer ones
    // never reach the sweep.
    lines.push_back(std::string("no match: tried ") + kTriedKeyUses + ", padding on and off" +
                    (allMade ? ""
                             : " (padding on cannot encrypt a message of " +
                                   std::to_string(kLongestPaddedMessage) + " bytes)"));
    if (closest != nullptr) {
        const std::size_t blocks = closest->agreeingBlocks;
        // Two agreeing blocks ask about byte 16: the messages may part somewhere in the block
        // after it.
        lines.push_back("closest: " + KeyUseName(closest->use) + ", " + OnOff(closest->padding) +
                        (blocks == 1 ? ", the first block agrees"
                                     : ", the first " + std::to_string(blocks) + " blocks agree") +
                        " (do the messages differ after byte " +
                        std::to_string(blocks * kDiagnosisBlock) + "?)");
    }
    return lines;
}

std::vector<std::string> Report(const std::vector<TDecryptTrial>& trials) {
    std::vector<std::string> lines;
    for (const auto& t : trials) {
        if (!t.wellFormed) continue;
        // The padding is taken off the count: a 16-byte plain text ending in 80 00 00 holds a
        // message of 13 bytes.
        lines.push_back("well-formed padding: " + KeyUseName(t.use) + ", message of " +
                        std::to_string(t.plainText.size() - t.paddingLength) + " bytes");
    }
    if (lines.empty()) {
        lines.push_back(std::string("no well-formed padding: tried ") + kTriedKeyUses +
                        " (was the padding off at the sender?)");
    }
    return lines;
}

std::vector<std::string> Report(const std::vector<TMacTrial>& trials) {
    std::vector<std::string> lines;
    // No closest trial is offered here, because a MAC trial records only whether it matched.
    for (const auto& t : trials) {
        if (t.matches) lines.push_back("matches: " + MacWords(t));
    }
    if (lines.empty()) {
        lines.push_back(std::string("no match: tried ") + kTriedKeyUses +
                        ", algorithms 1 and 3, padding methods 1, 2 and 3");
    }
    return lines;
}

}  // namespace keymint
