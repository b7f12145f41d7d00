// SPDX-License-Identifier: Apache-2.0
// Decrypt3DES on any cipher text under any key: error numbers, the emptied
// out-argument, OpenSSL's two-key Triple-DES CBC decryption, and the removal
// of the "$80" padding.
//
// Input: one byte of flags (bit 0 mandatory padding, bit 1 a key of any
// length instead of 16 bytes), the key length when bit 1 is set, the key,
// then the cipher text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ep2/SECep2Security.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader in(data, size);
    const std::uint8_t flags = in.Byte();
    const bool mandatory = (flags & 1) != 0;
    const std::size_t keyLength = (flags & 2) != 0 ? in.Byte() % 33 : 16;
    const std::string key = in.Take(keyLength);
    const std::string cipherText = in.Rest();

    std::string message = "left over";
    const std::int32_t rc =
        keymint::TSECep2Security(0).Decrypt3DES(cipherText, key, mandatory, message);

    if (key.size() != 16) {
        FUZZ_CHECK(rc == 9);
        FUZZ_CHECK(message.empty());
        return 0;
    }
    if (cipherText.size() % 8 != 0) {
        FUZZ_CHECK(rc == 10);
        FUZZ_CHECK(message.empty());
        return 0;
    }
    FUZZ_CHECK(rc == 0);

    const std::string plain =
        keymint::testing::OpenSslRun("DES-EDE-CBC", false, key, std::string(8, '\0'), cipherText);
    if (!mandatory) {
        FUZZ_CHECK(message == plain);
    } else {
        // Everything before the last 0x80; nothing when there is none.
        const std::size_t pad = plain.rfind('\x80');
        FUZZ_CHECK(message == (pad == std::string::npos ? std::string() : plain.substr(0, pad)));
    }
    return 0;
}
