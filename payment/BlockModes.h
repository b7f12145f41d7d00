// SPDX-License-Identifier: Apache-2.0
#pragma once

// ECB and CBC over any BlockCipher, whole blocks only: the caller checks
// that data is a multiple of cipher.BlockSize() and that iv is one block
// (both throw std::invalid_argument otherwise). No padding here: it is the
// caller's to add and to take off.
//   ECB  C_i = E(P_i)
//   CBC  C_0 = E(P_0 XOR IV), C_i = E(P_i XOR C_i-1)

#include <string>

#include "payment/BlockCipher.h"

namespace keymint {

std::string EncryptEcb(BlockCipher& cipher, const std::string& data);
std::string DecryptEcb(BlockCipher& cipher, const std::string& data);
std::string EncryptCbc(BlockCipher& cipher, const std::string& iv, const std::string& data);
std::string DecryptCbc(BlockCipher& cipher, const std::string& iv, const std::string& data);

}  // namespace keymint
