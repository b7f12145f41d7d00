// SPDX-License-Identifier: Apache-2.0
#pragma once

// The commands a terminal sends an EMV card and the status words it
// answers with, in words, as EMV and ISO/IEC 7816-4 spell them.
//
// A command APDU:
//   CLA INS P1 P2                 case 1
//   CLA INS P1 P2 Le              case 2
//   CLA INS P1 P2 Lc data         case 3
//   CLA INS P1 P2 Lc data Le      case 4
// An answer: data, then SW1 SW2.

#include <cstdint>
#include <string>

namespace keymint {

// The instruction bytes (INS) that the trace's checks tell apart.
inline constexpr std::uint8_t kInsSelect = 0xA4;
inline constexpr std::uint8_t kInsGetProcessingOptions = 0xA8;
inline constexpr std::uint8_t kInsReadRecord = 0xB2;
inline constexpr std::uint8_t kInsGetData = 0xCA;
inline constexpr std::uint8_t kInsInternalAuthenticate = 0x88;
inline constexpr std::uint8_t kInsVerify = 0x20;
inline constexpr std::uint8_t kInsGenerateAc = 0xAE;
inline constexpr std::uint8_t kInsExternalAuthenticate = 0x82;
inline constexpr std::uint8_t kInsGetChallenge = 0x84;
inline constexpr std::uint8_t kInsGetResponse = 0xC0;

// "SELECT", "GET PROCESSING OPTIONS", "READ RECORD", "GET DATA", "INTERNAL
// AUTHENTICATE", "VERIFY", "GENERATE AC", "EXTERNAL AUTHENTICATE", "GET
// CHALLENGE", "GET RESPONSE", and the issuer script commands ("APPLICATION
// BLOCK", "APPLICATION UNBLOCK", "CARD BLOCK", "PIN CHANGE/UNBLOCK", "PUT
// DATA", "UPDATE RECORD"); nullptr for any other instruction.
const char* ApduCommandName(std::uint8_t ins);

// The name, or "unknown (INS 12)".
std::string ApduCommandText(std::uint8_t ins);

// SW1 of a status word: 61..6F or 90..9F.
bool IsStatusWord(std::uint8_t sw1);

// "normal processing", "61 1C: 28 more bytes to read with GET RESPONSE",
// "file or application not found", ...; "not a status word" for an SW1
// that is none.
std::string StatusWordText(std::uint8_t sw1, std::uint8_t sw2);

// A command of a known instruction whose Lc agrees with its length (cases 1
// to 4 above).
bool IsWellFormedCommand(const std::string& apdu);

// The command's data field (empty for cases 1 and 2).
std::string CommandData(const std::string& apdu);

}  // namespace keymint
