// SPDX-License-Identifier: Apache-2.0
#pragma once

// Triple-DES DUKPT key derivation (ANSI X9.24-1:2009), host side, on
// double-length keys throughout:
//   initial key   IK = E_BDK(I) || E_BDK^M(I), where I is the leftmost 8
//                 bytes of the KSN with its counter zero, E two-key Triple-DES
//                 and M = C0C0C0C0 00000000 C0C0C0C0 00000000
//   transaction   from IK, for each counter bit set, from the highest down:
//   key           R = the rightmost 8 bytes of the KSN with the counter bits
//                 so far, K = NRKG(K, R), the non-reversible key generation
//                 NRKG(K, R) = F(K ^ M, R) || F(K, R),
//                 F(K, R) = E_KL(R ^ KR) ^ KR with single DES under K's left
//                 half KL and K's right half KR
//   working keys  the transaction key XOR a variant per usage; the data keys
//                 then encipher both of their halves with themselves.

#include <cstdint>
#include <string>

#include "payment/dukpt/DukptError.h"
#include "payment/dukpt/Ksn.h"

namespace keymint {

enum class TdesDukptVariant : std::uint8_t {
    Pin,
    MacRequest,
    MacResponse,
    DataRequest,
    DataResponse
};

// Errors: BdkLength (not 16 bytes), KsnSchemeLength (not a Triple-DES KSN).
// Any counter is taken: the initial key does not depend on it.
DukptError TdesDukptInitialKey(const std::string& bdk, const Ksn& ksn, std::string& initialKey);

// Errors: InitialKeyLength, KsnSchemeLength, and the counter's own
// (Ksn::CheckCounter).
DukptError TdesDukptTransactionKey(const std::string& initialKey, const Ksn& ksn,
                                   std::string& transactionKey);

// The working key of a 16-byte transaction key; no errors.
std::string TdesDukptWorkingKey(const std::string& transactionKey, TdesDukptVariant variant);

}  // namespace keymint
