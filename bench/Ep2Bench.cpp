// SPDX-License-Identifier: Apache-2.0
// Two-key Triple-DES CBC messages of 8, 64 and 248 bytes (the longest the
// window can encrypt) against OpenSSL's DES-EDE-CBC, key set-up included on
// both sides. The messages are whole blocks and padding is off, so both sides
// encrypt exactly the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchData.h"
#include "bench/OpenSslYardstick.h"
#include "ep2/SECep2Security.h"

namespace keymint::bench {
namespace {

// Passed to each TSECep2Security call here. Block-sized messages then keep their length, which
// lets the cipher texts be compared with those of EvpCipher, whose padding is off too.
constexpr bool kNoMandatoryPadding = false;

// state.range(0) is the Arg of the registration: 8, 64 or 248 bytes, which make 1, 8 or 31 DES
// blocks.
std::string Message(const benchmark::State& state) {
    return SampleBytes(static_cast<std::size_t>(state.range(0)), 11);
}

// Supplies the reference cipher text for the OpenSSL check and the input for both decryption
// benchmarks, outside any timed loop.
std::string OursEncrypted(const std::string& message) {
    std::string cipherText;
    TSECep2Security(0).Encrypt3DES(message, kDoubleKey, kNoMandatoryPadding, cipherText);
    return cipherText;
}

void KeymintEncrypt3DES(benchmark::State& state) {
    const std::string message = Message(state);
    std::string cipherText;
    for (auto _ : state) {
        // Built anew in each iteration, so its construction counts towards the time along with the
        // key set-up.
        TSECep2Security security(0);
        if (security.Encrypt3DES(message, kDoubleKey, kNoMandatoryPadding, cipherText) != 0)
            state.SkipWithError("Encrypt3DES failed");
        benchmark::DoNotOptimize(cipherText.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpensslEncrypt3DES(benchmark::State& state) {
    const std::string message = Message(state);
    std::string cipherText;
    EvpCipher cipher("DES-EDE-CBC");
    cipher.Run(true, kDoubleKey, kZeroIv, message, cipherText);
    // Compared once before timing: on a difference the loop is not entered, and the run reaches
    // RatioReporter as an error.
    if (cipherText != OursEncrypted(message))
        state.SkipWithError("keymint and OpenSSL results differ");
    for (auto _ : state) {
        // Only the cipher's fetch and the context's creation stay outside the timing; Run sets key
        // and IV again on each pass.
        cipher.Run(true, kDoubleKey, kZeroIv, message, cipherText);
        benchmark::DoNotOptimize(cipherText.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void KeymintDecrypt3DES(benchmark::State& state) {
    const std::string cipherText = OursEncrypted(Message(state));
    std::string message;
    for (auto _ : state) {
        TSECep2Security security(0);
        if (security.Decrypt3DES(cipherText, kDoubleKey, kNoMandatoryPadding, message) != 0)
            state.SkipWithError("Decrypt3DES failed");
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpensslDecrypt3DES(benchmark::State& state) {
    const std::string plain = Message(state);
    const std::string cipherText = OursEncrypted(plain);
    std::string message;
    EvpCipher cipher("DES-EDE-CBC");
    cipher.Run(false, kDoubleKey, kZeroIv, cipherText, message);
    // Equal sizes show that no padding block was added; equal bytes show that OpenSSL undoes
    // Keymint's encryption.
    if (cipherText.size() != plain.size() || message != plain)
        state.SkipWithError("keymint and OpenSSL results differ");
    for (auto _ : state) {
        cipher.Run(false, kDoubleKey, kZeroIv, cipherText, message);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// RatioReporter pairs runs by the name after the prefix plus the argument, such as
// "Encrypt3DES/248", so both sides need the same names and sizes.
BENCHMARK(KeymintEncrypt3DES)->Name("keymint/Encrypt3DES")->Arg(8)->Arg(64)->Arg(248);
BENCHMARK(OpensslEncrypt3DES)->Name("openssl/Encrypt3DES")->Arg(8)->Arg(64)->Arg(248);
BENCHMARK(KeymintDecrypt3DES)->Name("keymint/Decrypt3DES")->Arg(8)->Arg(64)->Arg(248);
BENCHMARK(OpensslDecrypt3DES)->Name("openssl/Decrypt3DES")->Arg(8)->Arg(64)->Arg(248);

}  // namespace
}  // namespace keymint::bench
