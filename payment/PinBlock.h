// SPDX-License-Identifier: Apache-2.0
#pragma once

// PIN blocks of ISO 9564-1: formats 0, 1 and 3 enciphered as one 8-byte block
// with Triple-DES under a 16-byte (K1 K2 K1) or 24-byte (K1 K2 K3) key, and
// format 4 enciphered in two passes with AES under a 16-, 24- or 32-byte key.
// In nibbles, formats 0, 1 and 3 (16 nibbles):
//   PIN field  C N P P P P P/F .. P/F F/R ..   C the format (0, 1, 3),
//                                              N the PIN length (4..12),
//                                              P the PIN digits, then fill
//   fill       format 0: F;  format 1: random 0..F;  format 3: random A..F
//   PAN field  0 0 0 0 A A A A A A A A A A A A  (formats 0 and 3 only)
//              A: the 12 rightmost PAN digits without the check digit
// The clear block is the PIN field, XOR the PAN field for formats 0 and 3.
// Format 4 (32 nibbles, AES's 16-byte block):
//   PIN field  4 N P P P P P/A .. P/A  R R .. R   nibbles 2..15 the PIN, then
//                                                 A up to nibble 15; nibbles
//                                                 16..31 random 0..F (8 bytes)
//   PAN field  M A A .. A 0 .. 0      M the PAN length less 12 (0..7), then
//                                     all the PAN's digits, zeros after
//   block      E(E(PIN field) XOR PAN field); opened as
//              D(D(block) XOR PAN field)
// The random fill comes from the random source given to the constructor,
// the system's CSPRNG unless a test injects another.
//
// A PIN is 4 to 12 ASCII digits; a PAN 13 to 19 ASCII digits (12 to 19 for
// format 4), its last the check digit. Format 1 takes no PAN: the pan
// argument is ignored there.
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of these codes; on an error the out-argument is left
// as it was. Argument checks come in this order:
//    1  unknown format (not 0, 1, 3 or 4)
//    2  key or cipher that does not fit the format: formats 0, 1 and 3 take
//       Triple-DES (16 or 24 bytes), format 4 takes AES (16, 24 or 32)
//    3  PIN not 4 to 12 characters long              (Build)
//    4  PIN character that is not a digit             (Build)
//    5  block not exactly 8 bytes                     (Open, formats 0, 1, 3)
//   13  block not exactly 16 bytes                    (Open, format 4)
//    6  PAN not 13 to 19 characters long              (formats 0 and 3)
//   14  PAN not 12 to 19 characters long              (format 4)
//    7  PAN character that is not a digit             (formats 0, 3 and 4)
//    8  the random source failed                      (Build, formats 1, 3, 4)
// and the checks of the deciphered block (Open), in this order:
//    9  control nibble is not the format's number
//   10  PIN length nibble outside 4..12
//   11  a PIN nibble that is not a decimal digit
//   12  a fill nibble that the format does not allow (format 4: the nibbles
//       between the PIN and nibble 16 must be A; the random half is free)
// A wrong key shows as one of 9 to 12 in nearly every case. A wrong PAN
// changes only the nibbles where its digits differ: it is caught where such
// a nibble breaks a check, and goes unseen (giving a wrong PIN) where it
// only changes PIN digits into other digits, or in format 3 fill into fill.
// In format 4 a wrong PAN or key garbles the whole PIN field, as a wrong key
// does in the other formats.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/SystemRandom.h"
#include "payment/BlockCipher.h"

namespace keymint {

// The codes above by name: an error number less the error base.
enum TPinBlockCode : std::int32_t {
    kPinBlockUnknownFormat = 1,
    kPinBlockKeyLength = 2,
    kPinBlockPinLength = 3,
    kPinBlockPinNotDigits = 4,
    kPinBlockBlockLength = 5,
    kPinBlockPanLength = 6,
    kPinBlockPanNotDigits = 7,
    kPinBlockRandomFailed = 8,
    kPinBlockControlNibble = 9,
    kPinBlockLengthNibble = 10,
    kPinBlockPinNibble = 11,
    kPinBlockFillNibble = 12,
    kPinBlockBlockLength4 = 13,
    kPinBlockPanLength4 = 14,
};

enum TPinFormat : std::uint8_t { Iso0Format = 0, Iso1Format = 1, Iso3Format = 3, Iso4Format = 4 };

class TPinBlock {
public:
    explicit TPinBlock(std::int32_t errorBase, TRandomSource random = SystemRandom);

    // block: the 8 enciphered bytes (16 for format 4). The key is
    // Triple-DES for formats 0, 1 and 3 and AES for format 4.
    std::int32_t Build(TPinFormat format, std::string key, std::string pin, std::string pan,
                       std::string& block) const;

    // pin: the PIN digits as ASCII text.
    std::int32_t Open(TPinFormat format, std::string key, std::string block, std::string pan,
                      std::string& pin) const;

    // The same under a cipher keyed by the caller (a derived working key):
    // one with 8-byte blocks for formats 0, 1 and 3 and one with 16-byte
    // blocks (AES) for format 4; any other is error 2.
    std::int32_t Build(TPinFormat format, BlockCipher& cipher, std::string pin, std::string pan,
                       std::string& block) const;
    std::int32_t Open(TPinFormat format, BlockCipher& cipher, std::string block, std::string pan,
                      std::string& pin) const;

    // The two clear fields of a block, 8 bytes each (16 for format 4): the
    // PAN field (zero bytes for format 1) and the PIN field, the deciphered
    // block XOR the PAN field (format 4: D(D(block) XOR PAN field)). The
    // PIN field is shown as it is, not checked; the errors are those of the
    // arguments (1, 2, 5, 6, 7, 13, 14).
    std::int32_t Fields(TPinFormat format, std::string key, std::string block, std::string pan,
                        std::string& pinField, std::string& panField) const;

    // The clear 8-byte PIN field "C N P P P P P/F .. F" with the control
    // nibble C (0..15) and F fill: with C = 2 the whole of format 2 (a chip
    // card's PIN, never enciphered by itself), with C = 0 format 0's field
    // before its PAN. Errors 3 and 4.
    std::int32_t BuildField(std::uint8_t control, std::string pin, std::string& field) const;

    // What went wrong, in a few words ("control nibble is not the format's"),
    // for an error number this object returned; empty for 0 and unknown ones.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
    TRandomSource FRandom;
};

}  // namespace keymint
