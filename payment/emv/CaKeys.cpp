// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/CaKeys.h"

#include <algorithm>
#include <sstream>

#include "codecs/TextFaults.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Digest.h"
#include "payment/emv/OdaCertificate.h"

namespace keymint {
namespace {

// The schemes' published test keys, with the checksums published beside
// them. No live key is shipped: a live key needs two published sources that
// agree, and users bring theirs with a key file.
// clang-format off
constexpr CaKeyRow kShipped[] = {
    {"A000000003", "94", "03",
     "ACD2B12302EE644F3F835ABD1FC7A6F62CCE48FFEC622AA8EF062BEF6FB8BA8BC68BBF6AB5870EED579BC3973E121303"
     "D34841A796D6DCBC41DBF9E52C4609795C0CCF7EE86FA1D5CB041071ED2C51D2202F63F1156C58A92D38BC60BDF424E1"
     "776E2BC9648078A03B36FB554375FC53D57C73F5160EA59F3AFC5398EC7B67758D65C9BFF7828B6B82D4BE124A416AB7"
     "301914311EA462C19F771F31B3B57336000DFF732D3B83DE07052D730354D297BEC72871DCCF0E193F171ABA27EE464C"
     "6A97690943D59BDABB2A27EB71CEEBDAFA1176046478FD62FEC452D5CA393296530AA3F41927ADFE434A2DF2AE3054F8"
     "840657A26E0FC617",
     "C4A3C43CCF87327D136B804160E47D43B60E6E0F"},
    {"A000000004", "EF", "03",
     "A191CB87473F29349B5D60A88B3EAEE0973AA6F1A082F358D849FDDFF9C091F899EDA9792CAF09EF28F5D22404B88A22"
     "93EEBBC1949C43BEA4D60CFD879A1539544E09E0F09F60F065B2BF2A13ECC705F3D468B9D33AE77AD9D3F19CA40F23DC"
     "F5EB7C04DC8F69EBA565B1EBCB4686CD274785530FF6F6E9EE43AA43FDB02CE00DAEC15C7B8FD6A9B394BABA419D3F6D"
     "C85E16569BE8E76989688EFEA2DF22FF7D35C043338DEAA982A02B866DE5328519EBBCD6F03CDD686673847F84DB651A"
     "B86C28CF1462562C577B853564A290C8556D818531268D25CC98A4CC6A0BDFFFDA2DCCA3A94C998559E307FDDF915006"
     "D9A987B07DDAEB3B",
     "21766EBB0EE122AFB65D7845B73DB46BAB65427A"},
};
// clang-format on

// EMV's largest CA key has 1984 bits; exponents are 1 or 3 bytes.
constexpr std::size_t kMaxModulus = 248;
constexpr std::size_t kMaxExponent = 3;

// Compares the raw RID bytes and index, so the spelling of the hex in a file, such as its letter
// case, plays no part.
bool SameName(const CaKey& a, const CaKey& b) { return a.rid == b.rid && a.index == b.index; }

// Checks the key's checksum, then that EMV allows it, and adds it; a key in
// use under the same name is replaced.
void Add(CaKey key, CaKeySet& set) {
    // The name is built while key is still whole; further down key is moved into the set.
    const std::string name = CaKeyName(key.rid, key.index);
    if (key.checksum.empty())
        key.check = CaKeyCheck::NotGiven;
    else
        key.check =
            CaKeyChecksum(key) == key.checksum ? CaKeyCheck::Verified : CaKeyCheck::Mismatch;
    // This default wording serves the mismatch case; a key that fails the EMV check overwrites it
    // with its own problem.
    std::string note = "the checksum does not match the key";
    if (key.check == CaKeyCheck::Mismatch) {
        key.refusal = "its checksum does not match";
    } else if (std::string problem = OdaKeyProblem({key.modulus, key.exponent}); !problem.empty()) {
        // Replaces Verified or NotGiven: a matching checksum does not save a key that EMV rules
        // out. The check is not reached after a mismatch, so that reason stands alone.
        key.check = CaKeyCheck::NotEmv;
        key.refusal = note = std::move(problem);
    }
    // A refused key returns before the replacement loop below. A faulty line in a user's file
    // therefore cannot push out a working key of the same name; the refused key is still listed,
    // with its note.
    if (CaKeyRefused(key)) {
        key.inUse = false;
        set.notes.push_back("CA key " + name + " (" + CaKeyOriginText(key) + "): " + note +
                            ": refused");
        set.keys.push_back(std::move(key));
        return;
    }
    // Keeps the rule that at most one key of a name is in use. The new key is not in the set yet,
    // so it cannot match itself, and earlier ones are switched off rather than erased, which lets
    // FindCaKey report what was replaced.
    for (CaKey& earlier : set.keys) {
        if (!earlier.inUse || !SameName(earlier, key)) continue;
        earlier.inUse = false;
        set.notes.push_back("CA key " + name + " names two keys: the " + CaKeyOriginText(earlier) +
                            " and the " + CaKeyOriginText(key) + "; the " + CaKeyOriginText(key) +
                            " is used");
    }
    set.keys.push_back(std::move(key));
}

// One hex field of a line: exactly a length in the range.
bool ReadField(const std::string& text, const char* name, std::size_t least, std::size_t most,
               std::string& bytes, std::string& problem) {
    // Strict reading turns faulty text away here, and the reader's problem gets the field's name
    // in front.
    if (!ReadHexText(text, TextReading::Strict, bytes, problem)) {
        problem = std::string(name) + ": " + problem;
        return false;
    }
    if (bytes.size() < least || bytes.size() > most) {
        // The allowed length is one number when both limits agree, "it has 5" for a RID, and a
        // range otherwise, "it has 1 to 3" for an exponent.
        problem = std::string(name) + ": " + ByteCount(bytes.size()) + "; it has " +
                  (least == most ? std::to_string(least)
                                 : std::to_string(least) + " to " + std::to_string(most));
        return false;
    }
    return true;
}

// The key of a line's fields (RID INDEX EXPONENT MODULUS [CHECKSUM]).
bool KeyOf(const std::vector<std::string>& fields, CaKey& key, std::string& problem) {
    // Four fields leave key.checksum empty, which Add later records as NotGiven.
    if (fields.size() != 4 && fields.size() != 5) {
        problem = std::to_string(fields.size()) +
                  " fields; a key is RID INDEX EXPONENT MODULUS [CHECKSUM]";
        return false;
    }
    std::string index;
    // The chain stops at the first bad field, so problem describes that one; the fields before it
    // are already stored in key, which is then only partly filled.
    if (!ReadField(fields[0], "RID", 5, 5, key.rid, problem) ||
        !ReadField(fields[1], "INDEX", 1, 1, index, problem) ||
        !ReadField(fields[2], "EXPONENT", 1, kMaxExponent, key.exponent, problem) ||
        !ReadField(fields[3], "MODULUS", 1, kMaxModulus, key.modulus, problem) ||
        (fields.size() == 5 &&
         !ReadField(fields[4], "CHECKSUM", kSha1Length, kSha1Length, key.checksum, problem)))
        return false;
    // ReadField has held the index to exactly one byte, so index[0] exists. The cast keeps 94 hex
    // as 148 where char is signed.
    key.index = static_cast<std::uint8_t>(index[0]);
    return true;
}

}  // namespace

const char* CaKeyCheckText(CaKeyCheck check) {
    switch (check) {
        case CaKeyCheck::Verified:
            return "verified";
        case CaKeyCheck::NotGiven:
            return "no checksum given";
        case CaKeyCheck::Mismatch:
            return "does not match: refused";
        case CaKeyCheck::NotEmv:
            return "not an EMV key: refused";
    }
    // Reached only by a value outside the enumeration; each named one returns above.
    return "";
}

// Not the opposite of inUse: a replaced key is out of use as well, yet was not refused, and
// FindCaKey has to tell the two apart.
bool CaKeyRefused(const CaKey& key) {
    return key.check == CaKeyCheck::Mismatch || key.check == CaKeyCheck::NotEmv;
}

std::string CaKeyName(const std::string& rid, std::uint8_t index) {
    std::string name = BytesToHex(rid + static_cast<char>(index));
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    // With the blanks gone each byte is two digits, so a 5-byte RID ends at digit 10 and
    // A00000000394 becomes "A000000003 94".
    return name.insert(rid.size() * 2, " ");
}

std::string CaKeyOriginText(const CaKey& key) {
    if (key.origin == CaKeyOrigin::UserFile) return "key file line " + std::to_string(key.line);
    return "shipped test key";
}

std::string CaKeyChecksum(const CaKey& key) {
    // The modulus comes before the exponent here, the reverse of their order in a key file line.
    // The index goes in as one raw byte, not as hex text; a change to either would make every
    // published checksum fail.
    return Sha1(key.rid + static_cast<char>(key.index) + key.modulus + key.exponent);
}

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const CaKeyRow> ShippedCaKeyRows() { return kShipped; }

void LoadCaKeyRows(std::span<const CaKeyRow> rows, CaKeySet& set) {
    for (const CaKeyRow& row : rows) {
        CaKey key;
        std::string problem;
        // A row always supplies five fields, so unlike a line of the user's file it cannot go
        // without a checksum. None of its pointers may be null, since each becomes a string.
        if (!KeyOf({row.rid, row.index, row.exponent, row.modulus, row.checksum}, key, problem)) {
            // A damaged row is refused like a checksum that fails.
            key.check = CaKeyCheck::Mismatch;
            key.inUse = false;
            key.refusal = problem;
            // Uses the row's own text because key.rid and key.index may not have been read when
            // KeyOf failed.
            set.notes.push_back(std::string("CA key ") + row.rid + " " + row.index +
                                " (shipped test key): " + problem + ": refused");
            set.keys.push_back(std::move(key));
            continue;
        }
        Add(std::move(key), set);
    }
}

CaKeySet ShippedCaKeys() {
    CaKeySet set;
    LoadCaKeyRows(kShipped, set);
    return set;
}

bool ReadCaKeyFile(const std::string& text, CaKeySet& set, std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    // Each line is counted, blank and comment lines too, so the number in a message is the one an
    // editor shows.
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        // Without a # find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> fields;
        // Splitting at white space also drops the carriage return that a file with Windows line
        // ends leaves on each line.
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.empty()) continue;
        CaKey key;
        key.origin = CaKeyOrigin::UserFile;
        key.line = number;
        // The first unreadable line ends the reading, whereas a key refused by Add only leaves a
        // note and the loop goes on.
        if (!KeyOf(fields, key, problem)) {
            problem = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        Add(std::move(key), set);
    }
    return true;
}

const CaKey* FindCaKey(const CaKeySet& set, const std::string& rid, std::uint8_t index,
                       std::string& replaced) {
    replaced.clear();
    const CaKey* found = nullptr;
    for (const CaKey& key : set.keys) {
        // Refused keys are passed over entirely, so they are neither found nor named among the
        // replaced ones.
        if (key.rid != rid || key.index != index || CaKeyRefused(key)) continue;
        if (key.inUse)
            found = &key;
        else
            replaced += (replaced.empty() ? "the " : " and the ") + CaKeyOriginText(key);
    }
    // The list has a meaning only beside the key that did the replacing.
    if (found == nullptr) replaced.clear();
    return found;
}

}  // namespace keymint
