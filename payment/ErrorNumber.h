// SPDX-License-Identifier: Apache-2.0
#pragma once

// Error numbers are an object's error base plus a code, 32-bit signed. The
// sum wraps around the ends of the 32-bit range as two's-complement
// arithmetic does, so that any base is safe: a plain int addition near
// INT32_MAX would overflow, which C++ leaves undefined.

#include <cstdint>

namespace keymint {

// base + code, wrapped to 32 bits.
std::int32_t ErrorNumber(std::int32_t base, std::int32_t code);

// The code of an error number made with ErrorNumber(base, code).
std::int32_t ErrorCodeOf(std::int32_t errorNumber, std::int32_t base);

}  // namespace keymint
