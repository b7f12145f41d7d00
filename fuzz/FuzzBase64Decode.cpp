// SPDX-License-Identifier: Apache-2.0
// TUTBase64::Decode on any text, filtered (as the window uses it) and
// unfiltered: result codes, output bounds, and OpenSSL's decoding of every
// text that is accepted. Any bytes also go through Encode and back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/UTBase64.h"
#include "fuzz/FuzzSupport.h"

namespace {

using keymint::TUTBase64;

// Decode without the filter, the path that the window never takes.
class UnfilteredBase64 : public TUTBase64 {
public:
    UnfilteredBase64() { FFilterInput = false; }
};

std::size_t TrailingPads(const std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == '=') ++n;
    return n;
}

// What holds for one decoding of `clean`, the text as Decode sees it.
void CheckDecoding(const std::string& clean, std::uint8_t rc, const std::string& bytes) {
    FUZZ_CHECK(rc == 0 || rc == 2 || rc == 3 || rc == 4 || rc == 5);
    FUZZ_CHECK(bytes.size() <= clean.size() / 4 * 3);
    if (rc == 3) {
        FUZZ_CHECK(clean.size() % 4 != 0);
        FUZZ_CHECK(bytes.empty());
    }
    if (rc == 0 && !clean.empty()) {
        FUZZ_CHECK(clean.size() % 4 == 0);
        FUZZ_CHECK(TrailingPads(clean) <= 2);
        FUZZ_CHECK(bytes.size() == clean.size() / 4 * 3 - TrailingPads(clean));
        std::string expected;
        FUZZ_CHECK(keymint::testing::OpenSslBase64Decode(clean, expected));
        FUZZ_CHECK(bytes == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    TUTBase64 codec;
    std::string bytes = "left over";
    const std::uint8_t rc = codec.Decode(text, bytes);
    const std::string filtered = codec.FilterInput(text);
    FUZZ_CHECK(filtered.size() <= text.size());
    FUZZ_CHECK(bytes.size() <= text.size() * 3 / 4);
    FUZZ_CHECK(rc != 2 || filtered.find('=') != std::string::npos);  // only "=" is left to refuse
    CheckDecoding(filtered, rc, bytes);

    UnfilteredBase64 strict;
    std::string strictBytes = "left over";
    CheckDecoding(text, strict.Decode(text, strictBytes), strictBytes);

    // Encode gives OpenSSL's text, and Decode gives the bytes back.
    std::string encoded;
    FUZZ_CHECK(codec.Encode(text, encoded) == 0);
    FUZZ_CHECK(encoded.size() == 4 * ((text.size() + 2) / 3));
    FUZZ_CHECK(encoded == keymint::testing::OpenSslBase64Encode(text));
    std::string decoded;
    FUZZ_CHECK(codec.Decode(encoded, decoded) == 0);
    FUZZ_CHECK(decoded == text);
    return 0;
}
