// SPDX-License-Identifier: Apache-2.0
#include "payment/keyblock/KeyBlockHeader.h"

#include <cstdio>

#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlockTables.h"

namespace keymint {

namespace {

// Turns the text of a key block into its parts and writes a header back as text. ReadKeyBlock
// drives the reading: ReadFixedHeader checks the first 16 characters and yields the optional-block
// count, then ReadOptional runs once per counted block, moving a shared position forward. What
// lies between that position and the MAC is key data. The MAC's place is counted back from the end
// of the text, so the version has to be known before anything after the fixed header is read.
// Reading stops at the first fault, with its description left in problem.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAlphanumeric(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The caller must have checked that c is a hex digit: any character outside 0-9 and A-F is treated
// as a lower-case digit.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// The number written by text (decimal or hex); false when a character is
// not a digit of that base.
bool ReadNumber(const std::string& text, bool hex, std::size_t& value) {
    value = 0;
    for (const char c : text) {
        if (hex ? !IsHexDigit(c) : !IsDigit(c)) return false;
        // Each digit shifts the earlier ones up by one place: hex "1C" gives 1, then 1 * 16 + 12 =
        // 28. Overflow is not tested; the longest text passed in this file is eight hex digits.
        value = value * (hex ? 16 : 10) + static_cast<std::size_t>(HexValue(c));
    }
    return !text.empty();
}

// Text of the block as messages quote it, its control bytes as hex.
std::string Quoted(const std::string& text) { return QuotedText(text, '"'); }

std::string Plural(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The width is a minimum, not a limit: Hex(10, 2) gives "0A", but Hex(256, 2) gives "100". A
// caller filling a fixed field must make sure that the value fits.
std::string Hex(std::size_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*zX", digits, value);
    return text;
}

std::string Decimal(std::size_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*zu", digits, value);
    return text;
}

// "optional block 2 (KS)": how messages name a block.
std::string BlockName(std::size_t index, const std::string& id) {
    return "optional block " + std::to_string(index + 1) + (id.empty() ? "" : " (" + id + ")");
}

// Reads the optional block at pos, which must end by limit; advances pos.
KeyBlockFault ReadOptional(const std::string& block, std::size_t index, std::size_t limit,
                           std::size_t& pos, KeyBlockOptional& optional, std::string& problem) {
    const std::size_t start = pos;
    // Shared by the four length checks below. The subtraction cannot wrap, since the caller starts
    // at or before limit and pos never passes it. Until optional.id is set, the message names the
    // block by number alone.
    auto pastEnd = [&](std::size_t needed) {
        problem = BlockName(index, optional.id) + " needs " + Plural(needed, "character") +
                  " from position " + std::to_string(start + 1) + ", but only " +
                  std::to_string(limit - start) + " stand before the MAC";
        return KeyBlockFault::OptionalPastEnd;
    };
    if (start + 4 > limit) return pastEnd(4);
    const std::string id = block.substr(start, 2);
    if (!IsAlphanumeric(id[0]) || !IsAlphanumeric(id[1])) {
        problem = BlockName(index, "") + ": its ID " + Quoted(id) + " is not two letters or digits";
        return KeyBlockFault::OptionalMalformed;
    }
    optional.id = id;
    std::size_t length = 0;
    std::size_t fields = 4;
    const std::string lengthField = block.substr(start + 2, 2);
    if (!ReadNumber(lengthField, true, length)) {
        problem = BlockName(index, id) + ": its length field " + Quoted(lengthField) +
                  " is not two hex digits";
        return KeyBlockFault::OptionalMalformed;
    }
    // No block can really be 0 long, as its ID and length field count too, so "00" is free to mark
    // the extended form. Example: "KS00020CABCD" has 2 length digits, "0C" = 12 characters in all,
    // 8 of them before the data "ABCD".
    if (length == 0) {
        // The extended form: "00", the number of length digits, the length.
        if (start + 6 > limit) return pastEnd(6);
        const std::string digitsField = block.substr(start + 4, 2);
        std::size_t digits = 0;
        // Eight digits at most keep the length within 32 bits, so ReadNumber cannot overflow on
        // it.
        if (!ReadNumber(digitsField, true, digits) || digits == 0 || digits > 8) {
            problem = BlockName(index, id) + ": extended length form with a length of length " +
                      Quoted(digitsField) + " (two hex digits, 01 to 08)";
            return KeyBlockFault::OptionalMalformed;
        }
        fields = 6 + digits;
        if (start + fields > limit) return pastEnd(fields);
        const std::string longField = block.substr(start + 6, digits);
        if (!ReadNumber(longField, true, length)) {
            problem = BlockName(index, id) + ": its extended length " + Quoted(longField) +
                      " is not hex digits";
            return KeyBlockFault::OptionalMalformed;
        }
        optional.extendedDigits = digits;
    }
    // Keeps the subtraction for the data from wrapping below zero. A length equal to fields passes
    // and gives a block with empty data.
    if (length < fields) {
        problem = BlockName(index, id) + ": its length " + std::to_string(length) +
                  " is shorter than its own ID and length field (" + std::to_string(fields) + ")";
        return KeyBlockFault::OptionalMalformed;
    }
    // Compared with the room left rather than as start + length, so a huge extended length cannot
    // overflow the sum.
    if (length > limit - start) return pastEnd(length);
    optional.data = block.substr(start + fields, length - fields);
    // pos moves only on success. After a fault it still marks where the block began, which
    // ReadKeyBlock relies on to tell key data from a damaged block.
    pos = start + length;
    return KeyBlockFault::None;
}

// Whether an optional block seems to begin at pos: an ID that is not hex
// (key data is) followed by a hex length.
bool LooksLikeOptional(const std::string& block, std::size_t pos) {
    if (pos + 4 > block.size()) return false;
    const char a = block[pos], b = block[pos + 1];
    // One non-hex character in the ID is enough: "KB10" matches through its K, while "3F10" could
    // be key data and does not match.
    return IsAlphanumeric(a) && IsAlphanumeric(b) && !(IsHexDigit(a) && IsHexDigit(b)) &&
           IsHexDigit(block[pos + 2]) && IsHexDigit(block[pos + 3]);
}

// Whether everything from pos on is hex digits, as key data and MAC are.
bool AllHex(const std::string& block, std::size_t pos) {
    for (std::size_t i = pos; i < block.size(); ++i) {
        if (!IsHexDigit(block[i])) return false;
    }
    return true;
}

// Takes two digits per byte, so "4F" becomes 4 * 16 + 15 = 79. The caller passes an even number of
// digits, already checked as hex; a last odd digit would be dropped.
std::string HexToBinary(const std::string& hex) {
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
    return bytes;
}

// Fills header field by field, so after a fault the fields already read stay set and the rest keep
// their defaults. count is set from the text here and is not stored in the header.
KeyBlockFault ReadFixedHeader(const std::string& block, KeyBlockHeader& header, std::size_t& count,
                              std::string& problem) {
    if (block.size() < kKeyBlockFixedHeader) {
        problem = "the block has " + Plural(block.size(), "character") +
                  ", fewer than the 16 of a key block's header";
        return KeyBlockFault::TooShort;
    }
    std::size_t bad = 0;
    if (!PrintableAscii(block.substr(0, kKeyBlockFixedHeader), bad)) {
        problem = "header character " + std::to_string(bad + 1) + " is byte " +
                  Hex(static_cast<unsigned char>(block[bad]), 2) +
                  ", not printable ASCII as a header must be";
        return KeyBlockFault::HeaderCharacter;
    }
    header.version = block[0];
    // ReadKeyBlock dereferences the row of this version without a test of its own, so an unknown
    // version must end the reading here.
    if (KeyBlockVersionOf(header.version) == nullptr) {
        problem = "version " + Quoted(block.substr(0, 1)) + " is not " + KeyBlockVersionList();
        return KeyBlockFault::UnknownVersion;
    }
    const std::string lengthField = block.substr(1, 4);
    if (!AllDigits(lengthField)) {
        problem = "the length field " + Quoted(lengthField) + " is not four decimal digits";
        return KeyBlockFault::LengthFieldMalformed;
    }
    // The result can be ignored: the four characters have just been checked as digits.
    ReadNumber(lengthField, false, header.length);
    // Every character counts, so a block with a trailing line break fails here. As the field ends
    // at 9999, no longer block can pass.
    if (header.length != block.size()) {
        problem = "the length field says " + Plural(header.length, "character") +
                  ", but the block has " + std::to_string(block.size());
        return KeyBlockFault::LengthMismatch;
    }
    header.usage = block.substr(5, 2);
    header.algorithm = block[7];
    header.mode = block[8];
    header.keyVersion = block.substr(9, 2);
    header.exportability = block[11];
    const std::string countField = block.substr(12, 2);
    if (!ReadNumber(countField, false, count)) {
        problem = "the optional-block count " + Quoted(countField) + " is not two decimal digits";
        return KeyBlockFault::CountMalformed;
    }
    header.reserved = block.substr(14, 2);
    return KeyBlockFault::None;
}

}  // namespace

// Counts the ID and length fields as well as the data, as the length field itself does. With 16
// characters of data the normal form takes 4 + 16 = 20, and the extended form with 4 digits takes
// 6 + 4 + 16 = 26.
std::size_t KeyBlockOptional::Size() const {
    return (extendedDigits == 0 ? 4 : 6 + extendedDigits) + data.size();
}

// The header alone, unlike the length field, which also counts the key data and the MAC.
std::size_t KeyBlockHeader::Size() const {
    std::size_t size = kKeyBlockFixedHeader;
    for (const auto& optional : optionalBlocks) size += optional.Size();
    return size;
}

bool PrintableAscii(const std::string& text, std::size_t& badPosition) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E) {
            badPosition = i;
            return false;
        }
    }
    return true;
}

KeyBlockFault ReadKeyBlock(const std::string& block, KeyBlockParts& parts, std::string& problem) {
    // Clears what an earlier call left, so that after a fault the parts hold nothing of another
    // block.
    parts = {};
    KeyBlockHeader& header = parts.header;
    std::size_t count = 0;
    KeyBlockFault fault = ReadFixedHeader(block, header, count, problem);
    if (fault != KeyBlockFault::None) return fault;
    const KeyBlockVersionFacts& shape = *KeyBlockVersionOf(header.version);
    const std::size_t macDigits = 2 * shape.macLength;
    // Must come before limit is computed, or the subtraction could wrap. It also ensures that
    // limit is not before the end of the fixed header.
    if (block.size() < kKeyBlockFixedHeader + macDigits) {
        problem = "the block has " + Plural(block.size(), "character") + ", too short for its " +
                  "16-character header and a " + std::to_string(macDigits) + "-digit MAC";
        return KeyBlockFault::TooShort;
    }
    const std::size_t limit = block.size() - macDigits;
    std::size_t pos = kKeyBlockFixedHeader;
    for (std::size_t i = 0; i < count; ++i) {
        KeyBlockOptional optional;
        const std::size_t start = pos;
        fault = ReadOptional(block, i, limit, pos, optional, problem);
        // Example: the header counts 2 blocks but one is there, and key data "3FA1..." follows.
        // "3F" passes as an ID and "A1" as a length of 161, which may run past the limit; since
        // only hex is left, the count is named as the cause instead of a damaged block.
        if (fault != KeyBlockFault::None && AllHex(block, pos)) {
            // Key data where a block should stand: the count is too high.
            problem = "the header counts " + Plural(count, "optional block") + ", but only " +
                      std::to_string(i) + " stand" + (i == 1 ? "s" : "") + " before the key data";
            return KeyBlockFault::CountMismatch;
        }
        if (fault != KeyBlockFault::None) return fault;
        std::size_t bad = 0;
        // ReadOptional tests the ID and length digits but not the data, so this check covers the
        // data. bad counts from the block's start, hence start + bad + 1 for the position in the
        // whole text.
        if (!PrintableAscii(block.substr(start, pos - start), bad)) {
            problem = BlockName(i, optional.id) + ": character " + std::to_string(start + bad + 1) +
                      " is byte " + Hex(static_cast<unsigned char>(block[start + bad]), 2) +
                      ", not printable ASCII as a header must be";
            return KeyBlockFault::HeaderCharacter;
        }
        header.optionalBlocks.push_back(optional);
    }
    // The opposite case, a count that is too low. Without the pos < limit test, the first
    // characters of the MAC could be looked at as a block.
    if (LooksLikeOptional(block, pos) && pos < limit) {
        problem = "the header counts " + Plural(count, "optional block") + ", but another (" +
                  block.substr(pos, 2) + ") follows at position " + std::to_string(pos + 1);
        return KeyBlockFault::CountMismatch;
    }
    // Taken from the text as received, not rebuilt: WriteKeyBlockHeader writes hex lengths in
    // upper case, so a length given as "1c" would come out as "1C" and change the characters the
    // MAC covers.
    parts.headerText = block.substr(0, pos);
    for (std::size_t i = pos; i < block.size(); ++i) {
        if (!IsHexDigit(block[i])) {
            problem = std::string(i < limit ? "the key data" : "the MAC") + ": character " +
                      std::to_string(i + 1) + " is not a hex digit";
            return KeyBlockFault::NotHex;
        }
    }
    const std::size_t dataDigits = limit - pos;
    // Needs its own test, because 0 is a multiple of every block size and would pass the next one.
    if (dataDigits == 0) {
        problem = "the block holds no key data between its header and its MAC";
        return KeyBlockFault::NotWholeBlocks;
    }
    // For version B a cipher block is 8 bytes or 16 digits: 48 digits are three blocks, while 40
    // leave 8 over and are refused.
    if (dataDigits % (2 * shape.cipherBlock) != 0) {
        problem = "the key data has " + Plural(dataDigits, "hex digit") + ", not whole " +
                  std::to_string(shape.cipherBlock) + "-byte blocks of " +
                  std::to_string(2 * shape.cipherBlock) + " digits";
        return KeyBlockFault::NotWholeBlocks;
    }
    parts.keyData = HexToBinary(block.substr(pos, dataDigits));
    parts.mac = HexToBinary(block.substr(limit));
    return KeyBlockFault::None;
}

std::string WriteKeyBlockHeader(const KeyBlockHeader& header) {
    std::string text;
    text += header.version;
    // Written as given, not computed: the caller sets it to the length of the whole text, key data
    // and MAC included.
    text += Decimal(header.length, 4);
    text += header.usage;
    text += header.algorithm;
    text += header.mode;
    text += header.keyVersion;
    text += header.exportability;
    // Taken from the list itself, so the count agrees with the blocks written below.
    text += Decimal(header.optionalBlocks.size(), 2);
    text += header.reserved;
    for (const auto& optional : header.optionalBlocks) {
        text += optional.id;
        if (optional.extendedDigits == 0) {
            // Two digits hold at most 255. A longer block needs extendedDigits set beforehand, or
            // a third digit would shift everything after it.
            text += Hex(optional.Size(), 2);
        } else {
            // With 4 length digits and 16 characters of data, Size() is 26 and the field reads
            // "00", "04", "001A".
            text += "00" + Hex(optional.extendedDigits, 2) +
                    Hex(optional.Size(), static_cast<int>(optional.extendedDigits));
        }
        text += optional.data;
    }
    return text;
}

}  // namespace keymint
