// SPDX-License-Identifier: Apache-2.0
#include "codecs/TextFaults.h"

#include <cstdio>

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

std::string Base64FaultText(std::uint8_t code) {
    switch (code) {
        case 2:
            return "Base64 fault 2: \"=\" where a data character is required";
        case 3:
            return "Base64 fault 3: the length of the Base64 text is not a multiple of four";
        case 4:
            return "Base64 fault 4: \"=\" before the last group of four";
        case 5:
            return "Base64 fault 5: the third character of the last group is \"=\" but the "
                   "fourth is not";
        default:
            return "Base64 fault " + std::to_string(code);
    }
}

}  // namespace keymint
