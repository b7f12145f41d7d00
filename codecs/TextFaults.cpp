// SPDX-License-Identifier: Apache-2.0
#include "codecs/TextFaults.h"

#include <cstdio>

#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

std::string DescribeCharacter(std::uint64_t position, char c) {
    const auto code = static_cast<unsigned char>(c);
    std::string text = "character " + std::to_string(position) + " (";
    if (code >= 0x20 && code < 0x7F) {
        text += '\'';
        text += c;
        text += '\'';
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", code);
        text += "byte ";
        text += hex;
    }
    return text + ")";
}

namespace {

// Whether a backslash at `at` would, shown as it is, begin something that
// reads back as an escape: the next byte is shown beginning with "x" or
// with a backslash (a backslash, or a byte shown as \xHH). Only such a
// backslash is doubled, so that a Windows path reads as typed.
bool BackslashReadsAsEscape(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return false;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    return next == 'x' || next == '\\' || next < 0x20 || next >= 0x7F;
}

}  // namespace

std::string ShownText(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += BackslashReadsAsEscape(text, i) ? "\\\\" : "\\";
        } else if (code >= 0x20 && code < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kDigits[code >> 4];
            shown += kDigits[code & 0x0F];
        }
    }
    return shown;
}

namespace {

std::string MoreBytes(std::size_t size) {
    if (size <= kQuotedBytes) return {};
    const std::size_t more = size - kQuotedBytes;
    return "... (" + std::to_string(more) + (more == 1 ? " more byte)" : " more bytes)");
}

}  // namespace

std::string ShownHead(std::string_view text) {
    return ShownText(text.substr(0, kQuotedBytes)) + MoreBytes(text.size());
}

std::string QuotedText(std::string_view text, char quote) {
    return quote + ShownText(text.substr(0, kQuotedBytes)) + quote + MoreBytes(text.size());
}

std::string QuotedHex(std::string_view bytes) {
    return BytesToHex(std::string(bytes.substr(0, kQuotedBytes))) + MoreBytes(bytes.size());
}

std::string Base64FaultText(std::uint8_t code) {
    const std::string text = TUTBase64::ErrorText(code);
    return "Base64 fault " + std::to_string(code) + (text.empty() ? "" : ": " + text);
}

std::string ByteCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace keymint
