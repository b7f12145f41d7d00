// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a command of the main window did, as data: the seam between the
// window's commands (WindowCommands), which compute it once, and the status
// bar (StatusLine, StatusText), which only puts it into words. Nothing here
// holds key bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

// The window's commands, by what they do.
enum class TCommandKind : std::uint8_t {
    GenerateVariants,  // "Generate Variants"
    HexToBase64,       // "Hex to Base64"
    Base64ToHex,       // "Base64 to Hex"
    AsciiToHex,        // "ASCIIToHex >"
    HexToAscii,        // "< HexToASCII"
    ClearLeft,         // "Clear" under the left memo
    ClearRight,        // "Clear" under the right memo
    TextEncrypt,       // "Tripple DES Encrypt >"
    HexEncrypt,        // "3DES Encrypt Hex >"
    TextDecrypt,       // "< Triple DES Decrypt"
    HexDecrypt,        // "< 3DES Decrypt Hex"
};

// What the window's lenient hex reading passed over in a text: characters
// other than blanks, tabs and line breaks that stand in no pair of digits.
struct THexSkips {
    std::size_t count = 0;       // all of them, lone digits included
    std::size_t firstPlace = 0;  // the first of them, counted from 1; 0 for none
    char first = 0;
    std::size_t foreignCount = 0;  // those that are no hex digit
    std::size_t foreignPlace = 0;  // the first of those, from 1; 0 for none
    char foreign = 0;
    std::size_t loneDigits = 0;  // digits without a partner
    bool loneLastDigit = false;  // the text's last digit is one of them
};

// Where and why the Base64 decoding stopped.
struct TBase64Stop {
    std::uint8_t code = 0;       // TBase64Result; 0 when it did not stop
    std::size_t characters = 0;  // characters of the text that the codec kept
    std::size_t place = 0;       // the fault's character in the text as typed, from 1; 0: the end
    char character = 0;          // that character
};

struct TCommandOutcome {
    TCommandKind kind = TCommandKind::ClearLeft;
    std::size_t inputBytes = 0;        // the message, cipher text or bytes that the command read
    std::size_t resultBytes = 0;       // the cipher text, message or bytes that it gave
    std::size_t shownBytes = 0;        // of those, the ones a memo shows before a zero byte
    bool zeroByte = false;             // the result holds a zero byte
    std::size_t outputCharacters = 0;  // characters written (the Base64 text's length)
    std::size_t keyBytes = 0;          // the key that the command used
    bool padding = false;              // "Mandatory padding with $80" as passed
    std::int32_t error = 0;            // the ep2 operation's error number
    std::string errorText;             // the core's words for it
    bool paddingFound = true;          // decryption with padding met its $80
    TBase64Stop base64;
    THexSkips skips;  // of the text read as hex
};

}  // namespace keymint
