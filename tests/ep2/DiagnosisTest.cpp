// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "codecs/UTHHexUtilities.h"
#include "ep2/Diagnosis.h"
#include "ep2/SECep2Security.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

// HexToBytes skips the blank, which leaves 16 bytes: the two 8-byte halves of a double-length key.
// The cases below count on this length, since a key of 8, 15 or 17 bytes is refused.
const std::string kKey = HexToBytes("0123456789ABCDEF FEDCBA9876543210");

// Gives the key that a use number stands for. Use 0 is the key itself, and uses 1 to 5 are the
// variants that KeyVariant numbers 0 to 4, hence the minus one: use 2, reported as Variant MAC
// Send, is KeyVariant's number 1.
std::string UseKey(std::size_t use) {
    if (use == 0) return kKey;
    std::string variant;
    TSECep2Security(0).KeyVariant(static_cast<std::int32_t>(use) - 1, kKey, variant);
    return variant;
}

// Makes the peer's cipher text independently of TDiagnosis. The check is an EXPECT because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns a string.
std::string Encrypted(std::size_t use, bool padding, const std::string& message) {
    std::string cipherText;
    EXPECT_EQ(TSECep2Security(0).Encrypt3DES(message, UseKey(use), padding, cipherText), 0);
    return cipherText;
}

// Encrypts under each use and padding setting in turn and requires the diagnosis to name exactly
// that origin, so a trial that matches by mistake fails the test as much as one that is missed.
TEST(Diagnosis, FindsEveryCipherTextWhereItWasMade) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    const TDiagnosis diagnosis(0);
    // The lengths lie on and next to the 8-byte block limits, and reach up to 248, the length that
    // can be encrypted with padding off but not with padding on.
    for (const std::size_t length : {0, 1, 7, 8, 13, 16, 247, 248}) {
        const std::string message = testing::RandomBytes(rng, length);
        for (std::size_t use = 0; use < kKeyUseCount; ++use) {
            for (const bool padding : {true, false}) {
                if (padding && length == 248) continue;  // cannot be made
                if (!padding && length == 0) continue;   // no cipher text at all
                SCOPED_TRACE("rng " + std::to_string(start) + ", length " + std::to_string(length) +
                             ", use " + std::to_string(use) +
                             (padding ? ", padding on" : ", padding off"));
                std::vector<TCipherTrial> trials;
                ASSERT_EQ(diagnosis.Cipher(kKey, message, Encrypted(use, padding, message), trials),
                          0);
                // Six key uses times two padding settings. The trials that do not match are in the
                // list too, so the matches have to be picked out.
                ASSERT_EQ(trials.size(), 12u);
                std::set<std::pair<std::size_t, bool>> found;
                for (const auto& t : trials) {
                    if (t.matches) found.insert({t.use, t.padding});
                }
                // A message that does not fill its last block is padded
                // alike with padding on and off.
                std::set<std::pair<std::size_t, bool>> expected = {{use, padding}};
                // 13 bytes fill up to 16 in the same way under both settings, so both trials
                // match. 8 bytes stay one block with padding off but grow to two with padding on,
                // so only one setting can match.
                if (length % 8 != 0) expected.insert({use, !padding});
                EXPECT_EQ(found, expected);
            }
        }
    }
}

TEST(Diagnosis, ReportsTheMatchInTheWindowsWords) {
    const std::string message = "Tip: 12.50 CHF";  // 14 bytes
    std::vector<TCipherTrial> trials;
    // The 14 bytes do not fill their second block, so the cipher text cannot tell the padding
    // settings apart and the report gives a line for each.
    ASSERT_EQ(TDiagnosis(0).Cipher(kKey, message, Encrypted(2, true, message), trials), 0);
    EXPECT_EQ(Report(trials), (std::vector<std::string>{"matches: Variant MAC Send, padding on",
                                                        "matches: Variant MAC Send, padding off"}));

    // The peer's message differs in its second block only.
    const std::string theirs = Encrypted(4, true, "12345678abcdefgh");
    // Only byte 16 differs, so under the right key the first cipher block is equal, and chaining
    // makes the later ones differ. The peer's text has 24 bytes, as 16 bytes with padding on give,
    // while padding off would give 16.
    ASSERT_EQ(TDiagnosis(0).Cipher(kKey, "12345678abcdefgX", theirs, trials), 0);
    EXPECT_EQ(Report(trials),
              (std::vector<std::string>{
                  "no match: tried the plain key and the five variants, padding on and off",
                  "closest: Variant Encryption, padding on, the first block agrees (do the "
                  "messages differ after byte 8?)"}));

    // With 248 bytes the trials with padding on cannot be made. That is no error: the call still
    // returns 0, and the report says in brackets why those trials could not match.
    ASSERT_EQ(TDiagnosis(0).Cipher(kKey, std::string(248, 'm'), std::string(8, 'c'), trials), 0);
    EXPECT_EQ(Report(trials),
              (std::vector<std::string>{
                  "no match: tried the plain key and the five variants, padding "
                  "on and off (padding on cannot encrypt a message of 248 bytes)"}));
}

// The one call of the window and the command line: the base key, every key
// use tried, and a word when the finding is not under the chosen use.
TEST(Diagnosis, DiagnoseNamesAFindingUnderAnotherUseThanTheChosen) {
    const std::string message = "ep2 message";
    std::string mac;
    // The MAC is made under use 2 as well, so all three rows share one true origin and the
    // expected note can be the same for each.
    ASSERT_EQ(TMac(0).Compute(RetailMacAlgorithm, BitPadding, UseKey(2), message, 8, mac), 0);
    const struct {
        const char* why;
        bool messageGiven;
        std::string peer;
        bool peerIsMac;
    } cases[] = {
        {"cipher text and message", true, Encrypted(2, true, message), false},
        {"cipher text alone", false, Encrypted(2, true, message), false},
        {"MAC", true, mac, true},
    };
    for (const auto& c : cases) {
        // -1 stands for no chosen use, 0 and 1 are wrong choices, and 2 is the use that made the
        // peer's value.
        for (const int chosen : {-1, 0, 1, 2}) {
            TDiagnosisRequest request;
            request.key = kKey;
            request.messageGiven = c.messageGiven;
            request.message = c.messageGiven ? message : "";
            request.peer = c.peer;
            request.peerIsMac = c.peerIsMac;
            request.chosenUse = chosen;
            TDiagnosisOutcome outcome;
            ASSERT_EQ(TDiagnosis(0).Diagnose(request, outcome), 0) << c.why;
            EXPECT_TRUE(outcome.found) << c.why;
            // KeyUseName is not asked for -1. The note then ends without a name, which does no
            // harm, as it is only expected for the choices 0 and 1.
            const std::string note = "matches Variant MAC Send; 'Use key' holds " +
                                     (chosen < 0 ? "" : KeyUseName(TKeyUse(chosen)));
            // Compares two truth values: the note must be the last line for a wrong choice and
            // must not be there for the right one or for none, so this one check covers its
            // presence and its absence.
            EXPECT_EQ(outcome.lines.back() == note, chosen == 0 || chosen == 1)
                << c.why << ", chosen " << chosen << ": " << outcome.lines.back();
        }
    }
    // An 8-byte key is refused with code 1 before anything is reported, so the outcome keeps no
    // lines.
    TDiagnosisRequest request;
    request.key = kKey.substr(0, 8);
    TDiagnosisOutcome outcome;
    EXPECT_EQ(TDiagnosis(0).Diagnose(request, outcome), 1);
    EXPECT_TRUE(outcome.lines.empty());
}

// Without a message to compare, the padding is the only sign of the right key. Each use encrypts
// with padding on, and the trial under that same use must come first among the six.
TEST(Diagnosis, DecryptionPutsTheUseWithWellFormedPaddingFirst) {
    const TDiagnosis diagnosis(0);
    for (std::size_t use = 0; use < kKeyUseCount; ++use) {
        // The lengths 0, 7, 8 and 21 get paddings of 8, 1, 8 and 3 bytes, which covers a whole
        // block of padding as well as the shortest one.
        for (const std::string message : {"", "1234567", "12345678", "a message of 21 bytes"}) {
            std::vector<TDecryptTrial> trials;
            ASSERT_EQ(diagnosis.Decryption(kKey, Encrypted(use, true, message), trials), 0);
            ASSERT_EQ(trials.size(), kKeyUseCount);
            EXPECT_EQ(trials[0].use, use) << message;
            EXPECT_TRUE(trials[0].wellFormed);
            // The trial's plain text still holds its padding, so the message is only its
            // beginning. For 21 bytes the plain text has 24, and paddingLength must be 3.
            EXPECT_EQ(trials[0].plainText.substr(0, message.size()), message);
            EXPECT_EQ(trials[0].paddingLength, trials[0].plainText.size() - message.size());
            EXPECT_EQ(Report(trials)[0], "well-formed padding: " + KeyUseName(trials[0].use) +
                                             ", message of " + std::to_string(message.size()) +
                                             " bytes");
        }
    }
}

// The plain texts carry their own endings and are encrypted with padding off, so nothing is added
// after them. Each length is therefore a multiple of 8, which keeps the written ending at the end
// of the last block.
TEST(Diagnosis, DecryptionRanksByPaddingShape) {
    // Plain texts chosen per use, encrypted under that use: the ranking must
    // follow the padding, not the window's order.
    const struct {
        std::size_t use;
        std::string plainText;
    } made[] = {
        {0, "no padding at all here!!"},                            // none
        {1, std::string("abcdefg\x80", 8) + std::string(8, '\0')},  // over a block: 9 bytes
        {2, std::string("abcdef\x80\0", 8)},                        // 2 bytes
        {3, std::string("abcdefgh\x80\0\0\0\0\0\0\0", 16)},         // 8 bytes
        {4, std::string("abcdefg\x80", 8)},                         // 1 byte
        {5, std::string("ends in 80 00 01\x80\0\x01", 19) + std::string(5, '!')},  // none
    };
    // Takes from each decryption just the trial under the use that encrypted, wherever it stands
    // in the list, so this part checks how an ending is judged and not the order of the trials.
    std::vector<std::tuple<std::size_t, bool, std::size_t>> ranked;
    for (const auto& m : made) {
        std::vector<TDecryptTrial> trials;
        ASSERT_EQ(TDiagnosis(0).Decryption(kKey, Encrypted(m.use, false, m.plainText), trials), 0);
        for (const auto& t : trials) {
            if (t.use == m.use) {
                EXPECT_EQ(t.plainText, m.plainText);
                ranked.emplace_back(t.use, t.wellFormed, t.paddingLength);
            }
        }
    }
    // A padding is the byte 80 and then only zeros up to the end. Use 1 has 80 and eight zeros,
    // which still counts as well formed with 9 bytes, while the text of use 5 has other bytes
    // after its 80 and so has none, reported with length 0.
    EXPECT_EQ(
        ranked,
        (std::vector<std::tuple<std::size_t, bool, std::size_t>>{
            {0, false, 0}, {1, true, 9}, {2, true, 2}, {3, true, 8}, {4, true, 1}, {5, false, 0}}));

    const std::vector<std::string> none = {
        "no well-formed padding: tried the plain key and the five variants (was the padding "
        "off at the sender?)"};
    std::vector<TDecryptTrial> trials;
    ASSERT_EQ(TDiagnosis(0).Decryption(kKey, Encrypted(0, false, made[0].plainText), trials), 0);
    // A wrong key can by chance give a last byte of 80, and then the report rightly names a
    // padding. Well-formed trials come first, so looking at the first one tells whether there are
    // any.
    if (!trials[0].wellFormed) {
        EXPECT_EQ(Report(trials), none);
    }
}

// D_K(block) for one block: a one-block CBC decryption from a zero IV.
std::string Deciphered(std::size_t use, const std::string& block) {
    std::string plain;
    // Padding is off, so all 8 bytes come back as they are, with no ending looked for. The zero IV
    // changes nothing in the XOR, which leaves the bare block decryption that the tests below
    // build on.
    EXPECT_EQ(TSECep2Security(0).Decrypt3DES(block, UseKey(use), false, plain), 0);
    return plain;
}

// A last cipher block Z whose decryptions under the plain key and under
// Variant PIN differ by 0x80 in their last byte: a chosen block before Z
// then sets the last plain bytes under both uses at once.
std::string SharedLastBlock() {
    // There is no direct way to compute such a block, so random ones are tried. The last bytes
    // differ by a given value about once in 256 blocks, so the loop ends after a few hundred tries
    // on average.
    std::mt19937 rng(testing::RngStart());
    for (;;) {
        std::string z = testing::RandomBytes(rng, 8);
        const auto last = [&](std::size_t use) {
            // The cast matters where char is signed: 0x00 ^ 0x80 would otherwise be taken from
            // -128 and compare unequal to 0x80.
            return static_cast<unsigned char>(Deciphered(use, z)[7]);
        };
        if ((last(0) ^ last(5)) == 0x80) return z;
    }
}

// Reduces a decryption to pairs of use and padding length, leaving out the trials without a
// padding and keeping the order of the rest, since that order is what the ranking test checks.
std::vector<std::pair<std::size_t, std::size_t>> WellFormedInOrder(const std::string& cipherText) {
    std::vector<TDecryptTrial> trials;
    EXPECT_EQ(TDiagnosis(0).Decryption(kKey, cipherText, trials), 0);
    std::vector<std::pair<std::size_t, std::size_t>> order;
    for (const auto& t : trials) {
        if (t.wellFormed) order.emplace_back(t.use, t.paddingLength);
    }
    return order;
}

// In CBC a plain block is the deciphered block XOR the cipher block before it. By choosing the
// blocks before Z the test therefore sets the endings under two uses at once, and can check how
// two well-formed paddings are ranked against each other.
TEST(Diagnosis, DecryptionRanksWithinTheLastBlockFirstThenLongerPaddings) {
    const std::string z = SharedLastBlock();
    const std::string plainZ = Deciphered(0, z), pinZ = Deciphered(5, z);

    // Plain key: .. 80; Variant PIN: .. 80 00, the longer padding first.
    std::string y = plainZ;
    // Under the plain key the last byte becomes 80. Under Variant PIN the deciphered byte differs
    // by 0x80, so the same y gives 00 there.
    y[7] = static_cast<char>(plainZ[7] ^ 0x80);
    // Puts the 80 in front of that 00 for Variant PIN, making a padding of 2 bytes. Under the
    // plain key byte 6 may be anything, as its padding already begins at byte 7.
    y[6] = static_cast<char>(pinZ[6] ^ 0x80);
    EXPECT_EQ(WellFormedInOrder(y + z),
              (std::vector<std::pair<std::size_t, std::size_t>>{{5, 2}, {0, 1}}));

    // Variant PIN: a zero last block after .. 80, a padding no encryption
    // makes, ranked after the plain key's one byte.
    y = pinZ;
    std::string x = std::string(8, '\0');
    // x goes before y and so sets the plain block of y: its last byte becomes 80 under Variant
    // PIN. With the eight zeros after it the padding is 9 bytes long, more than the 8 that
    // encryption adds at most, so here the longer one comes second.
    x[7] = static_cast<char>(Deciphered(5, y)[7] ^ 0x80);
    EXPECT_EQ(WellFormedInOrder(x + y + z),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {5, 9}}));
}

// Joins the three properties of a trial into one string, so that the found and the expected trials
// can be held in sets and a mismatch is printed in readable form.
std::string Name(std::size_t use, TMacAlgorithm algorithm, TMacPadding padding) {
    return KeyUseName(static_cast<TKeyUse>(use)) + ", " + std::to_string(algorithm) + ", " +
           std::to_string(padding);
}

// The padded message as 8-byte blocks: L for the length block of method 3,
// M for message blocks, 0 for a block of zeros.
std::string PaddedShape(const std::string& message, TMacPadding padding) {
    // Method 2 always adds a byte, so 8 bytes make 2 blocks, whereas the other methods only fill
    // up and leave 1. For 21 bytes all of them come to 3, not counting the length block.
    const std::size_t blocks =
        padding == BitPadding ? message.size() / 8 + 1 : (message.size() + 7) / 8;
    // The length block of an empty message holds the length zero, so it is itself a block of zeros
    // and is written as 0 rather than L.
    if (padding == LengthPadding) return message.empty() ? "0" : "L" + std::string(blocks, 'M');
    return message.empty() && padding == ZeroPadding ? "0" : std::string(blocks, 'M');
}

// Two MACs that must agree: the same padded blocks, and the same algorithm
// unless there is one block (then algorithm 3 is Triple-DES of it, as 1 is).
// The empty message pads to one zero block under methods 1 and 3 alike.
bool SameMac(const std::string& message, TMacAlgorithm a1, TMacPadding p1, TMacAlgorithm a2,
             TMacPadding p2) {
    const std::string s1 = PaddedShape(message, p1), s2 = PaddedShape(message, p2);
    // The shapes alone do not decide: 21 bytes give MMM under methods 1 and 2, but the last blocks
    // differ in content. Different methods therefore only count as equal when both come to the
    // single zero block.
    const bool samePadding = p1 == p2 || (s1 == "0" && s2 == "0");
    // "12345678" under method 1 is one block, so algorithms 1 and 3 give the same MAC and both are
    // expected. Under method 2 it has two blocks, and only the algorithm that was used may match.
    return samePadding && (a1 == a2 || s1.size() == 1);
}

// Runs through each use, algorithm, padding method and MAC length, and compares the matches with
// the set that SameMac predicts. Some MACs have more than one possible origin, so a single
// expected trial would be wrong for short messages.
TEST(Diagnosis, FindsEveryMacWhereItWasMade) {
    const TDiagnosis diagnosis(0);
    const TMac macs(0);
    for (const std::string message : {"", "12345678", "a message of 21 bytes"}) {
        for (std::size_t use = 0; use < kKeyUseCount; ++use) {
            for (const auto algorithm : {CbcMacAlgorithm, RetailMacAlgorithm}) {
                for (const auto padding : {ZeroPadding, BitPadding, LengthPadding}) {
                    // A MAC may be cut to its first 4 bytes, and the diagnosis has to find its
                    // origin from those as well as from all 8.
                    for (const std::size_t length : {4, 8}) {
                        std::string mac;
                        ASSERT_EQ(
                            macs.Compute(algorithm, padding, UseKey(use), message, length, mac), 0);
                        std::vector<TMacTrial> trials;
                        ASSERT_EQ(diagnosis.Mac(kKey, message, mac, trials), 0);
                        // Six uses times two algorithms times three padding methods.
                        ASSERT_EQ(trials.size(), 36u);
                        std::set<std::string> found;
                        for (const auto& t : trials) {
                            if (t.matches) found.insert(Name(t.use, t.algorithm, t.padding));
                        }
                        std::set<std::string> expected;
                        for (const auto a : {CbcMacAlgorithm, RetailMacAlgorithm}) {
                            for (const auto p : {ZeroPadding, BitPadding, LengthPadding}) {
                                if (SameMac(message, algorithm, padding, a, p))
                                    expected.insert(Name(use, a, p));
                            }
                        }
                        EXPECT_EQ(found, expected)
                            << "message '" << message << "', MAC of " << length;
                    }
                }
            }
        }
    }
    std::string mac;
    // The 9 bytes pad to two blocks, so the algorithms give different MACs and the report has one
    // line only.
    ASSERT_EQ(macs.Compute(RetailMacAlgorithm, BitPadding, UseKey(2), "a message", 8, mac), 0);
    std::vector<TMacTrial> trials;
    ASSERT_EQ(diagnosis.Mac(kKey, "a message", mac, trials), 0);
    EXPECT_EQ(Report(trials),
              std::vector<std::string>{"matches: Variant MAC Send, algorithm 3, padding method 2"});
    // An empty message under method 3 in its other reading: the length block
    // and one zero block.
    ASSERT_EQ(
        macs.Compute(RetailMacAlgorithm, ZeroPadding, UseKey(2), std::string(16, '\0'), 8, mac), 0);
    ASSERT_EQ(diagnosis.Mac(kKey, "", mac, trials), 0);
    EXPECT_EQ(Report(trials),
              std::vector<std::string>{"matches: Variant MAC Send, algorithm 3, padding method 3 "
                                       "with a zero block after the length block"});
    ASSERT_EQ(macs.Compute(RetailMacAlgorithm, BitPadding, UseKey(2), "a message", 8, mac), 0);
    ASSERT_EQ(diagnosis.Mac(kKey, "other", mac, trials), 0);
    EXPECT_EQ(Report(trials),
              std::vector<std::string>{"no match: tried the plain key and the five variants, "
                                       "algorithms 1 and 3, padding methods 1, 2 and 3"});
}

// Gives each of the three operations the same faulty lengths and checks the code, the list of
// trials and the error text. The operations do not share all their limits, so one row can fail in
// some and succeed in others.
TEST(Diagnosis, ErrorsLeaveTheTrialsUntouched) {
    const struct {
        std::size_t keyLength, messageLength, peerLength;
        // The codes expected before the offset is added. With several faults the key comes first:
        // 17, 249 and 12 give 1 throughout. A message of 249 bytes is too long only for Cipher,
        // and 16 bytes are a valid cipher text but too long for a MAC.
        std::int32_t cipher, decryption, mac;
    } cases[] = {
        // peerLength is the cipher text's length, or the MAC's.
        {15, 8, 8, 1, 1, 1},   {0, 8, 8, 1, 1, 1},     {16, 8, 0, 2, 2, 3},
        {16, 8, 12, 2, 2, 3},  {16, 8, 3, 2, 2, 3},    {16, 8, 9, 2, 2, 3},
        {16, 249, 8, 4, 0, 0}, {17, 249, 12, 1, 1, 1}, {16, 248, 16, 0, 0, 3},
    };
    // The number given here is added to each error code, so code 1 comes back as 101. The other
    // tests use 0 and see the bare codes.
    const TDiagnosis diagnosis(100);
    for (const auto& c : cases) {
        const std::string key(c.keyLength, 'k');
        const std::string message(c.messageLength, 'm');
        const std::string peer(c.peerLength, 'p');
        // Each list starts with one element. It must still have just that one after a failure, and
        // a success must replace it: 12 trials, not 13.
        std::vector<TCipherTrial> cipherTrials(1);
        std::vector<TDecryptTrial> decryptTrials(1);
        std::vector<TMacTrial> macTrials(1);
        // Success stays 0 and does not get the offset.
        const auto expect = [](std::int32_t code) { return code == 0 ? 0 : 100 + code; };
        EXPECT_EQ(diagnosis.Cipher(key, message, peer, cipherTrials), expect(c.cipher));
        EXPECT_EQ(diagnosis.Decryption(key, peer, decryptTrials), expect(c.decryption));
        EXPECT_EQ(diagnosis.Mac(key, message, peer, macTrials), expect(c.mac));
        EXPECT_EQ(cipherTrials.size(), c.cipher == 0 ? 12u : 1u);
        EXPECT_EQ(decryptTrials.size(), c.decryption == 0 ? 6u : 1u);
        EXPECT_EQ(macTrials.size(), c.mac == 0 ? 36u : 1u);
        for (const std::int32_t code : {c.cipher, c.decryption, c.mac}) {
            if (code != 0) {
                // ErrorText takes the code as it was returned, with the offset included.
                EXPECT_NE(diagnosis.ErrorText(100 + code), "");
            }
        }
    }
}

}  // namespace
}  // namespace keymint
