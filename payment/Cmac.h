// SPDX-License-Identifier: Apache-2.0
#pragma once

// CMAC (NIST SP 800-38B; ISO/IEC 9797-1:2011 MAC algorithm 5) over any
// BlockCipher: Triple-DES (64-bit blocks) or AES (128-bit blocks).
//   L  = E(0^n)
//   K1 = L << 1,  XOR Rb when the top bit of L was set
//   K2 = K1 << 1, XOR Rb when the top bit of K1 was set
//        Rb = 0x1B for 64-bit blocks, 0x87 for 128-bit blocks
//   M split in blocks M_1 .. M_m; the last one, if whole and M is not
//   empty, XOR K1; otherwise M_m 80 00 .. 00 XOR K2
//   C_0 = 0, C_i = E(C_i-1 XOR M_i); the tag is C_m
// Callers that want a shorter MAC take its leftmost bytes. A cipher whose
// block is neither 8 nor 16 bytes (none of ours) throws std::invalid_argument.

#include <string>

#include "payment/BlockCipher.h"

namespace keymint {

// The full block-size tag of message under cipher.
std::string Cmac(BlockCipher& cipher, const std::string& message);

}  // namespace keymint
