// SPDX-License-Identifier: Apache-2.0
#pragma once

// The codes of a key block's header in words, after ANSI X9.143 and
// TR-31:2018: versions, key usages, algorithms, modes of use,
// exportabilities and optional-block IDs. The lists serve a window's
// choices as well as the explanations.
//
// A code that no list holds is explained, never refused: a numeric one as
// proprietary (the standard leaves numeric codes to private use), any other
// as unknown.

#include <cstddef>
#include <string>
#include <vector>

#include "payment/BlockCipher.h"

namespace keymint {

struct KeyBlockCode {
    const char* code;
    const char* meaning;
};

// How a version binds the key to its header: variants of the KBPK (A, C)
// or keys derived from it (B, D).
enum class KeyBlockBinding { Variant, Derivation };

// The facts of a version, one row each: its binding, the KBPKs it takes
// and the sizes that follow from them.
struct KeyBlockVersionFacts {
    const char* code;         // "A"
    const char* meaning;      // "key derivation binding, Triple-DES"
    KeyBlockBinding binding;  // variants (A, C) or derivation (B, D)
    KeyType kbpkType;         // Triple-DES (A, B, C) or AES (D)
    bool desKbpk;             // an 8-byte DES KBPK too (A, C)
    const char* kbpkText;     // "a Triple-DES KBPK of 16 or 24 bytes"
    const char* otherKbpk;    // "an AES KBPK needs version D"
    std::size_t cipherBlock;  // bytes: 8 (Triple-DES) or 16 (AES)
    std::size_t macLength;    // bytes: 4 (A, C), 8 (B), 16 (D)
};

// A, B, C and D, in that order.
const std::vector<KeyBlockVersionFacts>& KeyBlockVersionTable();

// The row of a version; nullptr for a version the table does not hold.
const KeyBlockVersionFacts* KeyBlockVersionOf(char version);

// "A, B, C or D", for messages.
std::string KeyBlockVersionList();

// The type of a KBPK of that length under the version: AES for D, DES for
// an 8-byte KBPK of A or C, else Triple-DES. False, type untouched, when it
// cannot serve the version.
bool KeyBlockKbpkType(const KeyBlockVersionFacts& facts, std::size_t kbpkLength, KeyType& type);

// The versions with their meanings, for the window's choice and the
// header's explanation (from KeyBlockVersionTable).
const std::vector<KeyBlockCode>& KeyBlockVersions();
const std::vector<KeyBlockCode>& KeyBlockUsages();
const std::vector<KeyBlockCode>& KeyBlockAlgorithms();
const std::vector<KeyBlockCode>& KeyBlockModes();
const std::vector<KeyBlockCode>& KeyBlockExportabilities();
const std::vector<KeyBlockCode>& KeyBlockOptionalIds();

// The meaning of code in one of the lists above; for a code the list does
// not hold, "proprietary (numeric code)" when every character is a digit,
// else "unknown code".
std::string KeyBlockMeaning(const std::vector<KeyBlockCode>& list, const std::string& code);

// Whether the list holds code.
bool KeyBlockKnown(const std::vector<KeyBlockCode>& list, const std::string& code);

}  // namespace keymint
