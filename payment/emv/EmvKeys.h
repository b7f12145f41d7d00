// SPDX-License-Identifier: Apache-2.0
#pragma once

// The keys of an EMV card's application cryptograms, all double-length
// Triple-DES:
//
//   card master key (the UDK, "ICC master key") from the issuer master key
//   (IMK), the PAN and the PAN sequence number (PSN, "00" when the card has
//   none), by one of two options:
//     A  Y = the rightmost 16 digits of PAN || PSN (zeros on the left when
//          there are fewer), as 8 bytes of BCD;
//          UDK = 3DES_IMK(Y) || 3DES_IMK(Y xor FF..FF), odd parity
//     B  for a PAN of more than 16 digits: X = PAN || PSN as BCD (a 0
//          nibble on the left when the count is odd), H = SHA-1(X); Y = the
//          first 16 decimal digits of H's 40 nibbles, left to right, then,
//          when there are fewer, its nibbles A..F as 0..5, left to right;
//          then as A. For a PAN of 16 digits or fewer, B is A, whatever the
//          PSN (the published Visa CVN 18 example, a 16-digit PAN with PSN
//          00, is made so).
//
//   session key from the card master key (MK):
//     none        the card master key itself
//     common      R = ATC || 00 00 00 00 00 00;
//                 SK = 3DES_MK(R with byte 3 F0) || 3DES_MK(R with byte 3 0F)
//     mastercard  the same over R = ATC || 00 00 || UN
//     emv2000     the tree of branch factor b, height H and IV:
//                   f(X, Y, j) = 3DES_X(Y_L xor j) || 3DES_X(Y_R xor j xor F0)
//                   (j and F0 in the last byte of each half)
//                   IK(-1) = IV, IK(0) = MK,
//                   IK(i) = f(IK(i-1), IK(i-2), (ATC div b^(H-i)) mod b), i = 1..H
//                   SK = IK(H) xor IK(H-2)
//   Session keys are shown as derived: their parity bits are not adjusted,
//   which no check value depends on.
//
// Every function returns EmvKeyFault::None on success; on a fault the
// out-argument is left as it was. Keys passed in are copies the functions
// wipe; intermediate values are wiped too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/KeyCheckValue.h"

namespace keymint {

// The sizes the card's inputs have.
inline constexpr std::size_t kEmvKeyBytes = 16;
inline constexpr std::size_t kPanMinDigits = 12;
inline constexpr std::size_t kPanMaxDigits = 19;
inline constexpr std::size_t kPsnDigits = 2;
inline constexpr std::size_t kAtcBytes = 2;
inline constexpr std::size_t kUnBytes = 4;

enum class EmvKeyFault : std::uint8_t {
    None,
    KeyLength,   // a master key that is not 16 bytes
    PanDigits,   // a PAN that is not 12 to 19 decimal digits
    PsnDigits,   // a PSN that is not 2 decimal digits
    AtcLength,   // an ATC that is not 2 bytes
    UnLength,    // a UN that is not 4 bytes (the Mastercard method)
    TreeBranch,  // an EMV2000 branch factor other than 2 or 4
    TreeHeight,  // a height under which the tree cannot hold every ATC, or above 32
    TreeIv,      // an EMV2000 IV that is not 16 bytes
};

// The fault in a few words: "a PAN has 12 to 19 digits". Empty for None.
const char* EmvKeyFaultText(EmvKeyFault fault);

// The one rule for a card's PAN and PSN, which every derivation from the
// IMK checks first: PanDigits for a PAN that is not 12 to 19 decimal
// digits, then PsnDigits for a PSN that is not 2; None when both hold.
EmvKeyFault CheckPanPsn(const std::string& pan, const std::string& psn);

enum class UdkOption : std::uint8_t { A, B };

// "a", "b", as the command line spells them; and back (false, option
// untouched, for any other word; either case).
const char* UdkOptionName(UdkOption option);
bool UdkOptionFromName(const std::string& name, UdkOption& option);

// Whether option B differs from A for this PAN: more than 16 digits.
bool OptionBDiffers(const std::string& pan);

// The card master key (16 bytes, odd parity) by the option.
EmvKeyFault DeriveCardKey(UdkOption option, std::string imk, const std::string& pan,
                          const std::string& psn, std::string& cardKey);

enum class SessionMethod : std::uint8_t { None, Common, Mastercard, Emv2000 };

// "none", "common", "mastercard", "emv2000"; and back.
const char* SessionMethodName(SessionMethod method);
bool SessionMethodFromName(const std::string& name, SessionMethod& method);

// The tree of the emv2000 method.
struct EmvTree {
    unsigned branch = 4;
    unsigned height = 8;
    std::string iv = std::string(16, '\0');
};

// The default height of a branch factor: 8 for 4, 16 for 2 (b^H = 2^16).
unsigned DefaultTreeHeight(unsigned branch);

// The session key's inputs: the ATC always, the UN for mastercard, the tree
// for emv2000.
struct SessionInput {
    std::string atc;
    std::string un;
    EmvTree tree;
};

// The session key by the method (the card master key itself for none).
EmvKeyFault DeriveSessionKey(SessionMethod method, std::string cardKey, const SessionInput& input,
                             std::string& sessionKey);

// The common method over any 8-byte R (the ATC's and UN's R are two cases).
EmvKeyFault CommonSessionKey(std::string cardKey, const std::string& r, std::string& sessionKey);

// The R of the common and mastercard methods (8 bytes); empty for the others.
std::string SessionDiversifier(SessionMethod method, const SessionInput& input);

// The check value of a double-length key as every report of these keys
// shows it: kDefaultKcvLength bytes by the method (zeros unless asked).
std::string EmvKeyCheckValue(const std::string& key, KcvMethod method = KcvMethod::Zeros);

}  // namespace keymint
