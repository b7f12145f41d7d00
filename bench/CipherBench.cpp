// SPDX-License-Identifier: Apache-2.0
// Single DES through the block cipher engine's byte area, 4096 bytes per run,
// in each chaining mode, against OpenSSL's DES (legacy provider); and the key
// set-up alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchData.h"
#include "bench/OpenSslYardstick.h"
#include "cipher/Desunit2.h"

namespace keymint::bench {
namespace {

struct ModeCase {
    TCipherMode mode;
    const char* evpName;
};

// One byte-area run as the Triple-DES operations drive the engine, but over
// the whole 4096 bytes. A run that is not resumed sets up the key itself.
void RunTdes(TDES& des, TCipherMode mode, bool encrypt, const std::string& in, std::string& out) {
    des.SetInputType(SourceByteArray);
    des.SetCipherMode(mode);
    des.SetIVector(kDesIv);
    des.SetKey(kDesKey);
    des.InputData = reinterpret_cast<const std::uint8_t*>(in.data());
    des.OutputData = reinterpret_cast<std::uint8_t*>(out.data());
    des.SetInputLength(static_cast<std::uint16_t>(in.size()));
    if (encrypt)
        des.Encrypt(false);
    else
        des.Decrypt(false);
}

void KeymintDes(benchmark::State& state, ModeCase c, bool encrypt) {
    const std::string in = SampleBytes(kAreaBytes);
    std::string out(kAreaBytes, '\0');
    TDES des(nullptr);
    for (auto _ : state) {
        RunTdes(des, c.mode, encrypt, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAreaBytes));
}

void OpensslDes(benchmark::State& state, ModeCase c, bool encrypt) {
    const std::string in = SampleBytes(kAreaBytes);
    std::string out;
    EvpCipher cipher(c.evpName);

    // Both sides must do the same work: compare once, outside the timing.
    std::string ours(kAreaBytes, '\0');
    TDES des(nullptr);
    RunTdes(des, c.mode, encrypt, in, ours);
    cipher.Run(encrypt, kDesKey, c.mode == ECBMode ? std::string() : kDesIv, in, out);
    if (out != ours) state.SkipWithError("keymint and OpenSSL results differ");

    for (auto _ : state) {
        cipher.Run(encrypt, kDesKey, c.mode == ECBMode ? std::string() : kDesIv, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAreaBytes));
}

constexpr ModeCase kEcb{ECBMode, "DES-ECB"};
constexpr ModeCase kCbc{CBCMode, "DES-CBC"};
constexpr ModeCase kCfb{CFBMode, "DES-CFB"};

BENCHMARK_CAPTURE(KeymintDes, ecb_encrypt_4096, kEcb, true)->Name("keymint/DES_ECB_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, ecb_encrypt_4096, kEcb, true)->Name("openssl/DES_ECB_Encrypt_4096");
BENCHMARK_CAPTURE(KeymintDes, ecb_decrypt_4096, kEcb, false)->Name("keymint/DES_ECB_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, ecb_decrypt_4096, kEcb, false)->Name("openssl/DES_ECB_Decrypt_4096");
BENCHMARK_CAPTURE(KeymintDes, cbc_encrypt_4096, kCbc, true)->Name("keymint/DES_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, cbc_encrypt_4096, kCbc, true)->Name("openssl/DES_CBC_Encrypt_4096");
BENCHMARK_CAPTURE(KeymintDes, cbc_decrypt_4096, kCbc, false)->Name("keymint/DES_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, cbc_decrypt_4096, kCbc, false)->Name("openssl/DES_CBC_Decrypt_4096");
BENCHMARK_CAPTURE(KeymintDes, cfb_encrypt_4096, kCfb, true)->Name("keymint/DES_CFB_Encrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, cfb_encrypt_4096, kCfb, true)->Name("openssl/DES_CFB_Encrypt_4096");
BENCHMARK_CAPTURE(KeymintDes, cfb_decrypt_4096, kCfb, false)->Name("keymint/DES_CFB_Decrypt_4096");
BENCHMARK_CAPTURE(OpensslDes, cfb_decrypt_4096, kCfb, false)->Name("openssl/DES_CFB_Decrypt_4096");

// Two keys in turn, as the Triple-DES steps give them: SetupKey keeps a
// schedule whose key is unchanged, so one key alone would time only the test
// for that.
const std::string kOtherDesKey = std::string("\x0E\x32\x92\x32\xEA\x6D\x0D\x73", 8);

void KeymintSetupKey(benchmark::State& state) {
    TDES des(nullptr);
    bool other = false;
    for (auto _ : state) {
        des.SetKey(other ? kOtherDesKey : kDesKey);
        des.SetupKey();
        other = !other;
        benchmark::ClobberMemory();
    }
}

// The key schedule alone: a context that holds DES-ECB takes a new key.
void OpensslSetupKey(benchmark::State& state) {
    EvpCipher cipher("DES-ECB");
    bool other = false;
    for (auto _ : state) {
        cipher.SetKey(other ? kOtherDesKey : kDesKey);
        other = !other;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(KeymintSetupKey)->Name("keymint/DES_SetupKey");
BENCHMARK(OpensslSetupKey)->Name("openssl/DES_SetupKey");

}  // namespace
}  // namespace keymint::bench
