// SPDX-License-Identifier: Apache-2.0
// The engine's file and string sources with TDES, in ECB, CBC and CFB: a file
// run gives OpenSSL's single DES of the file (zero-filled to whole blocks in
// ECB and CBC, the file's own length in CFB) across 4096-byte chunks, and a
// file run back gives the (zero-filled) bytes; a string run gives the same
// cipher text as the file run, and a string run back the same plain text,
// or is refused before it writes a byte when the zero-filled string would
// not fit the buffer. An empty IVector is replaced by eight printable
// characters that the run uses.
//
// Input: flags (bits 0-1 mode, bit 2 stretch the data to 4064..4127 bytes,
// across the first chunk's end and the buffer's limit, by repeating it, bit 3
// an empty IVector), a length byte for the stretch, 8 key bytes, 8 IVector
// bytes, the data (its first 256 bytes: DES here is slow, and long runs add
// nothing that the stretch does not reach).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/Desunit2.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFiles.h"

namespace {

using keymint::TCipherMode;
using keymint::TDES;
namespace fs = std::filesystem;

constexpr char kUntouched = '\xA5';

const char* OracleName(TCipherMode mode) {
    return mode == keymint::ECBMode ? "DES-ECB" : mode == keymint::CBCMode ? "DES-CBC" : "DES-CFB";
}

std::string Stretched(const std::string& payload, std::uint8_t lengthByte) {
    const std::size_t n = 4096 + lengthByte % 64 - 32;
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n && !payload.empty(); ++i) data[i] = payload[i % payload.size()];
    return data;
}

void Configure(TDES& des, TCipherMode mode, const std::string& key, const std::string& iv) {
    des.SetCipherMode(mode);
    des.SetKey(key);
    des.SetIVector(iv);
}

// Returns the IVector the run used.
std::string FileRun(bool encrypt, TCipherMode mode, const std::string& key, const std::string& iv,
                    const fs::path& from, const fs::path& to) {
    TDES des(nullptr);
    Configure(des, mode, key, iv);
    des.SetInputType(keymint::SourceFile);
    des.SetInputFilePath(from.string());
    des.SetOutputFilePath(to.string());
    if (encrypt)
        des.Encrypt(false);
    else
        des.Decrypt(false);
    return des.IVector();
}

// The output area holds exactly `room` bytes (so that AddressSanitizer sees a
// byte written past it); the result is all of it.
std::string StringRun(bool encrypt, TCipherMode mode, const std::string& key, const std::string& iv,
                      const std::string& in, std::size_t room) {
    TDES des(nullptr);
    Configure(des, mode, key, iv);
    des.SetInputType(keymint::SourceString);
    des.SetInputString(in);
    std::vector<char> out(room == 0 ? 1 : room, kUntouched);
    des.OutputData = reinterpret_cast<std::uint8_t*>(out.data());
    try {
        if (encrypt)
            des.Encrypt(false);
        else
            des.Decrypt(false);
    } catch (const std::length_error&) {
        FUZZ_CHECK(std::string(out.begin(), out.end()) == std::string(out.size(), kUntouched));
        throw;
    }
    return std::string(out.data(), room);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const std::uint8_t flags = reader.Byte();
    const std::uint8_t lengthByte = reader.Byte();
    const auto mode = static_cast<TCipherMode>((flags & 3) % 3);
    const std::string key = reader.Take(8);
    std::string iv = reader.Take(8);
    if (key.size() != 8 || iv.size() != 8) return -1;
    if ((flags & 8) != 0) iv.clear();
    const std::string payload = reader.Take(256);
    const std::string plain = (flags & 4) != 0 ? Stretched(payload, lengthByte) : payload;

    std::string filled = plain;
    if (mode != keymint::CFBMode) filled.resize((plain.size() + 7) / 8 * 8, '\0');

    const fs::path& directory = keymint::fuzz::ScratchDirectory();
    const fs::path plainFile = directory / "plain";
    const fs::path cipherFile = directory / "cipher";
    const fs::path backFile = directory / "back";
    keymint::fuzz::WriteFile(plainFile, plain);

    const std::string usedIv = FileRun(true, mode, key, iv, plainFile, cipherFile);
    const std::string chainIv = mode == keymint::ECBMode ? std::string() : usedIv.substr(0, 8);
    if (mode != keymint::ECBMode && iv.empty()) {
        FUZZ_CHECK(usedIv.size() == 8);
        for (char c : usedIv) FUZZ_CHECK(c >= 33 && c <= 125);
    }
    const std::string cipherText = keymint::fuzz::ReadFile(cipherFile);
    FUZZ_CHECK(cipherText ==
               keymint::testing::OpenSslRun(OracleName(mode), true, key, chainIv, filled));

    FileRun(false, mode, key, chainIv, cipherFile, backFile);
    FUZZ_CHECK(keymint::fuzz::ReadFile(backFile) == filled);

    // The string source takes the same bytes, with the IVector the file run used.
    if (filled.size() > keymint::TCrypto::kBufferSize) {
        bool refused = false;
        try {
            StringRun(true, mode, key, chainIv, plain, filled.size());
        } catch (const std::length_error&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
        return 0;
    }
    FUZZ_CHECK(StringRun(true, mode, key, chainIv, plain, filled.size()) == cipherText);
    FUZZ_CHECK(StringRun(false, mode, key, chainIv, cipherText, filled.size()) == filled);
    return 0;
}
