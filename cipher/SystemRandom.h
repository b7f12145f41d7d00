// SPDX-License-Identifier: Apache-2.0
#pragma once

// The one source of random bytes: the system's CSPRNG through getrandom(2),
// or /dev/urandom where that call is missing; BCryptGenRandom on Windows. For keys, padding, PIN
// fills and initialisation vectors alike.
//
// Failure contract: false when the system could give no random bytes (the
// area may then hold some); never throws. An interrupted call is repeated and
// a short delivery continued, so true always means every byte is filled.
//
// Units that draw random bytes take a TRandomSource, defaulting to
// SystemRandom, so that a test can inject a predictable or failing source.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace keymint {

// Fills size bytes at data; false when no random bytes could be had.
using TRandomSource = std::function<bool(std::uint8_t* data, std::size_t size)>;

// The system's CSPRNG as a TRandomSource.
bool SystemRandom(std::uint8_t* data, std::size_t size);

// size random bytes from the source into bytes (replacing what it held);
// false, and bytes empty, when the source failed.
bool RandomBytes(std::size_t size, std::string& bytes, const TRandomSource& random = SystemRandom);

}  // namespace keymint
