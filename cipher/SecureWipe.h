// SPDX-License-Identifier: Apache-2.0
#pragma once

// Overwriting memory that held key material or data derived from it. A plain
// memset before the memory dies is a dead store the compiler may drop; the
// system's wipe (codecs/MemoryWipe.h: explicit_bzero, SecureZeroMemory)
// never is.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace keymint {

void SecureWipe(void* data, std::size_t size);

// Overwrites every byte the string holds (its capacity, not only its size, so
// that bytes left behind by a shorter assignment go too), then empties it.
void SecureWipe(std::string& bytes);

// Each string as above; the vector keeps its (now empty) strings.
void SecureWipe(std::vector<std::string>& strings);

// The guard of every local that holds a key, a part of one, a PIN or a
// plain text: it wipes the string, each string of the vector, or the bytes
// of the array when it leaves scope, on every way out, exceptions included.
//   std::string key = ...;           WipeOnExit wipeKey(key);
//   std::vector<std::string> parts;  WipeOnExit wipeParts(parts);
//   std::array<std::uint8_t, 16> n;  WipeOnExit wipeNibbles(n);
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& bytes) : FTarget(&bytes), FWipe(&WipeString) {}
    explicit WipeOnExit(std::vector<std::string>& strings)
        : FTarget(&strings), FWipe(&WipeStrings) {}
    template <typename Byte, std::size_t N>
    explicit WipeOnExit(std::array<Byte, N>& bytes)
        : FTarget(bytes.data()), FSize(sizeof(Byte) * N), FWipe(&WipeArea) {
        static_assert(sizeof(Byte) == 1, "a byte array");
    }
    ~WipeOnExit() { FWipe(FTarget, FSize); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    static void WipeString(void* target, std::size_t);
    static void WipeStrings(void* target, std::size_t);
    static void WipeArea(void* target, std::size_t size);

    void* FTarget;
    std::size_t FSize = 0;
    void (*FWipe)(void*, std::size_t);
};

}  // namespace keymint
