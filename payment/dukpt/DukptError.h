// SPDX-License-Identifier: Apache-2.0
#pragma once

// The result codes of every DUKPT operation (Ksn, DukptTdes, DukptAes,
// Dukpt): 0 for success, otherwise one of the codes below, each with a
// short text that names the bad input but never a key or a PIN. On an error
// the operation's out-argument is left as it was.

#include <cstdint>
#include <string>

#include "payment/dukpt/DukptCounter.h"

namespace keymint {

enum class DukptError : std::uint8_t {
    None = 0,
    KsnLength,          // a KSN of neither 10 (Triple-DES) nor 12 (AES) bytes
    KsnSchemeLength,    // a KSN whose length does not fit the scheme named
    CounterZero,        // counter 0 belongs to the initial key; no transaction uses it
    CounterPastEnd,     // a counter past the scheme's last one
    CounterOneBits,     // a counter with more one-bits than a device ever uses
    BdkLength,          // Triple-DES: 16 bytes; AES: 16, 24 or 32 bytes
    InitialKeyLength,   // the same lengths as the BDK's
    KeyTypeNotAllowed,  // a working-key type the scheme or its derivation key does not allow
    UsageNotInScheme,   // a working key the scheme does not have (key encryption in Triple-DES)
    PinFormat,          // a PIN block format that the working key does not take
    PinLength,          // a PIN not 4 to 12 digits long
    PinNotDigits,       // a PIN character that is not a digit
    PanLength,          // a PAN of the wrong length for the format
    PanNotDigits,       // a PAN character that is not a digit
    PinBlockLength,     // a PIN block not one block of the working key's cipher
    PinBlockClosed,     // the deciphered block fails the format's checks
    RandomFailed,       // no random bytes for a PIN block's fill
    MacLength,          // a MAC length outside 4 to the cipher's block size
    MacAlgorithm,       // the retail MAC asked of an AES key
    DataLength,         // data that is not whole blocks of the working key's cipher
    IvLength,           // an initial vector that is not one block
};

// "KSN is not 10 bytes (Triple-DES) or 12 bytes (AES)", ...; empty for None.
// A counter fault of a known KSN reads better with its counter:
// Ksn::CounterErrorText, in the same words.
std::string DukptErrorText(DukptError error);

// A counter fault with the counter it found: "counter 1FFFFF is past the
// last one, 1FF800", "counter 0007FF has 11 one-bits; a device skips
// counters with more than 10", "counter 1FF800 is the last one; no counter
// follows". Any other error reads as DukptErrorText.
std::string CounterErrorText(DukptError error, DukptScheme scheme, std::uint32_t counter);

}  // namespace keymint
