// SPDX-License-Identifier: Apache-2.0
#include "app/StatusText.h"

#include <vector>

#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "payment/KeyCheckValue.h"

namespace keymint {
namespace {

constexpr std::size_t kDoubleLengthKey = 16;
constexpr const char* kDot = " \u00B7 ";

// A character named for the reader: 'G', or its byte where it does not print.
std::string Quoted(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    return "(byte " + BytesToHex(std::string(1, c)) + ")";
}

bool IsOrdinarySeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

std::string KeyLengthFault(std::size_t keyBytes) {
    return ByteCount(keyBytes) + ": a double-length key has 16";
}

}  // namespace

std::string ByteCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string DescribeKey(const std::string& name, const std::string& key) {
    if (key.size() != kDoubleLengthKey) return name + kDot + KeyLengthFault(key.size());
    std::string checkValue;
    KeyCheckValue(key, checkValue);
    return name + kDot + ByteCount(key.size()) + kDot + "KCV " + BytesToHex(checkValue);
}

// The pairing of the lenient hex reading, counting what it drops.
std::string HexSkipNote(const std::string& text) {
    std::size_t skipped = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsHexDigit(text[i]) && i + 1 < text.size() && IsHexDigit(text[i + 1])) {
            i += 2;
            continue;
        }
        if (!IsOrdinarySeparator(text[i]) && skipped++ == 0) first = i;
        ++i;
    }
    if (skipped == 0) return "";
    return "; " + std::to_string(skipped) + (skipped == 1 ? " character" : " characters") +
           " skipped as no hex pair, the first " + Quoted(text[first]) + " at character " +
           std::to_string(first + 1);
}

std::string DescribeErrorNumber(std::int32_t error, std::size_t keyBytes, std::size_t inputBytes,
                                bool padding) {
    const std::string prefix = "Error " + std::to_string(error) + ": ";
    switch (error) {
        case EncryptKeyLengthError:
        case DecryptKeyLengthError:
            return prefix + "the selected key holds " + ByteCount(keyBytes) +
                   "; a double-length key has 16";
        case MessageTooLongError:
            return prefix + "the message holds " + ByteCount(inputBytes) +
                   (padding ? "; with its $80 padding" : "; padded to whole blocks") +
                   " it would be longer than " + std::to_string(kLongestPaddedMessage);
        case CipherTextLengthError:
            return prefix + "the cipher text holds " + ByteCount(inputBytes) +
                   ", not a multiple of 8";
        default:
            return prefix + "an error of the cipher operations";
    }
}

std::string DescribeBase64Fault(const std::string& text, std::uint8_t code,
                                std::size_t decodedBytes) {
    // Where each character that the codec keeps stands in the text as typed.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBase64Character(text[i])) kept.push_back(i);
    }
    if (code == Base64LengthNotFour) {
        return "nothing decoded: " + std::to_string(kept.size()) +
               " Base64 characters, not a multiple of four";
    }
    // Groups before the fault gave 3 bytes each; within the faulty group the
    // first byte comes with its second character, the second with its third.
    const std::size_t group = decodedBytes / 3;
    const std::size_t inGroup = decodedBytes % 3;
    std::size_t place = 4 * group;
    std::string what;
    switch (code) {
        case Base64DataExpected:  // "=" as the first or second character of a group
            if (place < kept.size() && text[kept[place]] != '=') ++place;
            what = "\"=\" at character %, where data must stand";
            break;
        case Base64PadBeforeLastGroup:  // "=" third or fourth in a group not the last
            place += inGroup == 1 ? 2 : 3;
            what = "\"=\" at character % before the last group";
            break;
        default:  // Base64DataAfterPad: the third character "=", the fourth not
            place += 3;
            what = "% after a padding \"=\"";
            break;
    }
    std::string where = "the end";
    if (place < kept.size()) {
        const std::size_t at = kept[place];
        where = std::to_string(at + 1);
        if (code == Base64DataAfterPad) where = Quoted(text[at]) + " at character " + where;
    }
    what.replace(what.find('%'), 1, where);
    return "decoded only up to a fault, " + ByteCount(decodedBytes) + " kept: " + what;
}

}  // namespace keymint
