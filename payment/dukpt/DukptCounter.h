// SPDX-License-Identifier: Apache-2.0
#pragma once

// The transaction counter of the two DUKPT schemes: 21 bits under
// Triple-DES, 32 under AES. A device skips every counter with more one-bits
// than its key registers hold, more than 10 (Triple-DES) or 16 (AES), so the
// last counter is 1FF800 or FFFF0000. Ksn reads it from a key serial number;
// DukptError words its faults from these facts.

#include <cstdint>
#include <string>

namespace keymint {

enum class DukptScheme : std::uint8_t { Tdes, Aes };

// The scheme's counter bits (21 or 32), its limit of one-bits (10 or 16)
// and its last counter (1FF800 or FFFF0000).
unsigned CounterBits(DukptScheme scheme);
unsigned MaxCounterOneBits(DukptScheme scheme);
std::uint32_t LastCounter(DukptScheme scheme);

// The counter's bits all set: 1FFFFF or FFFFFFFF.
std::uint32_t CounterMask(DukptScheme scheme);

// The smallest counter above counter with no more one-bits than the scheme
// allows; false when there is none before the counter field runs out.
bool NextCounter(DukptScheme scheme, std::uint32_t counter, std::uint32_t& next);

// "000001" / "00000001": a counter in hex, 6 digits for Triple-DES and 8 for
// AES.
std::string CounterHex(DukptScheme scheme, std::uint32_t counter);

}  // namespace keymint
