// SPDX-License-Identifier: Apache-2.0
#include "codecs/UTBase64.h"

#include <array>
#include <cstddef>
#include <utility>

namespace keymint {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// What each character is to the decoder: its value 0..63, the pad, or
// foreign (dropped by the filter, refused where data is required).
constexpr std::uint8_t kPadClass = 64;
constexpr std::uint8_t kForeignClass = 65;
constexpr auto kCharClass = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kForeignClass);
    for (std::uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    table[static_cast<unsigned char>(kPad)] = kPadClass;
    return table;
}();

std::uint8_t ClassOf(char c) { return kCharClass[static_cast<unsigned char>(c)]; }

}  // namespace

TUTBase64::TUTBase64() : FFilterInput(true) {}

bool TUTBase64::ValueToChar(std::uint8_t value, char& c) {
    if (value > 63) return false;
    c = kAlphabet[value];
    return true;
}

bool TUTBase64::CharToValue(char c, std::uint8_t& value) {
    const std::uint8_t v = ClassOf(c);
    value = v < 64 ? v : 0;
    return v < 64;
}

// Every value formed below lies in 0..63, so the alphabet is indexed directly
// and the result is always 0.
std::uint8_t TUTBase64::Encode(const std::string& bytes, std::string& text) {
    text.assign((bytes.size() + 2) / 3 * 4, kPad);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        const unsigned group = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = kAlphabet[(group >> 6) & 63];
        out[3] = kAlphabet[group & 63];
    }
    // One byte left: two characters and "=="; two bytes: three and "=".
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const unsigned group =
            (unsigned{in[i]} << 16) | (left == 2 ? unsigned{in[i + 1]} << 8 : 0u);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        if (left == 2) out[2] = kAlphabet[(group >> 6) & 63];
    }
    return Base64Done;
}

std::string TUTBase64::FilterInput(std::string text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (ClassOf(c) != kForeignClass) kept += c;
    return kept;
}

// One pass over the text: groups are decoded as their fourth character comes
// in, filtering on the way. The outcome of a group that holds "=" depends on
// whether it is the last, and the length test (code 3) comes before every
// group's fault; so once a group has ended the decoding, the rest of the text
// is only counted, and the outcome is settled at its end.
std::uint8_t TUTBase64::Decode(std::string text, std::string& bytes) {
    bytes.clear();
    if (text.empty()) return Base64Done;
    bytes.resize(text.size() / 4 * 3);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    std::size_t written = 0;

    // How the decoding ended: not yet, at a fault of code 2, or at a group
    // whose third or fourth character is "=".
    enum class Stop { None, Refused, PadThird, PadFourth } stop = Stop::None;
    bool fourthIsPad = false;  // of the group that stopped at its third
    std::size_t counted = 0;   // characters that survived the filter
    std::size_t countedAtStop = 0;

    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    std::uint8_t group[4];
    int held = 0;
    while (p < end) {
        // Four data characters in a row, the common case, in one step.
        if (held == 0 && stop == Stop::None && end - p >= 4) {
            const std::uint8_t v0 = kCharClass[p[0]], v1 = kCharClass[p[1]], v2 = kCharClass[p[2]],
                               v3 = kCharClass[p[3]];
            if ((v0 | v1 | v2 | v3) < 64) {
                out[written] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
                out[written + 1] = static_cast<unsigned char>(((v1 & 15) << 4) | (v2 >> 2));
                out[written + 2] = static_cast<unsigned char>(((v2 & 3) << 6) | v3);
                written += 3;
                counted += 4;
                p += 4;
                continue;
            }
        }
        const std::uint8_t v = kCharClass[*p++];
        if (v == kForeignClass && FFilterInput) continue;
        ++counted;
        if (stop != Stop::None) continue;
        group[held++] = v;
        if (held < 4) continue;
        held = 0;

        // c1 and c2 must be data; c3 and c4 data or "=".
        if (group[0] >= 64 || group[1] >= 64) {
            stop = Stop::Refused;
            continue;
        }
        out[written++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
        if (group[2] == kPadClass) {
            stop = Stop::PadThird;
            fourthIsPad = group[3] == kPadClass;
            countedAtStop = counted;
            continue;
        }
        if (group[2] >= 64) {
            stop = Stop::Refused;
            continue;
        }
        out[written++] = static_cast<unsigned char>(((group[1] & 15) << 4) | (group[2] >> 2));
        if (group[3] == kPadClass) {
            stop = Stop::PadFourth;
            countedAtStop = counted;
            continue;
        }
        if (group[3] >= 64) {
            stop = Stop::Refused;
            continue;
        }
        out[written++] = static_cast<unsigned char>(((group[2] & 3) << 6) | group[3]);
    }

    if (counted % 4 != 0) {
        bytes.clear();
        return Base64LengthNotFour;
    }
    bytes.resize(written);
    const bool lastGroup = counted == countedAtStop;
    switch (stop) {
        case Stop::None:
            return Base64Done;
        case Stop::Refused:
            return Base64DataExpected;
        case Stop::PadThird:
            return !lastGroup    ? Base64PadBeforeLastGroup
                   : fourthIsPad ? Base64Done
                                 : Base64DataAfterPad;
        case Stop::PadFourth:
            return lastGroup ? Base64Done : Base64PadBeforeLastGroup;
    }
    return Base64Done;
}

std::string TUTBase64::ErrorText(std::uint8_t code) {
    switch (code) {
        case Base64ValueRefused:
            return "a value outside 0..63 has no Base64 character";
        case Base64DataExpected:
            return "\"=\" where a data character is required";
        case Base64LengthNotFour:
            return "the length of the Base64 text is not a multiple of four";
        case Base64PadBeforeLastGroup:
            return "\"=\" before the last group of four";
        case Base64DataAfterPad:
            return "the third character of the last group is \"=\" but the fourth is not";
        default:
            return "";
    }
}

}  // namespace keymint
