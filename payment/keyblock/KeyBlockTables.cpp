// SPDX-License-Identifier: Apache-2.0
#include "payment/keyblock/KeyBlockTables.h"

#include "codecs/UTHHexUtilities.h"

namespace keymint {

// clang-format off
const std::vector<KeyBlockVersionFacts>& KeyBlockVersionTable() {
    using enum KeyBlockBinding;
    // Built at the first call and kept until the program ends, so references and row pointers
    // handed out stay valid. The last two numbers of a row are the cipher block and the MAC in
    // bytes; ReadKeyBlock doubles them to count hex digits. The row order is also the order in
    // KeyBlockVersionList and KeyBlockVersions.
    static const std::vector<KeyBlockVersionFacts> table = {
        {"A", "key variant binding, Triple-DES (TR-31:2005; deprecated)", Variant, KeyType::Tdes,
         true, "a DES or Triple-DES KBPK of 8, 16 or 24 bytes", "an AES KBPK needs version D",
         8, 4},
        {"B", "key derivation binding, Triple-DES", Derivation, KeyType::Tdes,
         false, "a Triple-DES KBPK of 16 or 24 bytes", "an AES KBPK needs version D",
         8, 8},
        {"C", "key variant binding, Triple-DES (TR-31:2010)", Variant, KeyType::Tdes,
         true, "a DES or Triple-DES KBPK of 8, 16 or 24 bytes", "an AES KBPK needs version D",
         8, 4},
        {"D", "key derivation binding, AES", Derivation, KeyType::Aes,
         false, "an AES KBPK of 16, 24 or 32 bytes", "a Triple-DES KBPK needs version B",
         16, 16},
    };
    return table;
}

// For explanation, not for checking: ReadKeyBlock does not consult this list, so a usage missing
// here is still read. Codes are matched exactly, in upper case as they stand: "p0" does not find
// "P0".
const std::vector<KeyBlockCode>& KeyBlockUsages() {
    static const std::vector<KeyBlockCode> list = {
        {"B0", "BDK: base derivation key"},
        {"B1", "initial DUKPT key"},
        {"B2", "base key variant key"},
        {"C0", "CVK: card verification key"},
        {"D0", "symmetric key for data encryption"},
        {"D1", "asymmetric key for data encryption"},
        {"D2", "data encryption key for decimalisation tables"},
        {"E0", "EMV/chip issuer master key: application cryptograms"},
        {"E1", "EMV/chip issuer master key: secure messaging for confidentiality"},
        {"E2", "EMV/chip issuer master key: secure messaging for integrity"},
        {"E3", "EMV/chip issuer master key: data authentication code"},
        {"E4", "EMV/chip issuer master key: dynamic numbers"},
        {"E5", "EMV/chip issuer master key: card personalisation"},
        {"E6", "EMV/chip issuer master key: other"},
        {"I0", "initialisation vector (IV)"},
        {"K0", "key encryption or wrapping key"},
        {"K1", "key block protection key (KBPK)"},
        {"K2", "asymmetric key for key transport (TR-34)"},
        {"K3", "asymmetric key for key agreement or key wrapping"},
        {"M0", "MAC key: ISO 16609 MAC algorithm 1 (Triple-DES)"},
        {"M1", "MAC key: ISO 9797-1 MAC algorithm 1"},
        {"M2", "MAC key: ISO 9797-1 MAC algorithm 2"},
        {"M3", "MAC key: ISO 9797-1 MAC algorithm 3 (retail MAC)"},
        {"M4", "MAC key: ISO 9797-1 MAC algorithm 4"},
        {"M5", "MAC key: ISO 9797-1:1999 MAC algorithm 5"},
        {"M6", "MAC key: ISO 9797-1:2011 MAC algorithm 5 (CMAC)"},
        {"M7", "MAC key: HMAC"},
        {"M8", "MAC key: ISO 9797-1:2011 MAC algorithm 6"},
        {"P0", "PIN encryption key"},
        {"S0", "asymmetric key pair for digital signatures"},
        {"S1", "asymmetric key pair of a certificate authority"},
        {"S2", "asymmetric key pair, other uses"},
        {"V0", "PIN verification key, other algorithm"},
        {"V1", "PIN verification key, IBM 3624"},
        {"V2", "PIN verification key, Visa PVV"},
        {"V3", "PIN verification key, ANSI X9.132 algorithm 1"},
        {"V4", "PIN verification key, ANSI X9.132 algorithm 2"},
    };
    return list;
}

// The header keeps the algorithm as a single char, while the lookups take a string, so a caller
// has to make a one-character string of it first.
const std::vector<KeyBlockCode>& KeyBlockAlgorithms() {
    static const std::vector<KeyBlockCode> list = {
        {"A", "AES"},
        {"D", "DES"},
        {"E", "elliptic curve"},
        {"H", "HMAC"},
        {"R", "RSA"},
        {"S", "DSA"},
        {"T", "Triple-DES"},
    };
    return list;
}

// A letter has its meaning within this list only: "D" is decrypt here but DES among the
// algorithms, so a lookup must be given the list that belongs to the field.
const std::vector<KeyBlockCode>& KeyBlockModes() {
    static const std::vector<KeyBlockCode> list = {
        {"B", "both encrypt and decrypt (wrap and unwrap)"},
        {"C", "both generate and verify"},
        {"D", "decrypt or unwrap only"},
        {"E", "encrypt or wrap only"},
        {"G", "generate only"},
        {"N", "no special restrictions"},
        {"S", "signature only"},
        {"T", "both sign and decrypt"},
        {"V", "verify only"},
        {"X", "derives other keys"},
        {"Y", "creates key variants"},
    };
    return list;
}

// One-character codes again, matching the header's exportability field.
const std::vector<KeyBlockCode>& KeyBlockExportabilities() {
    static const std::vector<KeyBlockCode> list = {
        {"E", "exportable under a trusted key"},
        {"N", "not exportable"},
        {"S", "sensitive: exportable under an untrusted key"},
    };
    return list;
}

// ReadOptional accepts any two letters or digits as an ID, so a block whose ID is not listed here
// is still read and kept.
const std::vector<KeyBlockCode>& KeyBlockOptionalIds() {
    static const std::vector<KeyBlockCode> list = {
        {"CT", "asymmetric public key certificate or chain"},
        {"DA", "derivations allowed"},
        {"HM", "hash algorithm of an HMAC key"},
        {"IK", "initial key identifier (AES DUKPT)"},
        {"KC", "check value of the wrapped key"},
        {"KP", "check value of the KBPK"},
        {"KS", "key set identifier (DUKPT key serial number)"},
        {"KV", "key block values version"},
        {"LB", "label"},
        {"PB", "padding block"},
        {"TS", "time stamp"},
    };
    return list;
}
// clang-format on

const std::vector<KeyBlockCode>& KeyBlockVersions() {
    // The lambda runs once, when the list is first asked for, and copies code and meaning from the
    // version table, so a row added there appears here as well. Only pointers are copied; they
    // point to string literals, which last as long as the program.
    static const std::vector<KeyBlockCode> list = [] {
        std::vector<KeyBlockCode> codes;
        for (const auto& row : KeyBlockVersionTable()) codes.push_back({row.code, row.meaning});
        return codes;
    }();
    return list;
}

// The pointer leads into the static table: the caller must not free it and may keep it. Letters
// are compared as they stand, so 'b' gives nullptr.
const KeyBlockVersionFacts* KeyBlockVersionOf(char version) {
    for (const auto& row : KeyBlockVersionTable()) {
        // The second test makes sure that the row's code is one character long, so a longer code
        // would not be found by its first letter.
        if (row.code[0] == version && row.code[1] == '\0') return &row;
    }
    return nullptr;
}

std::string KeyBlockVersionList() {
    const auto& table = KeyBlockVersionTable();
    std::string list;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The separator goes before each entry but the first. With four rows, i = 1 and 2 get ", "
        // and i = 3, the last, gets " or ", which gives "A, B, C or D".
        if (i > 0) list += i + 1 == table.size() ? " or " : ", ";
        list += table[i].code;
    }
    return list;
}

bool KeyBlockKbpkType(const KeyBlockVersionFacts& facts, std::size_t kbpkLength, KeyType& type) {
    // Single DES is tried first, and only for versions that allow it. For B or D this step is
    // skipped, so a length that fits DES alone is left to the check of the version's own type and
    // refused there.
    if (facts.desKbpk && KeyLengthFits(KeyType::Des, kbpkLength)) {
        type = KeyType::Des;
        return true;
    }
    // Returns before type is written, so the caller's value survives a refusal.
    if (!KeyLengthFits(facts.kbpkType, kbpkLength)) return false;
    type = facts.kbpkType;
    return true;
}

bool KeyBlockKnown(const std::vector<KeyBlockCode>& list, const std::string& code) {
    for (const auto& entry : list) {
        // std::string compares the characters, not the pointers, and the whole code must match:
        // "P" does not find "P0".
        if (code == entry.code) return true;
    }
    return false;
}

// Returns a copy of the text and always has an answer, so a caller that must tell listed codes
// from others should ask KeyBlockKnown.
std::string KeyBlockMeaning(const std::vector<KeyBlockCode>& list, const std::string& code) {
    for (const auto& entry : list) {
        if (code == entry.code) return entry.meaning;
    }
    // Reached only when no entry matched. The test for empty comes first, so an empty code is
    // "unknown code" whatever AllDigits says of it. "10" counts as proprietary, "1A" as unknown.
    const bool numeric = !code.empty() && AllDigits(code);
    return numeric ? "proprietary (numeric code)" : "unknown code";
}

}  // namespace keymint
