// SPDX-License-Identifier: Apache-2.0
// Encrypt3DES then Decrypt3DES: the message comes back (with its padding when
// the flag is clear), the cipher text is OpenSSL's two-key Triple-DES CBC of
// the padded message, and the length limit and key length hold.
//
// Input: one byte of flags (bit 0 mandatory padding), 16 key bytes, then the
// message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ep2/SECep2Security.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader in(data, size);
    const bool mandatory = (in.Byte() & 1) != 0;
    const std::string key = in.Take(16);
    if (key.size() != 16) return 0;
    const std::string message = in.Rest();

    keymint::TSECep2Security security(0);

    // A key one byte short is refused before anything else; nothing is written.
    std::string untouched = "left over";
    FUZZ_CHECK(security.Encrypt3DES(message, key.substr(0, 15), mandatory, untouched) == 2);
    FUZZ_CHECK(untouched == "left over");

    const std::string padded = keymint::testing::PadMessage(message, mandatory);
    std::string cipherText = "left over";
    const std::int32_t rc = security.Encrypt3DES(message, key, mandatory, cipherText);
    if (padded.size() > 248) {
        FUZZ_CHECK(rc == 7);
        FUZZ_CHECK(cipherText == "left over");
        return 0;
    }
    FUZZ_CHECK(rc == 0);
    FUZZ_CHECK(cipherText.size() == padded.size());
    FUZZ_CHECK(cipherText == keymint::testing::OpenSslRun("DES-EDE-CBC", true, key,
                                                          std::string(8, '\0'), padded));

    std::string back = "left over";
    FUZZ_CHECK(security.Decrypt3DES(cipherText, key, mandatory, back) == 0);
    FUZZ_CHECK(back == (mandatory ? message : padded));
    return 0;
}
