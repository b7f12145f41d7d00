// SPDX-License-Identifier: Apache-2.0
#pragma once

// Overwriting memory that held key material or data derived from it. A plain
// memset before the memory dies is a dead store the compiler may drop;
// explicit_bzero never is.

#include <cstddef>
#include <string>

namespace keymint {

void SecureWipe(void* data, std::size_t size);

// Overwrites every byte the string holds (its capacity, not only its size, so
// that bytes left behind by a shorter assignment go too), then empties it.
void SecureWipe(std::string& bytes);

// Wipes a string when it leaves scope: for locals that hold a key or a part
// of one on every way out, exceptions included.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& bytes) : FBytes(bytes) {}
    ~WipeOnExit() { SecureWipe(FBytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& FBytes;
};

}  // namespace keymint
