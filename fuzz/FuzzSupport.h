#pragma once

// What every fuzz target shares: a check that stops the run with a message
// (libFuzzer then saves the input), a reader that takes the fuzzer's bytes
// apart, and OpenSSL's DES as the oracle for the cipher targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint::fuzz {

[[noreturn]] void Fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::keymint::fuzz::Fail(#condition, __FILE__, __LINE__))

// Takes the fuzzer's input from the front; past the end it yields zeros and
// empty strings, so every input is usable.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::uint8_t Byte();
    std::string Take(std::size_t n);  // up to n bytes, fewer at the end
    std::string Rest();
    std::size_t Remaining() const { return FSize - FPos; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// OpenSSL runs without padding: "DES-ECB", "DES-CBC", "DES-CFB" (single DES,
// legacy provider) and "DES-EDE-CBC" (two-key Triple-DES). ECB ignores iv.
// For ECB and CBC the input must be whole blocks.
std::string OracleCipher(const char* name, bool encrypt, const std::string& key,
                         const std::string& iv, const std::string& in);

// Base64 by OpenSSL: strict text in (length a multiple of four, "=" only at
// the end); false when OpenSSL rejects it.
bool OracleBase64Decode(const std::string& text, std::string& bytes);
std::string OracleBase64Encode(const std::string& bytes);

// "$80" padding to whole blocks: always when mandatory, otherwise only to
// fill a partial block.
std::string PadMessage(std::string message, bool mandatory);

}  // namespace keymint::fuzz
