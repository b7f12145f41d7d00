// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every fuzz target shares: a check that stops the run with a message
// (libFuzzer then saves the input), a reader that takes the fuzzer's bytes
// apart; OpenSSL, the oracle of the cipher and codec targets, comes from the
// tests' support.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/OpenSslOracle.h"

namespace keymint::fuzz {

[[noreturn]] void Fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::keymint::fuzz::Fail(#condition, __FILE__, __LINE__))

// Takes the fuzzer's input from the front; past the end it yields zeros and
// empty strings, so every input is usable.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::uint8_t Byte();
    std::string Take(std::size_t n);  // up to n bytes, fewer at the end
    std::string Rest();
    std::size_t Remaining() const { return FSize - FPos; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

}  // namespace keymint::fuzz
