// SPDX-License-Identifier: Apache-2.0
// HexToBytes on any text, against a plain reading of the pairing rule, and
// the written form read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/UTHHexUtilities.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool Digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Greedy pairs of adjacent digits from the left; anything else is skipped.
std::string PlainPairs(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (Digit(text[i]) && Digit(text[i + 1])) {
            bytes.push_back(static_cast<char>(Value(text[i]) * 16 + Value(text[i + 1])));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string bytes = keymint::HexToBytes(text);
    FUZZ_CHECK(bytes.size() <= text.size() / 2);
    FUZZ_CHECK(bytes == PlainPairs(text));

    // The written form: 3k - 1 characters, and it reads back to the bytes.
    const std::string written = keymint::BytesToHex(bytes);
    FUZZ_CHECK(written.size() == (bytes.empty() ? 0 : 3 * bytes.size() - 1));
    FUZZ_CHECK(keymint::HexToBytes(written) == bytes);

    // Any bytes at all survive the trip through their written form.
    FUZZ_CHECK(keymint::HexToBytes(keymint::BytesToHex(text)) == text);
    return 0;
}
