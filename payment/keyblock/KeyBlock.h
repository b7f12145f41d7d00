// SPDX-License-Identifier: Apache-2.0
#pragma once

// Key blocks (ANSI X9.143, TR-31): wrap, unwrap and verify under a key
// block protection key (KBPK).
//
// Versions A and C (variant binding): the encryption key is KBPK XOR 45 in
// every byte, the MAC key KBPK XOR 4D. The key data is enciphered with
// Triple-DES (single DES under an 8-byte KBPK) in CBC mode, the first 8
// header characters as IV. The MAC is ISO 9797-1 algorithm 1 (CBC-MAC, zero
// padding) over the header characters and the enciphered key data, 4 bytes.
//
// Versions B and D (derivation binding, NIST SP 800-108 counter mode with
// CMAC as the PRF): the encryption and the MAC key are, for i = 1, 2, ..,
// CMAC_KBPK(i ‖ usage ‖ 00 ‖ algorithm ‖ length) joined and cut to the
// KBPK's length, where
//   usage      0000 encryption, 0001 MAC
//   algorithm  0000 two-key, 0001 three-key Triple-DES (B);
//              0002, 0003, 0004 AES-128, -192, -256 (D)
//   length     the KBPK's length in bits: 0080, 00C0, 0100
// The MAC is CMAC over the header characters and the clear key data, a
// whole cipher block (8 bytes for B, 16 for D); the key data is enciphered
// in CBC mode with that MAC as IV.
//
// Clear key data, every version:
//   key length in bits (2 bytes, big-endian) ‖ key ‖ random padding
// to whole cipher blocks. The padding may hide the key's length: it is then
// made as for a longer key (the mask length).
//
// Failure contract: every operation returns a KeyBlockFault and, when it
// is not None, a problem in words in the result; no key byte ever goes into
// a problem, and a failed unwrap leaves no key in its result. A KBPK that
// cannot serve the block's version is refused before anything is computed.

#include <cstddef>
#include <string>

#include "cipher/SystemRandom.h"
#include "payment/KeyCheckValue.h"
#include "payment/keyblock/KeyBlockFault.h"
#include "payment/keyblock/KeyBlockHeader.h"

namespace keymint {

// A key check value by the method of the key's type: zeros for DES and
// Triple-DES keys, cmac for AES keys (KeyCheckValue.h). The value is empty
// when the key has no block-cipher check value.
struct KeyBlockCheckValue {
    KcvMethod method = KcvMethod::Zeros;
    std::string value;
};

// The check value of a key of the header's algorithm (T, D or A), the first
// length bytes; empty for any other algorithm or a length that fits none of
// the algorithm's keys. The KC and KP blocks carry the method's standard
// length (KcvStandardLength).
KeyBlockCheckValue KeyBlockKeyCheckValue(char algorithm, const std::string& key,
                                         std::size_t length = kDefaultKcvLength);

// The check value of a KBPK as the version uses it (A, B, C: DES or
// Triple-DES; D: AES); empty when it cannot serve the version.
KeyBlockCheckValue KeyBlockKbpkCheckValue(char version, const std::string& kbpk,
                                          std::size_t length = kDefaultKcvLength);

// None when a KBPK of that length can serve the version; KbpkUnfit (and
// UnknownVersion) with the problem in words otherwise: "version B needs a
// Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D".
KeyBlockFault CheckKbpk(char version, std::size_t kbpkLength, std::string& problem);

// The type of a KBPK of that length as the version uses it: AES for D, DES
// for an 8-byte KBPK of A or C, else Triple-DES. False, type untouched,
// when it cannot serve the version.
bool KeyBlockKbpkType(char version, std::size_t kbpkLength, KeyType& type);

struct KeyBlockUnwrapped {
    KeyBlockParts parts;            // the block's structure, as far as it was read
    std::string key;                // the clear key, on success only
    KeyBlockCheckValue checkValue;  // the key's, on success only
    // The KBPK's, once it is known to fit the block's version: on success
    // and when the MAC does not verify.
    KeyBlockCheckValue kbpkCheckValue;
    std::string problem;  // the fault in words
    ~KeyBlockUnwrapped();
};

// Reads the block, checks the KBPK against its version, verifies the MAC
// and takes the key out of the key data. The faults after the structure's:
// KbpkUnfit, MacMismatch, KeyLengthNotBits, KeyLengthPastData.
KeyBlockFault UnwrapKeyBlock(const std::string& block, const std::string& kbpk,
                             KeyBlockUnwrapped& result);

// As UnwrapKeyBlock, but keeps no key: whether the block opens under kbpk.
KeyBlockFault VerifyKeyBlock(const std::string& block, const std::string& kbpk,
                             std::string& problem);

struct KeyBlockWrapRequest {
    // Every field but the length, which wrap sets. The optional blocks are
    // the caller's; wrap adds KC and KP when asked and PB when the header
    // must reach whole cipher blocks.
    KeyBlockHeader header;
    std::string key;
    // The key length the padding is made for: 0 for the default, the
    // longest key of the algorithm (Triple-DES 24, DES 8, AES 32 bytes) or
    // the key's own length when that is longer or the algorithm has none.
    std::size_t maskLength = 0;
    bool addKeyCheckValue = false;   // KC
    bool addKbpkCheckValue = false;  // KP
    ~KeyBlockWrapRequest();
};

struct KeyBlockWrapped {
    std::string block;
    KeyBlockHeader header;  // as written, KC, KP and PB included
    std::string problem;
};

// Checks the request (FieldInvalid, OptionalInvalid, MaskTooShort,
// NoCheckValue, BlockTooLong) and the KBPK (KbpkUnfit), then wraps.
// RandomFailed when the random source gives nothing.
KeyBlockFault WrapKeyBlock(const KeyBlockWrapRequest& request, const std::string& kbpk,
                           KeyBlockWrapped& result, const TRandomSource& random = SystemRandom);

// The last step of wrapping: the clear key data (whole cipher blocks, made
// by the caller) enciphered and MACed under kbpk after headerText, whose
// length field the caller has set. For wrap and for tests that need blocks
// no sound wrap makes; the KBPK must fit the version (CheckKbpk).
std::string SealKeyBlock(const std::string& headerText, const std::string& clearKeyData,
                         const std::string& kbpk);

}  // namespace keymint
