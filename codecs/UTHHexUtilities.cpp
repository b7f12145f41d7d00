// SPDX-License-Identifier: Apache-2.0
#include "codecs/UTHHexUtilities.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace keymint {

namespace {

constexpr std::uint8_t kNotADigit = 16;

// HexDigitValue of every character, or kNotADigit where IsHexDigit is false.
constexpr auto kDigitValue = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        table[c] = digit ? static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10)
                         : kNotADigit;
    }
    return table;
}();

}  // namespace

// Each pair followed by a blank, the last blank dropped: "00 FF".
std::string BytesToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (bytes.empty()) return text;
    text.assign(bytes.size() * 3 - 1, ' ');
    char* out = text.data();
    for (unsigned char byte : bytes) {
        out[0] = kDigits[byte >> 4];
        out[1] = kDigits[byte & 0x0F];
        out += 3;
    }
    return text;
}

// A digit followed by a character that is not one advances by two: that
// character cannot start a pair either.
std::string HexToBytes(const std::string& text) {
    std::string bytes(text.size() / 2, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    std::size_t written = 0;
    // The last character never starts a pair: i + 1 must still be inside.
    std::size_t i = 0;
    while (i + 1 < text.size()) {
        const std::uint8_t high = kDigitValue[in[i]];
        if (high == kNotADigit) {
            i += 1;
            continue;
        }
        const std::uint8_t low = kDigitValue[in[i + 1]];
        if (low != kNotADigit) out[written++] = static_cast<unsigned char>(16 * high + low);
        i += 2;
    }
    bytes.resize(written);
    return bytes;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int HexDigitValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace keymint
