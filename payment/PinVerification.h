// SPDX-License-Identifier: Apache-2.0
#pragma once

// The values a host verifies a PIN by, under the PIN verification key (PVK,
// double-length: key A || key B, Triple-DES E_A D_B E_A):
//
// The PIN verification value (PVV) of a 4-digit PIN:
//   TSP      the PAN's 11 rightmost digits without its check digit, the
//            PVKI (one digit), the PIN: 16 digits as 8 bytes of BCD
//   Y        3DES(TSP)
//   PVV      the first 4 of Y's decimal digits left to right, then of its
//            letters A..F as 0..5
//
// The IBM 3624 PIN offset of a PIN of 4 to 12 digits, and the PIN of an
// offset:
//   data     panLength digits of the PAN from panOffset, the pad digit on
//            the right to 16 hex digits (the validation data)
//   Y        3DES(data)
//   natural  each of Y's 16 hex digits through the decimalisation table
//            (digit n of the table stands for the hex digit n), the first
//            L of them for a PIN of L digits: the natural PIN
//   offset   PIN - natural, digit by digit, modulo 10
//   PIN      natural + offset, digit by digit, modulo 10
//
// Failure contract: a fault returns its CardValueFault and leaves the
// result as it was. Keys and PINs are copies the functions wipe; a step
// shows a PIN's digits as '*'.

#include <cstddef>
#include <string>

#include "payment/CardValue.h"

namespace keymint {

inline constexpr std::size_t kPvvDigits = 4;
inline constexpr std::size_t kPinMinDigits = 4;
inline constexpr std::size_t kPinMaxDigits = 12;
inline constexpr char kDefaultDecimalisationTable[] = "0123456789012345";

struct PvvInput {
    std::string pan;   // 12 to 19 digits, the last the check digit
    std::string pvki;  // one digit
};

// The faults of the input and PIN alone (no key needed), in the order
// ComputePvv checks them after the key's length.
CardValueFault CheckPvvInput(const PvvInput& input, const std::string& pin);

CardValueFault ComputePvv(std::string key, const PvvInput& input, std::string pin, KcvMethod method,
                          CardValueResult& result);

struct Ibm3624Input {
    std::string pan;  // 12 to 19 digits
    std::string table = kDefaultDecimalisationTable;
    std::size_t panOffset = 0;
    std::size_t panLength = 0;  // 0: the rest of the PAN from panOffset, up to 16 digits
    char pad = 'F';             // a hex digit, either case
};

// How many PAN digits the validation data takes: panLength, or else the
// rest of the PAN from panOffset, up to 16 (the range not checked).
std::size_t Ibm3624PanDigits(const Ibm3624Input& input);

// The validation data of the input (16 hex digits, upper case), or the
// fault of its PAN, range or pad.
CardValueFault Ibm3624ValidationData(const Ibm3624Input& input, std::string& data);

// The faults of the input and the PIN or offset (digits) alone, in the
// order Ibm3624Offset and Ibm3624Pin check them after the key's length.
CardValueFault CheckIbm3624Input(const Ibm3624Input& input, const std::string& digits);

// The offset of a PIN of 4 to 12 digits (as many digits as the PIN).
CardValueFault Ibm3624Offset(std::string key, const Ibm3624Input& input, std::string pin,
                             KcvMethod method, CardValueResult& result);

// The PIN of an offset of 4 to 12 digits (as many digits as the offset).
CardValueFault Ibm3624Pin(std::string key, const Ibm3624Input& input, const std::string& offset,
                          KcvMethod method, CardValueResult& result);

}  // namespace keymint
