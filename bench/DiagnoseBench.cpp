// SPDX-License-Identifier: Apache-2.0
// The diagnosis of a 248-byte message, the longest the window encrypts: 12
// Triple-DES encryptions for a cipher text, six decryptions for a cipher
// text alone, 36 MACs for a MAC. Each must answer well under 100 ms. OpenSSL
// has no such work, so these stay out of the ratio table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "ep2/Diagnosis.h"
#include "ep2/SECep2Security.h"
#include "payment/Mac.h"

namespace keymint::bench {
namespace {

constexpr std::size_t kMessageBytes = 248;

// Made under Variant Encryption with padding off, the last of the trials
// that can find it.
std::string PeerCipherText(const std::string& message) {
    std::string variant, cipherText;
    TSECep2Security security(0);
    security.KeyVariant(3, kDoubleKey, variant);
    security.Encrypt3DES(message, variant, false, cipherText);
    return cipherText;
}

void KeymintDiagnoseCipher(benchmark::State& state) {
    const std::string message = SampleBytes(kMessageBytes, 12);
    const std::string cipherText = PeerCipherText(message);
    std::vector<TCipherTrial> trials;
    for (auto _ : state) {
        if (TDiagnosis(0).Cipher(kDoubleKey, message, cipherText, trials) != 0)
            state.SkipWithError("diagnosis failed");
        benchmark::DoNotOptimize(trials.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kMessageBytes));
}

void KeymintDiagnoseDecryption(benchmark::State& state) {
    const std::string cipherText = PeerCipherText(SampleBytes(kMessageBytes, 12));
    std::vector<TDecryptTrial> trials;
    for (auto _ : state) {
        if (TDiagnosis(0).Decryption(kDoubleKey, cipherText, trials) != 0)
            state.SkipWithError("diagnosis failed");
        benchmark::DoNotOptimize(trials.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kMessageBytes));
}

void KeymintDiagnoseMac(benchmark::State& state) {
    const std::string message = SampleBytes(kMessageBytes, 12);
    std::string mac;
    TMac(0).Compute(RetailMacAlgorithm, LengthPadding, kDoubleKey, message, 8, mac);
    std::vector<TMacTrial> trials;
    for (auto _ : state) {
        if (TDiagnosis(0).Mac(kDoubleKey, message, mac, trials) != 0)
            state.SkipWithError("diagnosis failed");
        benchmark::DoNotOptimize(trials.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kMessageBytes));
}

}  // namespace

BENCHMARK(KeymintDiagnoseCipher)->Name("diagnose/cipher/248")->Unit(benchmark::kMillisecond);
BENCHMARK(KeymintDiagnoseDecryption)
    ->Name("diagnose/decryption/248")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(KeymintDiagnoseMac)->Name("diagnose/mac/248")->Unit(benchmark::kMillisecond);

}  // namespace keymint::bench
