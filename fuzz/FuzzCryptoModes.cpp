// SPDX-License-Identifier: Apache-2.0
// TDES byte-area runs in ECB, CBC and CFB with any length: results equal
// OpenSSL's single DES over the zero-filled input, decryption gives the input
// back, a run split at a block boundary into a run and a resumed run gives
// the same bytes, nothing is written outside the caller's areas, and runs
// beyond the 4096-byte buffer or with a short IVector are refused before any
// byte is written.
//
// Input: flags (bits 0-1 mode, bit 2 stretch the length past the real data
// towards the buffer limit, bit 3 an IVector of 0 to 8 bytes), a length byte,
// a split byte, an IVector length byte, 8 key bytes, the IVector, the data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "cipher/Desunit2.h"
#include "fuzz/FuzzSupport.h"

namespace {

using keymint::TCipherMode;
using keymint::TDES;

constexpr std::uint8_t kUntouched = 0xA5;

// A heap area of exactly n bytes (one when n is 0), so that AddressSanitizer
// reports a write of a single byte past it.
struct Area {
    explicit Area(std::size_t n, std::uint8_t fill = kUntouched)
        : size(n), bytes(new std::uint8_t[n == 0 ? 1 : n]) {
        std::memset(bytes.get(), fill, n == 0 ? 1 : n);
    }
    std::string Str() const {
        return std::string(reinterpret_cast<const char*>(bytes.get()), size);
    }
    bool Untouched() const {
        for (std::size_t i = 0; i < (size == 0 ? 1 : size); ++i)
            if (bytes[i] != kUntouched) return false;
        return true;
    }
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> bytes;
};

const char* OracleName(TCipherMode mode) {
    return mode == keymint::ECBMode ? "DES-ECB" : mode == keymint::CBCMode ? "DES-CBC" : "DES-CFB";
}

void Configure(TDES& des, TCipherMode mode, const std::string& key, const std::string& iv) {
    des.SetInputType(keymint::SourceByteArray);
    des.SetCipherMode(mode);
    des.SetKey(key);
    des.SetIVector(iv);
}

void Run(TDES& des, bool encrypt, bool resume, const std::uint8_t* in, std::uint8_t* out,
         std::size_t n) {
    des.InputData = in;
    des.OutputData = out;
    des.SetInputLength(static_cast<std::uint16_t>(n));
    if (encrypt)
        des.Encrypt(resume);
    else
        des.Decrypt(resume);
}

// One run over all n bytes of in, then a fresh object over the first `split`
// bytes and a resumed run over the rest; both outputs must agree.
void CheckSplit(TCipherMode mode, bool encrypt, const std::string& key, const std::string& iv,
                const Area& in, std::size_t n, const std::string& whole, std::size_t split) {
    if (split == 0 || split >= n) return;
    TDES des(nullptr);
    Configure(des, mode, key, iv);
    Area out(whole.size());
    Run(des, encrypt, false, in.bytes.get(), out.bytes.get(), split);
    Run(des, encrypt, true, in.bytes.get() + split, out.bytes.get() + split, n - split);
    FUZZ_CHECK(out.Str() == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const std::uint8_t flags = reader.Byte();
    const std::uint8_t lengthByte = reader.Byte();
    const std::uint8_t splitByte = reader.Byte();
    const std::uint8_t ivByte = reader.Byte();
    const auto mode = static_cast<TCipherMode>((flags & 3) % 3);
    const std::string key = reader.Take(8);
    if (key.size() != 8) return 0;
    const std::string iv = reader.Take((flags & 8) != 0 ? ivByte % 9 : 8);
    const std::string payload = reader.Rest();

    // The length of the run: the data itself, or stretched to 4000..4510 bytes
    // (zero-filled) to cross the end of the buffer.
    const std::size_t n = (flags & 4) != 0 ? 4000 + 2 * std::size_t{lengthByte} : payload.size();
    const bool stream = mode == keymint::CFBMode;
    const std::size_t rounded = stream ? n : (n + 7) / 8 * 8;  // bytes written
    Area in(n, 0);
    std::memcpy(in.bytes.get(), payload.data(), payload.size() < n ? payload.size() : n);

    TDES des(nullptr);
    Configure(des, mode, key, iv);
    Area out(rounded);

    const bool ivRefused = mode != keymint::ECBMode && !iv.empty() && iv.size() < 8;
    if (rounded > keymint::TCrypto::kBufferSize || ivRefused) {
        bool refused = false;
        try {
            Run(des, true, false, in.bytes.get(), out.bytes.get(), n);
        } catch (const std::length_error&) {
            refused = rounded > keymint::TCrypto::kBufferSize;
        } catch (const std::invalid_argument&) {
            refused = ivRefused;
        }
        FUZZ_CHECK(refused);
        FUZZ_CHECK(out.Untouched());
        return 0;
    }

    Run(des, true, false, in.bytes.get(), out.bytes.get(), n);
    FUZZ_CHECK(des.InputLength() == rounded);  // ECB and CBC zero-fill to whole blocks
    const std::string cipherText = out.Str();

    // An empty IVector is replaced by 8 printable characters, which the run uses.
    const std::string usedIv = mode == keymint::ECBMode ? std::string() : des.IVector();
    if (mode != keymint::ECBMode) {
        FUZZ_CHECK(usedIv.size() >= 8);
        if (iv.empty())
            for (char c : usedIv) FUZZ_CHECK(c >= 33 && c <= 125);
    }
    std::string plain = in.Str();
    plain.resize(rounded, '\0');
    FUZZ_CHECK(cipherText == keymint::testing::OpenSslRun(OracleName(mode), true, key,
                                                          usedIv.substr(0, 8), plain));

    // Decryption, on a fresh object, gives the zero-filled input back.
    TDES back(nullptr);
    Configure(back, mode, key, usedIv);
    Area decrypted(rounded);
    Run(back, false, false, out.bytes.get(), decrypted.bytes.get(), rounded);
    FUZZ_CHECK(decrypted.Str() == plain);

    // Splitting at a block boundary changes nothing, either way.
    const std::size_t blocks = rounded / 8;
    const std::size_t split = blocks == 0 ? 0 : splitByte % (blocks + 1) * 8;
    Area paddedIn(rounded, 0);
    std::memcpy(paddedIn.bytes.get(), plain.data(), rounded);
    CheckSplit(mode, true, key, usedIv, paddedIn, rounded, cipherText, split);
    CheckSplit(mode, false, key, usedIv, out, rounded, plain, split);
    return 0;
}
