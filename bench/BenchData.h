// SPDX-License-Identifier: Apache-2.0
#pragma once

// Fixed inputs shared by the benchmarks, the same on every run.

#include <cstddef>
#include <random>
#include <string>

namespace keymint::bench {

inline std::string SampleBytes(std::size_t n, unsigned rngStart = 7) {
    std::mt19937 rng(rngStart);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

inline const std::string kDesKey = std::string("\x13\x34\x57\x79\x9B\xBC\xDF\xF1", 8);
inline const std::string kDesIv = std::string("\x12\x34\x56\x78\x90\xAB\xCD\xEF", 8);
inline const std::string kDoubleKey =
    std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", 16);
inline const std::string kZeroIv(8, '\0');

constexpr std::size_t kAreaBytes = 4096;                // one full byte-area run
constexpr std::size_t kCodecBytes = 64 * 1024;          // the codecs' load
constexpr std::size_t kWindowLargeBytes = 1024 * 1024;  // a large paste into the window

}  // namespace keymint::bench
