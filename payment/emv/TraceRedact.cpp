// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/TraceRedact.h"

#include <cstdint>
#include <map>

#include "cipher/SecureWipe.h"
#include "payment/emv/Tlv.h"

namespace keymint {
namespace {

// Keeps the first six and the last four of count digits: where masking
// begins and ends.
constexpr std::size_t kPanHead = 6;
constexpr std::size_t kPanTail = 4;

// Digits are counted from the left, the high half of a byte first: in 41 digit 0 is 4 and digit 1
// is 1.
int Nibble(const std::string& bytes, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(bytes[i / 2]);
    return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

// The other half of the byte stays as it is; value must be within 0 to 15.
void SetNibble(std::string& bytes, std::size_t i, int value) {
    auto b = static_cast<std::uint8_t>(bytes[i / 2]);
    b = i % 2 == 0 ? static_cast<std::uint8_t>((b & 0x0F) | value << 4)
                   : static_cast<std::uint8_t>((b & 0xF0) | value);
    bytes[i / 2] = static_cast<char>(b);
}

// The PAN of BCD digits at the start of value, ended by the nibble end (F
// for 5A, D for track 2) or the value's end.
void MaskBcdPan(std::string& value, int end) {
    std::size_t digits = 0;
    while (digits < value.size() * 2 && Nibble(value, digits) != end) ++digits;
    // 16 digits lose those at 6 to 11; 10 or fewer lose none. The tail is added to i, since digits
    // - kPanTail would wrap round for a short value.
    for (std::size_t i = kPanHead; i + kPanTail < digits; ++i) SetNibble(value, i, 0);
}

// Track 1: "B" PAN "^" NAME "^" ...: the PAN masked, the name Xs.
void MaskTrack1(std::string& value) {
    // The format letter is no digit of the PAN, so it moves the kept head by one.
    // "B4111111111111111^DOE/J^" has its caret at 17; 7 to 12 become 0 and the name X:
    // "B4111110000001111^XXXXX^".
    const std::size_t pan = value.empty() || (value[0] != 'B' && value[0] != 'b') ? 0 : 1;
    const std::size_t caret = value.find('^');
    const std::size_t end = caret == std::string::npos ? value.size() : caret;
    for (std::size_t i = pan + kPanHead; i + kPanTail < end; ++i)
        if (value[i] >= '0' && value[i] <= '9') value[i] = '0';
    // Without a caret the whole value was treated as the PAN and there is no name to cover. With
    // one caret only, the name runs to the end of the value.
    if (caret == std::string::npos) return;
    const std::size_t close = value.find('^', caret + 1);
    const std::size_t nameEnd = close == std::string::npos ? value.size() : close;
    for (std::size_t i = caret + 1; i < nameEnd; ++i) value[i] = 'X';
}

// Masks the secrets of the objects (and their children) in bytes, where
// the objects were read from.
void MaskObjects(const std::vector<TlvObject>& objects, std::string& bytes) {
    for (const TlvObject& object : objects) {
        if (object.constructed) {
            // The children get the same whole buffer, so their offsets too must count from its
            // start and not from their parent's value.
            MaskObjects(object.children, bytes);
            continue;
        }
        const std::size_t at = object.offset + object.tagBytes + object.lengthBytes;
        std::string value = object.value;
        switch (object.tag) {
            case 0x5A:
                MaskBcdPan(value, 0x0F);
                break;
            case 0x57:
            case 0x9F6B:
                MaskBcdPan(value, 0x0D);
                break;
            case 0x56:
                MaskTrack1(value);
                break;
            case 0x5F20:
            case 0x9F0B:
            case 0x9F1F:
                value.assign(value.size(), 'X');
                break;
            default:
                // This continues the for loop, so an object with another tag skips the replace
                // below.
                continue;
        }
        // Each mask keeps the length of the value, so nothing moves and the offsets of the later
        // objects stay right.
        bytes.replace(at, value.size(), value);
    }
}

// A change of one byte of a line's hex.
struct Edit {
    // An index into the decoded bytes of the line, not a column; ApplyEdits turns it into two
    // columns.
    std::size_t byte;
    char value;
};

// The bytes that differ between before and after, placed on their lines
// through the spans.
void PlaceEdits(const std::string& before, const std::string& after,
                const std::vector<TraceSpan>& spans,
                std::map<std::size_t, std::vector<Edit>>& edits) {
    // i runs on through all spans while k starts anew in each. before and after must have the same
    // length. The spans may cover more: those of an answer include its status word, which the data
    // lacks, and the bound on i stops there.
    std::size_t i = 0;
    for (const TraceSpan& span : spans) {
        for (std::size_t k = 0; k < span.count && i < before.size(); ++k, ++i)
            if (before[i] != after[i]) edits[span.line].push_back({span.first + k, after[i]});
    }
}

void RedactExchange(TraceRawExchange& ex, std::map<std::size_t, std::vector<Edit>>& edits) {
    // Byte 5 is the control byte, so a PIN block needs more than 6 bytes of command.
    const bool plaintextVerify =
        ex.command.size() > 6 && ex.command[1] == '\x20' && ex.command[3] == '\x80';
    if (plaintextVerify) {
        std::string zeroed = ex.command;
        // The bound comes from Lc, so an Le after the data is kept. With Lc 08 the bytes 6 to 12
        // become zero and the control byte at 5 stays.
        for (std::size_t i = 6;
             i < zeroed.size() && i < std::size_t{5} + static_cast<std::uint8_t>(zeroed[4]); ++i)
            zeroed[i] = '\0';
        PlaceEdits(ex.command, zeroed, ex.commandSpans, edits);
        SecureWipe(zeroed);
        SecureWipe(ex.command);
    }
    if (ex.answer.size() <= 2) return;
    // The status word is no part of the TLV data and would be read as the start of another object.
    const std::string data = ex.answer.substr(0, ex.answer.size() - 2);
    std::vector<TlvObject> objects;
    TlvReport report;
    ReadTlv(data, {}, objects, report);
    std::string masked = data;
    MaskObjects(objects, masked);
    PlaceEdits(data, masked, ex.answerSpans, edits);
}

bool HasLowerHex(const std::string& line, const std::vector<std::size_t>& digits) {
    // Only the digits' columns are looked at; the letters of a mark such as "send:" must not
    // decide the case.
    for (const std::size_t column : digits)
        if (line[column] >= 'a' && line[column] <= 'f') return true;
    return false;
}

void ApplyEdits(std::string& line, const std::vector<Edit>& edits) {
    // Read before any change. Each edit overwrites two characters in place, so the columns hold
    // for all edits of the line.
    const std::vector<std::size_t> digits = TraceLineDigits(line);
    const char* hex = HasLowerHex(line, digits) ? "0123456789abcdef" : "0123456789ABCDEF";
    for (const Edit& edit : edits) {
        if (2 * edit.byte + 1 >= digits.size()) continue;
        const auto b = static_cast<std::uint8_t>(edit.value);
        line[digits[2 * edit.byte]] = hex[b >> 4];
        line[digits[2 * edit.byte + 1]] = hex[b & 0x0F];
    }
}

}  // namespace

bool RedactTrace(const std::string& text, std::string& redacted, TraceReadError& error) {
    // text and redacted must be different strings, or this would empty the input before it is
    // read.
    redacted.clear();
    TraceReading reading;
    if (!ReadTraceText(text, reading, error)) return false;
    std::map<std::size_t, std::vector<Edit>> edits;
    for (TraceRawExchange& ex : reading.exchanges) RedactExchange(ex, edits);
    reading.exchanges.clear();
    redacted.reserve(text.size());
    std::size_t number = 0;
    // The map is sorted by line number, so one iterator moving along with number meets each entry
    // in turn.
    auto next = edits.begin();
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        const bool lineEnd = end != std::string::npos;
        if (!lineEnd) end = text.size();
        ++number;
        std::string line = text.substr(start, end - start);
        if (next != edits.end() && next->first == number) {
            ApplyEdits(line, next->second);
            ++next;
        }
        redacted += line;
        // A last line without a line end stays without one; a '\r' is still part of line and is
        // copied with it.
        if (lineEnd) redacted += '\n';
        SecureWipe(line);
        start = end + 1;
    }
    return true;
}

}  // namespace keymint
