// SPDX-License-Identifier: Apache-2.0
// The payment core's block ciphers in CBC over 4096 bytes, key set-up
// included on both sides: two- and three-key Triple-DES on the project's own
// engine against OpenSSL's DES-EDE-CBC and DES-EDE3-CBC, and AES (which is
// libcrypto's own behind payment/Aes) against the same EVP cipher called
// directly, so that its ratio shows only what the wrapping costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchData.h"
#include "bench/OpenSslYardstick.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"

namespace keymint::bench {
namespace {

// Times CBC encryption and decryption through the project's ciphers and through OpenSSL, with a
// CipherCase tying a key type and length to the matching EVP name. Input, key and IV come from
// generators with fixed starts, so both sides work on identical bytes. OpensslCbc also checks,
// before its timing begins, that the two sides agree. The registered names come in pairs that
// differ only in their prefix.
struct CipherCase {
    KeyType type;
    std::size_t keyLength;
    const char* evpName;
};

std::string CaseKey(const CipherCase& c) { return SampleBytes(c.keyLength, 5); }
// CBC needs an IV of one block: 16 bytes for AES, 8 for Triple-DES. Its generator start, 9,
// differs from the key's 5 and the input's 7, so the three do not repeat one another.
std::string CaseIv(const CipherCase& c) { return SampleBytes(c.type == KeyType::Aes ? 16 : 8, 9); }

// Makes a new cipher on each call, so that key set-up falls inside every timed run, as it does
// when EvpCipher::Run is given the key.
std::string OursCbc(const CipherCase& c, const std::string& key, const std::string& iv,
                    bool encrypt, const std::string& in) {
    auto cipher = MakeBlockCipher(c.type, key);
    return encrypt ? EncryptCbc(*cipher, iv, in) : DecryptCbc(*cipher, iv, in);
}

void KeymintCbc(benchmark::State& state, CipherCase c, bool encrypt) {
    const std::string in = SampleBytes(kAreaBytes);
    const std::string key = CaseKey(c);
    const std::string iv = CaseIv(c);
    std::string out;
    for (auto _ : state) {
        out = OursCbc(c, key, iv, encrypt, in);
        benchmark::DoNotOptimize(out.data());
    }
    // The count is a total over the whole run: 1000 iterations make 4,096,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAreaBytes));
}

void OpensslCbc(benchmark::State& state, CipherCase c, bool encrypt) {
    const std::string in = SampleBytes(kAreaBytes);
    const std::string key = CaseKey(c);
    const std::string iv = CaseIv(c);
    std::string out;
    EvpCipher cipher(c.evpName);
    cipher.Run(encrypt, key, iv, in, out);
    // After SkipWithError the timed loop below makes no turns, so differing results never produce
    // a time.
    if (out != OursCbc(c, key, iv, encrypt, in))
        state.SkipWithError("keymint and OpenSSL results differ");
    for (auto _ : state) {
        cipher.Run(encrypt, key, iv, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAreaBytes));
}

// Key length and EVP name must change together: 16 bytes is the two-key form, DES-EDE, and 24 the
// three-key form, DES-EDE3.
constexpr CipherCase kTdes2{KeyType::Tdes, 16, "DES-EDE-CBC"};
constexpr CipherCase kTdes3{KeyType::Tdes, 24, "DES-EDE3-CBC"};
constexpr CipherCase kAes128{KeyType::Aes, 16, "AES-128-CBC"};
constexpr CipherCase kAes256{KeyType::Aes, 32, "AES-256-CBC"};

// clang-format off
BENCHMARK_CAPTURE(KeymintCbc, tdes2_enc, kTdes2, true)->Name("keymint/TDES2_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, tdes2_enc, kTdes2, true)->Name("openssl/TDES2_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(KeymintCbc, tdes3_enc, kTdes3, true)->Name("keymint/TDES3_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, tdes3_enc, kTdes3, true)->Name("openssl/TDES3_CBC_Encrypt_4096");
// Decryption is fed the same random bytes, not the output of an encryption. That works because
// 4096 bytes are whole blocks for both ciphers, 512 of 8 bytes or 256 of 16.
BENCHMARK_CAPTURE(KeymintCbc, tdes2_dec, kTdes2, false)->Name("keymint/TDES2_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, tdes2_dec, kTdes2, false)->Name("openssl/TDES2_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(KeymintCbc, tdes3_dec, kTdes3, false)->Name("keymint/TDES3_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, tdes3_dec, kTdes3, false)->Name("openssl/TDES3_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(KeymintCbc, aes128_enc, kAes128, true)->Name("keymint/AES128_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, aes128_enc, kAes128, true)->Name("openssl/AES128_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(KeymintCbc, aes128_dec, kAes128, false)->Name("keymint/AES128_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, aes128_dec, kAes128, false)->Name("openssl/AES128_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(KeymintCbc, aes256_enc, kAes256, true)->Name("keymint/AES256_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslCbc, aes256_enc, kAes256, true)->Name("openssl/AES256_CBC_Encrypt_4096");
// clang-format on

}  // namespace
}  // namespace keymint::bench
