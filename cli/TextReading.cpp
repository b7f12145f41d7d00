// SPDX-License-Identifier: Apache-2.0
#include "cli/TextReading.h"

#include <cstdio>

#include "cipher/SecureWipe.h"
#include "cli/Base64TextDecoder.h"
#include "cli/HexTextDecoder.h"
#include "codecs/UTBase64.h"

namespace keymint {

bool ReadHexText(const std::string& text, TextReading reading, std::string& bytes,
                 std::string& problem) {
    SecureWipe(bytes);
    HexTextDecoder decoder(reading);
    // Finish catches what Feed cannot judge while more text may follow, such as the lone last
    // digit of "ABC".
    if (decoder.Feed(text, bytes, problem) && decoder.Finish(problem)) return true;
    // Bytes decoded before the fault must not reach the caller.
    SecureWipe(bytes);
    return false;
}

bool ReadBase64Text(const std::string& text, TextReading reading, std::string& bytes,
                    std::string& problem) {
    SecureWipe(bytes);
    // This branch returns without a wipe on a fault, so what Decode produced before the fault
    // stays in bytes.
    if (reading == TextReading::Lenient) {
        TUTBase64 base64;
        const std::uint8_t code = base64.Decode(text, bytes);
        if (code == 0) return true;
        problem = Base64FaultText(code);
        return false;
    }
    Base64TextDecoder decoder(reading);
    if (decoder.Feed(text, bytes, problem) && decoder.Finish(bytes, problem)) return true;
    SecureWipe(bytes);
    return false;
}

std::string DescribeCharacter(std::uint64_t position, char c) {
    // char may be signed: without the cast, byte 0xE9 would be negative and print as 0xFFFFFFE9.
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

std::string Base64FaultText(std::uint8_t code) {
    const std::string text = TUTBase64::ErrorText(code);
    // A code that has no text gives the number alone, with no colon after it.
    return "Base64 fault " + std::to_string(code) + (text.empty() ? "" : ": " + text);
}

}  // namespace keymint
