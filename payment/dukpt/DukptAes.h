// SPDX-License-Identifier: Apache-2.0
#pragma once

// AES DUKPT key derivation (ANSI X9.24-3:2017), host side. Every key is
// the AES-ECB encryption, under its derivation key, of 16 bytes of
// derivation data, one block per 16 bytes of the key wanted (the leftmost
// bytes of the blocks kept):
//   byte  0      01    version
//         1      i     block number of the key wanted, from 01
//         2..3   usage 8001 initial key, 8000 intermediate derivation key,
//                      0002 key encryption, 1000 PIN encryption, 2000 MAC
//                      generation, 2001 MAC verification, 2002 MAC both
//                      ways, 3000 data encryption, 3001 data decryption,
//                      3002 data both ways
//         4..5   algorithm of the key wanted: 0000 two-key Triple-DES,
//                      0001 three-key Triple-DES, 0002/0003/0004 AES-128/
//                      192/256
//         6..7   its length in bits: 0080, 00C0 or 0100
//         8..15  the initial key: the 8-byte initial key ID; any other key:
//                      the derivation ID (the initial key ID's last 4 bytes)
//                      and a 32-bit counter
// The initial key comes from the BDK; the intermediate derivation key of a
// counter from the initial key, one step per set bit from the highest
// down, each under the key of the step before and with the counter's bits
// so far; both have the BDK's type. The working keys come from the
// intermediate derivation key with the whole counter.

#include <cstdint>
#include <string>

#include "payment/dukpt/DukptError.h"
#include "payment/dukpt/Ksn.h"

namespace keymint {

enum class DukptKeyType : std::uint8_t { Tdes2, Tdes3, Aes128, Aes192, Aes256 };

enum class AesDukptUsage : std::uint16_t {
    KeyEncryption = 0x0002,
    PinEncryption = 0x1000,
    MacGeneration = 0x2000,
    MacVerification = 0x2001,
    MacBothWays = 0x2002,
    DataEncryption = 0x3000,
    DataDecryption = 0x3001,
    DataBothWays = 0x3002,
};

// 16, 24, 16, 24 or 32 bytes.
std::size_t DukptKeyLength(DukptKeyType type);
bool IsAesKeyType(DukptKeyType type);

// The AES type of a 16, 24 or 32-byte key; false for any other length.
bool AesKeyTypeOf(std::size_t length, DukptKeyType& type);

// Errors: BdkLength (not 16, 24 or 32 bytes), KsnSchemeLength (not an AES
// KSN). Any counter is taken: the initial key does not depend on it.
DukptError AesDukptInitialKey(const std::string& bdk, const Ksn& ksn, std::string& initialKey);

// The intermediate derivation key of the KSN's counter. Errors:
// InitialKeyLength, KsnSchemeLength, and the counter's own
// (Ksn::CheckCounter).
DukptError AesDukptDerivationKey(const std::string& initialKey, const Ksn& ksn,
                                 std::string& derivationKey);

// A working key from the intermediate derivation key of the KSN's counter.
// Errors: InitialKeyLength (a derivation key not 16, 24 or 32 bytes),
// KsnSchemeLength, KeyTypeNotAllowed (a working key stronger than the
// derivation key: AES-192 from AES-128, AES-256 from AES-128 or AES-192).
DukptError AesDukptWorkingKey(const std::string& derivationKey, const Ksn& ksn, AesDukptUsage usage,
                              DukptKeyType type, std::string& workingKey);

}  // namespace keymint
