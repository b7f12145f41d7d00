// SPDX-License-Identifier: Apache-2.0
// The cipher command's padding reading: Unpad against a plain reading of
// each rule written out here, and Pad then Unpad giving the data back.
// Input: one byte choosing the padding and the block (8 or 16), the rest the
// data, cut to whole blocks for Unpad.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/Padding.h"

namespace {

using keymint::Padding;

// The rules read the plain way, from the end of the last block.
bool ReferenceUnpad(Padding padding, const std::string& data, std::size_t block, std::string& out) {
    if (padding == Padding::None || padding == Padding::Zeros) {
        out = data;
        return true;
    }
    if (data.empty()) return false;
    if (padding == Padding::Pkcs7) {
        const std::size_t k = static_cast<unsigned char>(data.back());
        if (k == 0 || k > block) return false;
        for (std::size_t i = 1; i <= k; ++i) {
            if (static_cast<unsigned char>(data[data.size() - i]) != k) return false;
        }
        out = data.substr(0, data.size() - k);
        return true;
    }
    for (std::size_t i = 1; i <= block; ++i) {
        const char c = data[data.size() - i];
        if (c == '\x80') {
            out = data.substr(0, data.size() - i);
            return true;
        }
        if (c != '\0') return false;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const std::uint8_t choice = reader.Byte();
    const auto padding = static_cast<Padding>(choice & 0x03);
    const std::size_t block = (choice & 0x04) != 0 ? 16 : 8;
    std::string bytes = reader.Rest();

    const std::string padded = keymint::Pad(padding, bytes, block);
    if (padding != Padding::None) {
        FUZZ_CHECK(padded.size() % block == 0);
        std::string back, problem;
        FUZZ_CHECK(keymint::Unpad(padding, padded, block, back, problem));
        if (padding != Padding::Zeros) FUZZ_CHECK(back == bytes);
    }

    bytes.resize(bytes.size() - bytes.size() % block);
    std::string out = "untouched", problem;
    const bool ok = keymint::Unpad(padding, bytes, block, out, problem);
    std::string expected;
    FUZZ_CHECK(ok == ReferenceUnpad(padding, bytes, block, expected));
    if (ok) {
        FUZZ_CHECK(out == expected);
    } else {
        FUZZ_CHECK(out == "untouched");
        FUZZ_CHECK(!problem.empty());
    }
    return 0;
}
