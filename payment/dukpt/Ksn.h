// SPDX-License-Identifier: Apache-2.0
#pragma once

// The key serial number (KSN) of a DUKPT device, and its transaction
// counter. The two schemes lay it out as:
//   Triple-DES, 10 bytes:  K K K K K  D D D|C C C     key set ID (40 bits),
//                                                      device ID (19 bits),
//                                                      counter (21 bits)
//   AES, 12 bytes:         B B B B  I I I I  C C C C  initial key ID (BDK ID
//                                                      and derivation ID,
//                                                      32 bits each),
//                                                      counter (32 bits)
// A device derives a fresh key for each counter value, one step per set
// bit, and skips every counter with more one-bits than its key registers
// hold: more than 10 (Triple-DES) or 16 (AES). Counter 0 belongs to the
// initial key itself and no transaction uses it. The last counter is
// therefore 1FF800 (Triple-DES) or FFFF0000 (AES).

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/BlockCipher.h"
#include "payment/dukpt/DukptCounter.h"
#include "payment/dukpt/DukptError.h"

namespace keymint {

class Ksn {
public:
    static constexpr std::size_t kTdesLength = 10;
    static constexpr std::size_t kAesLength = 12;
    // AES: the initial key ID, the BDK ID and the derivation ID before the
    // counter.
    static constexpr std::size_t kAesInitialKeyIdLength = 8;

    // The scheme follows from the length. Errors: KsnLength.
    static DukptError Parse(const std::string& bytes, Ksn& ksn);
    // The length must fit the scheme named. Errors: KsnSchemeLength.
    static DukptError Parse(DukptScheme scheme, const std::string& bytes, Ksn& ksn);

    // A Triple-DES KSN of ten zero bytes until Parse fills it.
    Ksn();

    DukptScheme Scheme() const { return FScheme; }
    const std::string& Bytes() const { return FBytes; }
    std::uint32_t Counter() const;

    // Triple-DES: the 5-byte key set ID; AES: the 4-byte BDK ID.
    std::string KeySetId() const;
    // Triple-DES: the 19-bit device ID; AES: the 32-bit derivation ID.
    std::uint32_t DeviceId() const;
    // The part the initial key is derived from. Triple-DES: the whole KSN
    // with its counter zero (10 bytes); AES: the initial key ID (8 bytes).
    std::string InitialKeyId() const;

    // The same KSN with another counter, cut to the counter's bits.
    Ksn WithCounter(std::uint32_t counter) const;

    // None when a device could use this counter for a transaction;
    // CounterZero, CounterPastEnd or CounterOneBits otherwise.
    DukptError CheckCounter() const;

    // The KSN of the next counter a device uses (see NextCounter). Errors:
    // CounterPastEnd when the counter is the last one or past it.
    DukptError Next(Ksn& next) const;

    // "000001" / "00000001": the counter in hex, 6 digits for Triple-DES and
    // 8 for AES; "19087" / "90123456": the device or derivation ID, 5 or 8.
    std::string CounterText() const;
    std::string DeviceIdText() const;

    // The one line for an error of CheckCounter or Next, with this KSN's
    // counter: "counter 1FFFFF is past the last one, 1FF800", "counter 0007FF
    // has 11 one-bits; a device skips counters with more than 10", "counter
    // 1FF800 is the last one; no counter follows". Any other error reads as
    // DukptErrorText. The window and the command line show a counter fault
    // by this text.
    std::string CounterErrorText(DukptError error) const;

private:
    DukptScheme FScheme = DukptScheme::Tdes;
    std::string FBytes;
};

// The cipher of the scheme: Triple-DES or AES (its caption names the
// scheme in reports, its name in JSON).
KeyType SchemeKeyType(DukptScheme scheme);

// What the reports of a KSN call its first two parts (KeySetId, DeviceId):
// "key set ID" and "device ID" for Triple-DES, "BDK ID" and "derivation ID"
// for AES.
const char* KeySetIdName(DukptScheme scheme);
const char* DeviceIdName(DukptScheme scheme);

}  // namespace keymint
