// SPDX-License-Identifier: Apache-2.0
#pragma once

// One block cipher behind one interface (BlockCipher, in
// payment/BlockCipherInterface.h), so that the modes, CMAC, key check values
// and PIN blocks are written once for DES, Triple-DES and AES; and the
// choice of cipher by key type:
//   DES         8-byte key,  8-byte block, the project's own engine
//   Triple-DES  16 bytes (K1 K2, with K3 = K1) or 24 bytes (K1 K2 K3),
//               E_K3(D_K2(E_K1(block))), 8-byte block, the project's engine
//   AES         16, 24 or 32 bytes, 16-byte block, from libcrypto
// Every cipher wipes its key material when it dies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "payment/BlockCipherInterface.h"

namespace keymint {

enum class KeyType { Des, Tdes, Aes };

// A cipher keyed with key, or nullptr when the key's length fits no variant of the type:
// DES 8; Triple-DES 16 or 24; AES 16, 24 or 32. Wipes its key material when it dies.
std::unique_ptr<BlockCipher> MakeBlockCipher(KeyType type, const std::string& key);

// Whether a key of that many bytes fits a variant of the type (as above).
bool KeyLengthFits(KeyType type, std::size_t length);

// The type a key of that length has when nobody names one: 8 bytes DES, 16
// and 24 bytes Triple-DES, 32 bytes AES. False, type untouched, for any other
// length: AES-128 and AES-192 keys must be named.
bool DefaultKeyType(std::size_t length, KeyType& type);

// The block size of the type's cipher: 8 bytes (DES, Triple-DES), 16 (AES).
std::size_t CipherBlockSize(KeyType type);

// "DES", "Triple-DES", "AES": the type as the window and messages name it.
const char* KeyTypeCaption(KeyType type);

// "des", "tdes", "aes", as the command line spells them; and back (false,
// type untouched, for any other word).
const char* KeyTypeName(KeyType type);
bool KeyTypeFromName(const std::string& name, KeyType& type);

// The key lengths of the type in words, for messages: "8 bytes", "16 or 24
// bytes", "16, 24 or 32 bytes".
const char* KeyLengthsText(KeyType type);

}  // namespace keymint
