#include "codecs/UTBase64.h"

#include <cstddef>
#include <utility>

namespace keymint {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

}  // namespace

TUTBase64::TUTBase64() : FFilterInput(true) {}

bool TUTBase64::ValueToChar(std::uint8_t value, char& c) {
    if (value > 63) return false;
    c = kAlphabet[value];
    return true;
}

bool TUTBase64::CharToValue(char c, std::uint8_t& value) {
    if (c >= 'A' && c <= 'Z') {
        value = static_cast<std::uint8_t>(c - 'A');
    } else if (c >= 'a' && c <= 'z') {
        value = static_cast<std::uint8_t>(c - 'a' + 26);
    } else if (c >= '0' && c <= '9') {
        value = static_cast<std::uint8_t>(c - '0' + 52);
    } else if (c == '+') {
        value = 62;
    } else if (c == '/') {
        value = 63;
    } else {
        value = 0;
        return false;
    }
    return true;
}

std::uint8_t TUTBase64::Encode(std::string bytes, std::string& text) {
    text.clear();
    text.reserve((bytes.size() + 2) / 3 * 4);
    // Appends the characters of the first `count` of the four 6-bit values.
    auto append = [&](const std::uint8_t (&values)[4], int count) {
        for (int k = 0; k < count; ++k) {
            char c;
            if (!ValueToChar(values[k], c)) return false;
            text += c;
        }
        return true;
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto b1 = static_cast<std::uint8_t>(bytes[i]);
        const auto b2 = static_cast<std::uint8_t>(bytes[i + 1]);
        const auto b3 = static_cast<std::uint8_t>(bytes[i + 2]);
        const std::uint8_t values[4] = {
            static_cast<std::uint8_t>(b1 >> 2),
            static_cast<std::uint8_t>(((b1 & 3) << 4) | (b2 >> 4)),
            static_cast<std::uint8_t>(((b2 & 15) << 2) | (b3 >> 6)),
            static_cast<std::uint8_t>(b3 & 63)};
        if (!append(values, 4)) return 1;
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const auto b1 = static_cast<std::uint8_t>(bytes[i]);
        const auto b2 = left == 2 ? static_cast<std::uint8_t>(bytes[i + 1]) : std::uint8_t{0};
        const std::uint8_t values[4] = {
            static_cast<std::uint8_t>(b1 >> 2),
            static_cast<std::uint8_t>(((b1 & 3) << 4) | (b2 >> 4)),
            static_cast<std::uint8_t>((b2 & 15) << 2), 0};
        if (!append(values, static_cast<int>(left) + 1)) return 1;
        text.append(3 - left, kPad);
    }
    return 0;
}

std::string TUTBase64::FilterInput(std::string text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        std::uint8_t value;
        if (c == kPad || CharToValue(c, value)) kept += c;
    }
    return kept;
}

std::uint8_t TUTBase64::Decode(std::string text, std::string& bytes) {
    bytes.clear();
    if (text.empty()) return 0;
    if (FFilterInput) text = FilterInput(std::move(text));
    if (text.empty()) return 0;
    if (text.size() % 4 != 0) return 3;
    bytes.reserve(text.size() / 4 * 3);

    for (std::size_t g = 0; g < text.size(); g += 4) {
        const bool lastGroup = g + 4 == text.size();
        const char c3 = text[g + 2];
        const char c4 = text[g + 3];
        std::uint8_t s1, s2, s3, s4;
        if (!CharToValue(text[g], s1) || !CharToValue(text[g + 1], s2)) return 2;
        bytes += static_cast<char>((s1 << 2) | (s2 >> 4));

        if (c3 == kPad) {
            if (!lastGroup) return 4;
            return c4 == kPad ? 0 : 5;
        }
        if (!CharToValue(c3, s3)) return 2;
        bytes += static_cast<char>(((s2 & 15) << 4) | (s3 >> 2));

        if (c4 == kPad) return lastGroup ? 0 : 4;
        if (!CharToValue(c4, s4)) return 2;
        bytes += static_cast<char>(((s3 & 3) << 6) | s4);
    }
    return 0;
}

}  // namespace keymint
