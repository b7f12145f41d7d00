// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/DukptCounter.h"

#include <bit>
#include <cstdio>

namespace keymint {

unsigned CounterBits(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? 21 : 32; }

unsigned MaxCounterOneBits(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? 10 : 16; }

std::uint32_t CounterMask(DukptScheme scheme) {
    return static_cast<std::uint32_t>((std::uint64_t{1} << CounterBits(scheme)) - 1);
}

// The highest MaxCounterOneBits bits of the counter field set.
std::uint32_t LastCounter(DukptScheme scheme) {
    const unsigned free = CounterBits(scheme) - MaxCounterOneBits(scheme);
    return CounterMask(scheme) >> free << free;
}

// A counter n with too many one-bits keeps all of them for every value up
// to n + lowest set bit of n, so that value is the next one to try.
bool NextCounter(DukptScheme scheme, std::uint32_t counter, std::uint32_t& next) {
    const std::uint64_t end = std::uint64_t{CounterMask(scheme)} + 1;
    std::uint64_t candidate = std::uint64_t{counter} + 1;
    while (candidate<end&& static_cast<unsigned>(std::popcount(candidate))> MaxCounterOneBits(
        scheme)) {
        candidate += candidate & (~candidate + 1);
    }
    if (candidate >= end) return false;
    next = static_cast<std::uint32_t>(candidate);
    return true;
}

std::string CounterHex(DukptScheme scheme, std::uint32_t counter) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", scheme == DukptScheme::Tdes ? 6 : 8,
                  static_cast<unsigned>(counter));
    return text;
}

}  // namespace keymint
