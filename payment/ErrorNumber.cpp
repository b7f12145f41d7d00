// SPDX-License-Identifier: Apache-2.0
#include "payment/ErrorNumber.h"

namespace keymint {

// Unsigned arithmetic is defined to wrap, and converting the result back to
// a signed type is modular since C++20.
std::int32_t ErrorNumber(std::int32_t base, std::int32_t code) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(code));
}

std::int32_t ErrorCodeOf(std::int32_t errorNumber, std::int32_t base) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(errorNumber) -
                                     static_cast<std::uint32_t>(base));
}

}  // namespace keymint
