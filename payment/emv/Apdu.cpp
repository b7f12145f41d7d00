// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Apdu.h"

#include <cstdio>

namespace keymint {
namespace {

// Puts the bytes of a card dialogue into words by searching constant tables, and checks the shape
// of a command. One table names the instructions and also decides which ones count as known, so a
// row added there widens what IsWellFormedCommand accepts. A status word is looked up from the
// specific to the general: both bytes first, then the SW1 values whose SW2 carries a number, then
// SW1 alone. No state is kept between calls.
struct ApduName {
    std::uint8_t ins;
    const char* name;
};

// clang-format off
constexpr ApduName kApduNames[] = {
    {kInsSelect, "SELECT"},              {kInsGetProcessingOptions, "GET PROCESSING OPTIONS"},
    {kInsReadRecord, "READ RECORD"},         {kInsGetData, "GET DATA"},
    {kInsInternalAuthenticate, "INTERNAL AUTHENTICATE"}, {kInsVerify, "VERIFY"},
    {kInsGenerateAc, "GENERATE AC"},         {kInsExternalAuthenticate, "EXTERNAL AUTHENTICATE"},
    {kInsGetChallenge, "GET CHALLENGE"},       {kInsGetResponse, "GET RESPONSE"},
    {0x1E, "APPLICATION BLOCK"},   {0x18, "APPLICATION UNBLOCK"},
    {0x16, "CARD BLOCK"},          {0x24, "PIN CHANGE/UNBLOCK"},
    {0xDA, "PUT DATA"},            {0xDC, "UPDATE RECORD"},
};

// Serves two tables with different keys: sw is the whole word, such as 6A82, in kStatusTexts, but
// SW1 alone, such as 6A, in kStatusClasses.
struct StatusText {
    std::uint16_t sw;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {0x9000, "normal processing"},
    {0x6200, "warning: no information given"},
    {0x6281, "warning: part of the data may be corrupted"},
    {0x6282, "warning: end of file or record reached before reading Le bytes"},
    {0x6283, "warning: selected file invalidated"},
    {0x6284, "warning: file control information not formatted as it should be"},
    {0x6300, "authentication failed"},
    {0x6400, "state of non-volatile memory unchanged"},
    {0x6581, "memory failure"},
    {0x6700, "wrong length"},
    {0x6881, "logical channel not supported"},
    {0x6882, "secure messaging not supported"},
    {0x6981, "command incompatible with file structure"},
    {0x6982, "security status not satisfied"},
    {0x6983, "authentication method blocked"},
    {0x6984, "referenced data invalidated"},
    {0x6985, "conditions of use not satisfied"},
    {0x6986, "command not allowed: no current EF"},
    {0x6987, "expected secure messaging data objects missing"},
    {0x6988, "secure messaging data objects incorrect"},
    {0x6A80, "incorrect parameters in the data field"},
    {0x6A81, "function not supported"},
    {0x6A82, "file or application not found"},
    {0x6A83, "record not found"},
    {0x6A84, "not enough memory space in the file"},
    {0x6A86, "incorrect parameters P1-P2"},
    {0x6A88, "referenced data not found"},
    {0x6B00, "wrong parameters P1-P2"},
    {0x6D00, "instruction code not supported or invalid"},
    {0x6E00, "class not supported"},
    {0x6F00, "no precise diagnosis"},
};

// By SW1 alone, for the status words not in the table above.
constexpr StatusText kStatusClasses[] = {
    {0x62, "warning: state of non-volatile memory unchanged"},
    {0x63, "warning: state of non-volatile memory changed"},
    {0x64, "execution error: state of non-volatile memory unchanged"},
    {0x65, "execution error: state of non-volatile memory changed"},
    {0x66, "security-related issue"},
    {0x67, "wrong length"},
    {0x68, "functions in CLA not supported"},
    {0x69, "command not allowed"},
    {0x6A, "wrong parameters P1-P2"},
    {0x6B, "wrong parameters P1-P2"},
    {0x6D, "instruction code not supported or invalid"},
    {0x6E, "class not supported"},
    {0x6F, "no precise diagnosis"},
};
// clang-format on

}  // namespace

const char* ApduCommandName(std::uint8_t ins) {
    for (const ApduName& entry : kApduNames)
        if (entry.ins == ins) return entry.name;
    // ApduCommandText and IsWellFormedCommand both read this null as "not a listed instruction",
    // so it must not become an empty string.
    return nullptr;
}

std::string ApduCommandText(std::uint8_t ins) {
    if (const char* name = ApduCommandName(ins)) return name;
    // The longest text, with its two hex digits, is 16 characters and a terminator, so 24 bytes
    // hold it.
    char text[24];
    std::snprintf(text, sizeof text, "unknown (INS %02X)", ins);
    return text;
}

bool IsStatusWord(std::uint8_t sw1) {
    return (sw1 >= 0x61 && sw1 <= 0x6F) || (sw1 >= 0x90 && sw1 <= 0x9F);
}

std::string StatusWordText(std::uint8_t sw1, std::uint8_t sw2) {
    if (!IsStatusWord(sw1)) return "not a status word";
    const std::uint16_t sw = static_cast<std::uint16_t>(sw1 << 8 | sw2);
    // The exact word goes first, so that 6300 reads as a failed authentication and not as the
    // general warning for 63.
    for (const StatusText& entry : kStatusTexts)
        if (entry.sw == sw) return entry.text;
    if (sw1 == 0x61) return std::to_string(sw2) + " more bytes to read with GET RESPONSE";
    if (sw1 == 0x6C) return "wrong Le: " + std::to_string(sw2) + " bytes are there";
    // The low half of SW2 is the count: 63 C3 gives 3 tries left. This has to come before the
    // class table, where 63 would match and hide the number.
    if (sw1 == 0x63 && (sw2 & 0xF0) == 0xC0)
        return "PIN wrong, " + std::to_string(sw2 & 0x0F) + " tries left";
    for (const StatusText& entry : kStatusClasses)
        if (entry.sw == sw1) return entry.text;
    return sw1 >= 0x90 ? "the application's own status" : "not a status word";
}

bool IsWellFormedCommand(const std::string& apdu) {
    if (apdu.size() < 4 || ApduCommandName(static_cast<std::uint8_t>(apdu[1])) == nullptr)
        return false;
    // Four bytes are case 1 and five are case 2; the fifth byte is then Le, so its value is not
    // checked.
    if (apdu.size() <= 5) return true;
    const std::size_t lc = static_cast<std::uint8_t>(apdu[4]);
    // The one byte of slack is the optional Le. With Lc 2, a command of 7 bytes is case 3 and one
    // of 8 bytes is case 4; any other length fails.
    return lc != 0 && (apdu.size() == 5 + lc || apdu.size() == 6 + lc);
}

std::string CommandData(const std::string& apdu) {
    if (apdu.size() <= 5) return {};
    const std::size_t lc = static_cast<std::uint8_t>(apdu[4]);
    // A trailing Le is left out because the cut is Lc bytes long. Lc is not compared with the
    // length here: if it claims more than is there, substr returns just the bytes present.
    return apdu.substr(5, lc);
}

}  // namespace keymint
