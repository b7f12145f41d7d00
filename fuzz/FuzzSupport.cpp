// SPDX-License-Identifier: Apache-2.0
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace keymint::fuzz {

// Aborting rather than returning ends the run at the first broken property.
void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
    std::abort();
}

// Past the end FPos stays put, so it never exceeds FSize and Remaining() cannot wrap.
std::uint8_t ByteReader::Byte() { return FPos < FSize ? FData[FPos++] : 0; }

std::string ByteReader::Take(std::size_t n) {
    // Clamped before the copy: asking for 16 bytes with 5 left gives those 5.
    if (n > Remaining()) n = Remaining();
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
}

std::string ByteReader::Rest() { return Take(Remaining()); }

}  // namespace keymint::fuzz
