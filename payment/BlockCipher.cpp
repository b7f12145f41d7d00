// SPDX-License-Identifier: Apache-2.0
#include "payment/BlockCipher.h"

#include "payment/Aes.h"
#include "payment/DesBlock.h"

namespace keymint {

// The interface's one out-of-line member, and with it the class's virtual
// table, live here: a program that uses any cipher then links the choice by
// key type, AES and libcrypto with it, as it did when they shared a header.
bool BlockCipher::RunBlocks(bool, const std::uint8_t*, std::uint8_t*, std::size_t) { return false; }

std::unique_ptr<BlockCipher> MakeBlockCipher(KeyType type, const std::string& key) {
    // The length is checked before the switch because the two DES constructors, unlike
    // AesBlock::Make, cannot answer with nullptr. A 16-byte key with KeyType::Des stops here.
    if (!KeyLengthFits(type, key.size())) return nullptr;
    switch (type) {
        case KeyType::Des:
            return std::make_unique<DesBlock>(key);
        case KeyType::Tdes:
            return std::make_unique<TripleDesBlock>(key);
        case KeyType::Aes:
            return AesBlock::Make(key);
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return nullptr;
}

bool KeyLengthFits(KeyType type, std::size_t length) {
    switch (type) {
        case KeyType::Des:
            return length == 8;
        case KeyType::Tdes:
            return length == 16 || length == 24;
        case KeyType::Aes:
            return length == 16 || length == 24 || length == 32;
    }
    return false;
}

// Only 8 and 32 fit a single type in KeyLengthFits. 16 and 24 fit both Triple-DES and AES, and the
// tie goes to Triple-DES.
bool DefaultKeyType(std::size_t length, KeyType& type) {
    switch (length) {
        case 8:
            type = KeyType::Des;
            return true;
        case 16:
        case 24:
            type = KeyType::Tdes;
            return true;
        case 32:
            type = KeyType::Aes;
            return true;
        default:
            return false;
    }
}

const char* KeyTypeName(KeyType type) {
    switch (type) {
        case KeyType::Des:
            return "des";
        case KeyType::Tdes:
            return "tdes";
        case KeyType::Aes:
            return "aes";
    }
    return "";
}

// Compares against KeyTypeName, so both directions share one spelling. The match is exact: "AES"
// is not found, nor is an empty name. A new type must join the candidate list, or its name will
// not be recognised.
bool KeyTypeFromName(const std::string& name, KeyType& type) {
    for (const KeyType candidate : {KeyType::Des, KeyType::Tdes, KeyType::Aes}) {
        if (name == KeyTypeName(candidate)) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// These words repeat the lengths tested in KeyLengthFits by hand, so a change to one needs the
// same change in the other.
const char* KeyLengthsText(KeyType type) {
    switch (type) {
        case KeyType::Des:
            return "8 bytes";
        case KeyType::Tdes:
            return "16 or 24 bytes";
        case KeyType::Aes:
            return "16, 24 or 32 bytes";
    }
    return "";
}

// Has to agree with BlockSize() of the cipher that MakeBlockCipher returns for the type.
// Everything but AES counts as 8, so a new type with another block size needs its own case.
std::size_t CipherBlockSize(KeyType type) { return type == KeyType::Aes ? 16 : 8; }

const char* KeyTypeCaption(KeyType type) {
    switch (type) {
        case KeyType::Des:
            return "DES";
        case KeyType::Tdes:
            return "Triple-DES";
        case KeyType::Aes:
            return "AES";
    }
    return "";
}

}  // namespace keymint
