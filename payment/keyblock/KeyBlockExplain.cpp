// SPDX-License-Identifier: Apache-2.0
#include "payment/keyblock/KeyBlockExplain.h"

#include <cstdio>

#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Ksn.h"
#include "payment/keyblock/KeyBlockTables.h"

namespace keymint {

namespace {

// Empty text fails as well, so a caller never sees an empty string pass as digits. Without the
// empty test, find_first_not_of would find nothing wrong in it and the answer would be true.
bool AllOf(const std::string& text, const char* allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

bool IsHexText(const std::string& text) { return AllOf(text, "0123456789ABCDEFabcdef"); }

// The bytes of text of whole hex pairs; false for any other text.
bool HexBytes(const std::string& text, std::string& bytes) {
    // The digits and the even count are both settled before HexToBytes runs, so bytes is left
    // untouched when the answer is false. "0A1" fails on its odd length, "" in IsHexText.
    if (!IsHexText(text) || text.size() % 2 != 0) return false;
    bytes = HexToBytes(text);
    return true;
}

// Upper-case hex of bytes, without blanks, as the header writes it.
std::string HexText(const std::string& bytes) {
    std::string text = BytesToHex(bytes);
    std::erase(text, ' ');
    return text;
}

// The KSN of a KS block (20 hex digits, Triple-DES DUKPT; 24, AES DUKPT),
// taken apart by payment/Ksn.
std::vector<KeyBlockField> KeySerialNumberParts(const std::string& text) {
    std::string bytes;
    Ksn ksn;
    // Parse runs only when HexBytes has filled bytes. Either failure ends in the same single row
    // with the raw text, so ksn is read below only after a successful parse.
    if (!HexBytes(text, bytes) || Ksn::Parse(bytes, ksn) != DukptError::None)
        return {{"key serial number", text,
                 "not 20 hex digits (TDES DUKPT) or 24 (AES DUKPT): shown as it stands"}};
    const std::string counter = std::to_string(ksn.Counter());
    const std::string counterBits = std::to_string(CounterBits(ksn.Scheme())) + " bits";
    // The scheme that Parse settled on picks the rows. Triple-DES gets a fourth one, the initial
    // KSN, which the AES rows below do without.
    if (ksn.Scheme() == DukptScheme::Tdes)
        return {
            {"key set identifier", HexText(ksn.KeySetId()), "identifies the BDK (TDES DUKPT)"},
            {"device identifier", ksn.DeviceIdText(), "19 bits"},
            {"transaction counter", counter, counterBits},
            {"initial KSN", HexText(ksn.InitialKeyId()), "the counter bits cleared"},
        };
    return {
        {"BDK identifier", HexText(ksn.KeySetId()), "AES DUKPT"},
        {"derivation identifier", ksn.DeviceIdText(), ""},
        {"transaction counter", counter, counterBits},
    };
}

// The initial key ID of an IK block (16 hex digits): an AES KSN's first
// two parts, taken apart by payment/Ksn.
std::vector<KeyBlockField> InitialKeyIdParts(const std::string& id) {
    std::string bytes;
    Ksn ksn;
    // The length test must stand before the padding: the subtraction is unsigned and would wrap
    // for an ID longer than a whole AES KSN. The zero bytes fill the counter's place so that Parse
    // gets a full-length KSN; the counter is then left out of the rows, since the block does not
    // carry one.
    if (!HexBytes(id, bytes) || bytes.size() != Ksn::kAesInitialKeyIdLength ||
        Ksn::Parse(DukptScheme::Aes, bytes + std::string(Ksn::kAesLength - bytes.size(), '\0'),
                   ksn) != DukptError::None)
        return {{"initial key identifier", id, "not 16 hex digits: shown as it stands"}};
    return {{"BDK identifier", HexText(ksn.KeySetId()), "AES DUKPT"},
            {"derivation identifier", ksn.DeviceIdText(), ""}};
}

// "00" the zeros method, "01" CMAC, then the check value (ANSI X9.24-1:2017).
std::vector<KeyBlockField> CheckValueParts(const std::string& data) {
    // Data shorter than two characters does not throw here: substr from 0 gives what there is, so
    // "0" becomes the method "0" and is reported as unknown.
    const std::string method = data.substr(0, 2);
    // The size guard is needed because substr(2) throws on data shorter than two characters.
    // "00A1B2C3" splits into method "00" and value "A1B2C3".
    const std::string value = data.size() > 2 ? data.substr(2) : "";
    const char* meaning = method == "00"   ? "zeros: the key enciphers a zero block (legacy)"
                          : method == "01" ? "CMAC of a zero block"
                                           : "unknown method";
    // A missing check value is also marked "not hex digits", because IsHexText is false for empty
    // text. An unknown method does not hide the value.
    return {{"method", method, meaning},
            {"check value", value, IsHexText(value) ? "" : "not hex digits"}};
}

// The caller must have checked that the characters are digits, since stoi throws on text that
// starts with none. It reads base 10, so a leading zero is harmless: "08" gives 8.
int DecimalAt(const std::string& data, std::size_t pos, std::size_t digits) {
    return std::stoi(data.substr(pos, digits));
}

// The first field of a time stamp that no calendar or clock has ("month
// 13", "day 30" of February 2025), or "" for a real moment. Second 60 is a
// leap second.
std::string ImpossibleField(const std::string& data) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = DecimalAt(data, 0, 4);
    const int month = DecimalAt(data, 4, 2);
    const int day = DecimalAt(data, 6, 2);
    // This return has to come before the table is read: month 00 would index kDays at -1 and month
    // 13 at 12, both outside its twelve entries.
    if (month < 1 || month > 12) return "month " + data.substr(4, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February 2024 gets 28 + 1 = 29 days; 1900 is divisible by 100 but not by 400 and keeps 28,
    // while 2000 gets 29.
    const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > days) return "day " + data.substr(6, 2);
    // Only upper limits are tested from here on, as two decimal digits cannot be negative and 00
    // is valid for hour, minute and second.
    if (DecimalAt(data, 8, 2) > 23) return "hour " + data.substr(8, 2);
    if (DecimalAt(data, 10, 2) > 59) return "minute " + data.substr(10, 2);
    if (DecimalAt(data, 12, 2) > 60) return "second " + data.substr(12, 2);
    return "";
}

std::vector<KeyBlockField> TimeStampParts(const std::string& data) {
    // The size test comes first so that data[14] exists, and the digit test protects the stoi
    // calls in ImpossibleField.
    if (data.size() != 15 || !AllOf(data.substr(0, 14), "0123456789") || data[14] != 'Z')
        return {{"time", data, "not in the form YYYYMMDDhhmmssZ: shown as it stands"}};
    const std::string impossible = ImpossibleField(data);
    if (!impossible.empty())
        return {{"time", data, "not a date and time (" + impossible + "): shown as it stands"}};
    // "20250228093000Z" becomes "2025-02-28 09:30:00 UTC"; the value column keeps the raw form.
    const std::string when = data.substr(0, 4) + "-" + data.substr(4, 2) + "-" + data.substr(6, 2) +
                             " " + data.substr(8, 2) + ":" + data.substr(10, 2) + ":" +
                             data.substr(12, 2) + " UTC";
    return {{"time", data, when}};
}

std::vector<KeyBlockField> HashParts(const std::string& data) {
    // clang-format off
    static const std::vector<KeyBlockCode> hashes = {
        {"10", "SHA-1"}, {"20", "SHA-224"}, {"21", "SHA-256"}, {"22", "SHA-384"},
        {"23", "SHA-512"}, {"24", "SHA-512/224"}, {"25", "SHA-512/256"},
    };
    // clang-format on
    return {{"hash", data, KeyBlockMeaning(hashes, data)}};
}

// A version ("01"), then one group of five characters per derivation the
// key allows: key usage (2), algorithm, mode of use, exportability.
std::vector<KeyBlockField> DerivationParts(const std::string& data) {
    // Sizes below 2 are caught first because size() - 2 is unsigned and would wrap. "01" alone
    // passes and yields just the version row.
    if (data.size() < 2 || (data.size() - 2) % 5 != 0)
        return {{"derivations", data, "not a version and groups of 5 characters"}};
    std::vector<KeyBlockField> parts = {{"version", data.substr(0, 2), ""}};
    // With 12 characters the groups start at 2 and 7 and are numbered 1 and 2. The check above
    // ensures that the last group is complete, so the substr calls on it stay in range.
    for (std::size_t pos = 2, n = 1; pos < data.size(); pos += 5, ++n) {
        const std::string group = data.substr(pos, 5);
        // A group such as "P0TEN" is looked up as usage P0, algorithm T, mode E and exportability
        // N, with the meanings joined by semicolons.
        parts.push_back({"derivation " + std::to_string(n), group,
                         KeyBlockMeaning(KeyBlockUsages(), group.substr(0, 2)) + "; " +
                             KeyBlockMeaning(KeyBlockAlgorithms(), group.substr(2, 1)) + "; " +
                             KeyBlockMeaning(KeyBlockModes(), group.substr(3, 1)) + "; " +
                             KeyBlockMeaning(KeyBlockExportabilities(), group.substr(4, 1))});
    }
    return parts;
}

// Four is a minimum width: 80 gives "0080", while 12345 keeps its five digits. The buffer has room
// for the 20 digits of a 64-bit size and the terminator.
std::string FourDigits(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%04zu", value);
    return text;
}

std::string ReservedMeaning(const std::string& reserved) {
    return reserved == "00" ? "reserved, 00 as the standard sets it"
                            : "reserved: the standard sets 00 here";
}

}  // namespace

std::string KeyVersionMeaning(const std::string& keyVersion) {
    if (keyVersion == "00") return "no key version";
    // The size test guards the read of keyVersion[1]. Only a lower-case c marks a component; "C1"
    // is shown as a key version.
    if (keyVersion.size() == 2 && keyVersion[0] == 'c')
        return std::string("component ") + keyVersion[1] + " of a key";
    return "key version " + keyVersion;
}

std::vector<KeyBlockField> ExplainKeyBlockHeader(const KeyBlockHeader& h) {
    // The count comes from the blocks held in the header and is padded to two digits below, so 3
    // is shown as "03" and 12 as "12".
    const std::size_t count = h.optionalBlocks.size();
    return {
        {"version", std::string(1, h.version),
         KeyBlockMeaning(KeyBlockVersions(), std::string(1, h.version))},
        {"length", FourDigits(h.length), "characters in the whole block"},
        {"key usage", h.usage, KeyBlockMeaning(KeyBlockUsages(), h.usage)},
        {"algorithm", std::string(1, h.algorithm),
         KeyBlockMeaning(KeyBlockAlgorithms(), std::string(1, h.algorithm))},
        {"mode of use", std::string(1, h.mode),
         KeyBlockMeaning(KeyBlockModes(), std::string(1, h.mode))},
        {"key version", h.keyVersion, KeyVersionMeaning(h.keyVersion)},
        {"exportability", std::string(1, h.exportability),
         KeyBlockMeaning(KeyBlockExportabilities(), std::string(1, h.exportability))},
        {"optional blocks", (count < 10 ? "0" : "") + std::to_string(count),
         count == 0 ? "none" : std::to_string(count) + " after the fixed header"},
        {"reserved", h.reserved, ReservedMeaning(h.reserved)},
    };
}

KeyBlockOptionalExplained ExplainKeyBlockOptional(const KeyBlockOptional& optional) {
    // The parts start empty and stay so for an ID that no branch below handles; the caller still
    // gets the ID, the looked-up name and the raw data.
    KeyBlockOptionalExplained explained{
        optional.id, KeyBlockMeaning(KeyBlockOptionalIds(), optional.id), optional.data, {}};
    const std::string& id = optional.id;
    const std::string& data = optional.data;
    if (id == "KS")
        explained.parts = KeySerialNumberParts(data);
    else if (id == "IK")
        explained.parts = InitialKeyIdParts(data);
    else if (id == "KC" || id == "KP")
        explained.parts = CheckValueParts(data);
    else if (id == "TS")
        explained.parts = TimeStampParts(data);
    else if (id == "HM")
        explained.parts = HashParts(data);
    else if (id == "DA")
        explained.parts = DerivationParts(data);
    else if (id == "PB")
        explained.parts = {{"padding", std::to_string(data.size()) + " characters",
                            "fills the header to whole cipher blocks"}};
    return explained;
}

}  // namespace keymint
