#include "codecs/UTHHexUtilities.h"

#include <cstddef>

namespace keymint {

std::string BytesToHex(std::string bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (bytes.empty()) return text;
    text.reserve(bytes.size() * 3 - 1);
    for (unsigned char byte : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string HexToBytes(std::string text) {
    std::string bytes;
    bytes.reserve(text.size() / 2);
    // The last character never starts a pair: i + 1 must still be inside.
    std::size_t i = 0;
    while (i + 1 < text.size()) {
        if (IsHexDigit(text[i]) && IsHexDigit(text[i + 1])) {
            bytes += static_cast<char>(16 * HexDigitValue(text[i]) + HexDigitValue(text[i + 1]));
            i += 2;
        } else {
            i += 1;
        }
    }
    return bytes;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexDigitValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace keymint
