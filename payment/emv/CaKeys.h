// SPDX-License-Identifier: Apache-2.0
#pragma once

// The certification authorities' public keys that EMV offline data
// authentication starts from, each named by the scheme's RID (5 bytes) and
// an index (1 byte). A table ships with the program, and a file of the
// user's adds keys or overrides shipped ones.
//
// Every key is checked against its checksum when it is loaded:
//   checksum = SHA-1(RID || index || modulus || exponent)
// A key whose checksum does not match is refused by name and never used,
// and so is a key that EMV does not allow (payment/emv/OdaCertificate's
// OdaKeyProblem: an exponent other than 3 and 65537, with which anything
// would authenticate, or a modulus that begins with a zero byte).
//
// The user's file, one key a line, hex fields separated by blanks:
//   RID INDEX EXPONENT MODULUS [CHECKSUM]      # a comment to the line's end
// Blank lines and lines that hold only a comment are skipped. A later key
// with the RID and index of an earlier one replaces it, and both are named.
//
// Failure contract: ReadCaKeyFile returns false with a problem that names
// the line and the field for a line that cannot be read; the keys of the
// lines before it stay added. A checksum that does not match or a key that
// EMV does not allow is no failure of the file: the key is listed as
// refused, with a note.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace keymint {

// Where a key came from.
enum class CaKeyOrigin : std::uint8_t {
    ShippedTest,  // the table shipped with the program: a scheme's published test key
    UserFile,     // the user's key file
};

enum class CaKeyCheck : std::uint8_t {
    Verified,  // the checksum matches
    NotGiven,  // a key of the user's without a checksum: used as given
    Mismatch,  // refused
    NotEmv,    // refused: a key EMV does not allow, whatever its checksum
};

// "verified", "no checksum given", "does not match: refused", "not an EMV
// key: refused".
const char* CaKeyCheckText(CaKeyCheck check);

// A row of the shipped table as text, exactly as the scheme publishes it.
struct CaKeyRow {
    const char* rid;
    const char* index;
    const char* exponent;
    const char* modulus;
    const char* checksum;
};

struct CaKey {
    std::string rid;  // 5 bytes
    std::uint8_t index = 0;
    std::string exponent;
    std::string modulus;
    std::string checksum;  // 20 bytes, or empty when the file gave none
    CaKeyOrigin origin = CaKeyOrigin::ShippedTest;
    std::size_t line = 0;  // the line of the user's file
    CaKeyCheck check = CaKeyCheck::Verified;
    bool inUse = true;    // false when refused or replaced by a later key
    std::string refusal;  // why it was refused: "exponent 01 is not 3 or 65537"
};

// Refused when loaded (Mismatch, NotEmv): never used.
bool CaKeyRefused(const CaKey& key);

struct CaKeySet {
    std::vector<CaKey> keys;         // every key loaded, in order, refused ones too
    std::vector<std::string> notes;  // refusals and replacements, in words
};

// "A000000003 94": how a key is named in every message.
std::string CaKeyName(const std::string& rid, std::uint8_t index);
// "shipped test key" or "key file line 3".
std::string CaKeyOriginText(const CaKey& key);

// SHA-1 over RID, index, modulus and exponent.
std::string CaKeyChecksum(const CaKey& key);

// The shipped table.
std::span<const CaKeyRow> ShippedCaKeyRows();

// Adds the rows (the shipped table, or a copy of it) to the set, each
// checked against its checksum. A row whose fields are not hex is refused
// like a checksum that does not match.
void LoadCaKeyRows(std::span<const CaKeyRow> rows, CaKeySet& set);

// The set of the shipped table alone.
CaKeySet ShippedCaKeys();

// Adds the keys of the text of a user's key file to the set; see above.
bool ReadCaKeyFile(const std::string& text, CaKeySet& set, std::string& problem);

// The key in use for the RID and index; nullptr when there is none.
// replaced names the keys it replaced ("the shipped test key"), empty when
// it is the only one.
const CaKey* FindCaKey(const CaKeySet& set, const std::string& rid, std::uint8_t index,
                       std::string& replaced);

}  // namespace keymint
