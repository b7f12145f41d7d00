// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reproducible random byte strings for property tests. The generator's start
// value is printed by the test that uses it, so a failure can be replayed.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace keymint::testing {

inline std::string RandomBytes(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    for (auto& b : bytes) b = static_cast<char>(byte(rng));
    return bytes;
}

// A fixed start value unless KEYMINT_TEST_RNG asks for another one.
inline std::uint32_t RngStart() {
    if (const char* v = std::getenv("KEYMINT_TEST_RNG"))
        return static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
    return 20261215u;
}

}  // namespace keymint::testing
