// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvKeys.h"

#include <algorithm>
#include <cctype>

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/DesBlock.h"
#include "payment/Digest.h"

namespace keymint {

namespace {

// Derives the Triple-DES keys of an EMV card in two stages. DeriveCardKey turns the issuer master
// key and the card's numbers into the card master key, and DeriveSessionKey turns that key and the
// transaction's inputs into a session key, through CommonSessionKey or TreeSessionKey. Both stages
// build a 16-byte key from two 8-byte blocks enciphered apart and joined. Lengths are checked
// before the key is used, and results reach the caller's string at the end. Named strings holding
// secrets get a WipeOnExit guard, so early returns wipe them too.
constexpr unsigned kMaxTreeHeight = 32;
// The ATC's width in bits: the least a tree must cover, and the shift from which no ATC bit is
// left.
constexpr unsigned kAtcBits = 16;

// Digits (any count, even) as packed BCD.
std::string PackDigits(const std::string& digits) {
    // Two digits go into a byte, so "1234" gives 12 34. An odd last digit would be dropped, which
    // is why OptionBDigits pads first.
    std::string bytes(digits.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    return bytes;
}

void XorInto(std::string& target, const std::string& with) {
    for (std::size_t i = 0; i < target.size() && i < with.size(); ++i) target[i] ^= with[i];
}

// The block comes by value and is enciphered in place, so the caller's string keeps its plain
// bytes. It must hold one full 8-byte block.
std::string Encipher(TripleDesBlock& cipher, std::string block) {
    cipher.Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    return block;
}

void SetOddParity(std::string& key) {
    for (char& c : key) {
        auto byte = static_cast<unsigned char>(c);
        int ones = 0;
        for (unsigned bit = 1; bit < 0x100; bit <<= 1) ones += (byte & bit) ? 1 : 0;
        // An even count of ones flips the lowest bit: 0x03 has two and becomes 0x02. DES does not
        // use that bit, so the key enciphers as before.
        if (ones % 2 == 0) c = static_cast<char>(byte ^ 1U);
    }
}

// Option A over the 16 digits of y.
std::string OptionA(const std::string& imk, const std::string& yDigits) {
    TripleDesBlock cipher(imk);
    std::string y = PackDigits(yDigits);
    WipeOnExit wipeY(y);
    // Copied before anything is enciphered, then inverted bit by bit: 0x12 becomes 0xED. It makes
    // the key's second half.
    std::string inverse = y;
    WipeOnExit wipeInverse(inverse);
    for (char& c : inverse) c = static_cast<char>(~static_cast<unsigned char>(c));
    std::string key = Encipher(cipher, y) + Encipher(cipher, inverse);
    SetOddParity(key);
    return key;
}

// Option B's 16 digits from the SHA-1 of PAN || PSN.
std::string OptionBDigits(const std::string& digits) {
    // A 17-digit PAN with its sequence number has 19 digits; the leading zero makes 20, which pack
    // into 10 bytes.
    std::string hash = Sha1(PackDigits(digits.size() % 2 ? "0" + digits : digits));
    WipeOnExit wipeHash(hash);
    std::string nibbles;
    WipeOnExit wipeNibbles(nibbles);
    for (const char c : hash) {
        // These are values 0 to 15, not characters; SHA-1's 20 bytes give 40 of them.
        nibbles += static_cast<char>((static_cast<unsigned char>(c) >> 4) & 0x0F);
        nibbles += static_cast<char>(static_cast<unsigned char>(c) & 0x0F);
    }
    std::string y;
    // The first pass takes the decimal nibbles in order, and the second fills what is still
    // missing from the others, with 12 giving '2'. As each nibble suits one pass or the other, 40
    // are always enough for 16 digits.
    for (const char n : nibbles)
        if (n < 10 && y.size() < 16) y += static_cast<char>('0' + n);
    for (const char n : nibbles)
        if (n >= 10 && y.size() < 16) y += static_cast<char>('0' + n - 10);
    return y;
}

// f(X, Y, j) of the tree.
std::string TreeStep(const std::string& x, const std::string& y, unsigned j) {
    TripleDesBlock cipher(x);
    const std::size_t half = CipherBlockSize(KeyType::Tdes);
    std::string left = y.substr(0, half);
    std::string right = y.substr(half, half);
    WipeOnExit wipeLeft(left);
    WipeOnExit wipeRight(right);
    left[half - 1] = static_cast<char>(left[half - 1] ^ j);
    // The 0xF0 keeps the two halves' input blocks apart even when both halves of y are equal. With
    // j = 3, a last byte of 0x00 becomes 0x03 on the left and 0xF3 on the right.
    right[half - 1] = static_cast<char>(right[half - 1] ^ j ^ 0xF0U);
    return Encipher(cipher, left) + Encipher(cipher, right);
}

EmvKeyFault TreeSessionKey(const std::string& cardKey, unsigned atc, const EmvTree& tree,
                           std::string& sessionKey) {
    if (tree.branch != 2 && tree.branch != 4) return EmvKeyFault::TreeBranch;
    // Each level uses up this many ATC bits. The branch check has to come first, because only 2
    // and 4 are handled here.
    const unsigned bits = tree.branch == 4 ? 2 : 1;
    // Branch 4 with height 8 covers 16 bits and passes; height 7 covers 14, and different ATCs
    // would share a path.
    if (tree.height * bits < kAtcBits || tree.height > kMaxTreeHeight)
        return EmvKeyFault::TreeHeight;
    if (tree.iv.size() != kEmvKeyBytes) return EmvKeyFault::TreeIv;
    std::string older = tree.iv;  // IK(i-2)
    std::string newer = cardKey;  // IK(i-1)
    WipeOnExit wipeOlder(older);
    WipeOnExit wipeNewer(newer);
    std::string grandparent;  // IK(H-2) once the loop is through
    WipeOnExit wipeGrandparent(grandparent);
    for (unsigned i = 1; i <= tree.height; ++i) {
        const unsigned shift = bits * (tree.height - i);
        // Digits are taken from the top of the ATC down: for 0x001B with branch 4 and height 8
        // they are 0, 0, 0, 0, 0, 1, 2, 3. Taller trees start with zeros, and the test also avoids
        // shifting by the width of the type or more. Subtracting 1 gives a bit mask since the
        // branch is a power of two.
        const unsigned j = shift >= kAtcBits ? 0 : (atc >> shift) & (tree.branch - 1);
        std::string next = TreeStep(newer, older, j);
        // After the two swaps older holds IK(i-1), newer holds IK(i), and next holds the outgoing
        // IK(i-2), which is wiped.
        older.swap(newer);
        newer.swap(next);
        SecureWipe(next);
        if (i == tree.height - 1) grandparent = older;  // IK(H-2) as IK(H-1) is made
    }
    XorInto(newer, grandparent);  // the height is at least 8
    sessionKey = newer;
    return EmvKeyFault::None;
}

}  // namespace

const char* EmvKeyFaultText(EmvKeyFault fault) {
    switch (fault) {
        case EmvKeyFault::None:
            return "";
        case EmvKeyFault::KeyLength:
            return "a master key has 16 bytes";
        case EmvKeyFault::PanDigits:
            return "a PAN has 12 to 19 digits";
        case EmvKeyFault::PsnDigits:
            return "a PAN sequence number has 2 digits";
        case EmvKeyFault::AtcLength:
            return "an ATC has 2 bytes";
        case EmvKeyFault::UnLength:
            return "an unpredictable number has 4 bytes";
        case EmvKeyFault::TreeBranch:
            return "the tree's branch factor is 2 or 4";
        case EmvKeyFault::TreeHeight:
            return "the tree's height must reach every ATC (at least 16 with branch 2, 8 with "
                   "branch 4) and be at most 32";
        case EmvKeyFault::TreeIv:
            return "the tree's IV has 16 bytes";
    }
    return "";
}

EmvKeyFault CheckPanPsn(const std::string& pan, const std::string& psn) {
    // The PAN is judged first, so when both numbers are bad the PAN's fault is the one reported.
    if (pan.size() < kPanMinDigits || pan.size() > kPanMaxDigits || !AllDigits(pan))
        return EmvKeyFault::PanDigits;
    if (psn.size() != kPsnDigits || !AllDigits(psn)) return EmvKeyFault::PsnDigits;
    return EmvKeyFault::None;
}

const char* UdkOptionName(UdkOption option) { return option == UdkOption::B ? "b" : "a"; }

bool UdkOptionFromName(const std::string& name, UdkOption& option) {
    if (name == "a" || name == "A") {
        option = UdkOption::A;
    } else if (name == "b" || name == "B") {
        option = UdkOption::B;
    } else {
        return false;
    }
    return true;
}

bool OptionBDiffers(const std::string& pan) { return pan.size() > 16; }

EmvKeyFault DeriveCardKey(UdkOption option, std::string imk, const std::string& pan,
                          const std::string& psn, std::string& cardKey) {
    WipeOnExit wipeImk(imk);
    if (imk.size() != kEmvKeyBytes) return EmvKeyFault::KeyLength;
    if (const EmvKeyFault fault = CheckPanPsn(pan, psn); fault != EmvKeyFault::None) return fault;
    const std::string digits = pan + psn;
    std::string y;
    if (option == UdkOption::B && OptionBDiffers(pan)) {
        y = OptionBDigits(digits);
    } else {
        // A 12-digit PAN with its sequence number has 14 digits and gets two zeros in front; a
        // 19-digit one has 21 and loses its leftmost five.
        y = std::string(16 - std::min<std::size_t>(16, digits.size()), '0') +
            digits.substr(digits.size() > 16 ? digits.size() - 16 : 0);
    }
    WipeOnExit wipeY(y);
    std::string key = OptionA(imk, y);
    // The swap moves the caller's former key into the local string, where the next line wipes it.
    cardKey.swap(key);
    SecureWipe(key);
    return EmvKeyFault::None;
}

const char* SessionMethodName(SessionMethod method) {
    switch (method) {
        case SessionMethod::None:
            return "none";
        case SessionMethod::Common:
            return "common";
        case SessionMethod::Mastercard:
            return "mastercard";
        case SessionMethod::Emv2000:
            return "emv2000";
    }
    return "none";
}

bool SessionMethodFromName(const std::string& name, SessionMethod& method) {
    // Comparing with SessionMethodName keeps the spellings in one place. The match is exact, so
    // "Common" is refused.
    for (const SessionMethod m : {SessionMethod::None, SessionMethod::Common,
                                  SessionMethod::Mastercard, SessionMethod::Emv2000}) {
        if (name == SessionMethodName(m)) {
            method = m;
            return true;
        }
    }
    return false;
}

unsigned DefaultTreeHeight(unsigned branch) { return branch == 2 ? 16 : 8; }

std::string SessionDiversifier(SessionMethod method, const SessionInput& input) {
    // Each method must come to 8 bytes: 2 + 6 here, and 2 + 2 + 4 for Mastercard.
    if (method == SessionMethod::Common) return input.atc + std::string(6, '\0');
    if (method == SessionMethod::Mastercard) return input.atc + std::string(2, '\0') + input.un;
    return "";
}

EmvKeyFault CommonSessionKey(std::string cardKey, const std::string& r, std::string& sessionKey) {
    WipeOnExit wipeKey(cardKey);
    if (cardKey.size() != kEmvKeyBytes) return EmvKeyFault::KeyLength;
    TripleDesBlock cipher(cardKey);
    std::string left = r;
    std::string right = r;
    // Index 2 falls on a zero byte of either diversifier, so no ATC or UN byte is lost. The
    // different values keep the two key halves from coming out equal.
    left[2] = static_cast<char>(0xF0);
    right[2] = 0x0F;
    std::string key = Encipher(cipher, left) + Encipher(cipher, right);
    sessionKey.swap(key);
    SecureWipe(key);
    return EmvKeyFault::None;
}

EmvKeyFault DeriveSessionKey(SessionMethod method, std::string cardKey, const SessionInput& input,
                             std::string& sessionKey) {
    WipeOnExit wipeKey(cardKey);
    if (cardKey.size() != kEmvKeyBytes) return EmvKeyFault::KeyLength;
    // The ATC's length is required even for None, which doesn't use it.
    if (input.atc.size() != kAtcBytes) return EmvKeyFault::AtcLength;
    switch (method) {
        case SessionMethod::None:
            sessionKey = cardKey;
            return EmvKeyFault::None;
        case SessionMethod::Mastercard:
            // Only this method needs the UN. It then shares the next case, where method still says
            // Mastercard and so brings the UN into R.
            if (input.un.size() != kUnBytes) return EmvKeyFault::UnLength;
            [[fallthrough]];
        case SessionMethod::Common:
            return CommonSessionKey(cardKey, SessionDiversifier(method, input), sessionKey);
        case SessionMethod::Emv2000: {
            // The ATC is big-endian: bytes 01 02 give 258.
            const unsigned atc = (static_cast<unsigned char>(input.atc[0]) << 8U) |
                                 static_cast<unsigned char>(input.atc[1]);
            return TreeSessionKey(cardKey, atc, input.tree, sessionKey);
        }
    }
    return EmvKeyFault::None;
}

std::string EmvKeyCheckValue(const std::string& key, KcvMethod method) {
    std::string checkValue;
    KeyCheckValue(KeyType::Tdes, method, key, kDefaultKcvLength, checkValue);
    return checkValue;
}

}  // namespace keymint
