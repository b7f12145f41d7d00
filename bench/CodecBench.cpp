// SPDX-License-Identifier: Apache-2.0
// Hex and Base64 text over 64 KiB of bytes against OpenSSL's
// OPENSSL_buf2hexstr_ex / OPENSSL_hexstr2buf_ex (blank as separator, the
// window's written form) and EVP_EncodeBlock / EVP_DecodeBlock.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchData.h"
#include "bench/OpenSslYardstick.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint::bench {
namespace {

// Times hex and Base64 conversion both ways over one 64 KiB sample, the project's codecs against
// OpenSSL's. The sample and its two encoded texts are each built on first use and then kept, and
// the project's own codecs write the texts, so both sides decode the same input. Each OpenSSL
// benchmark first checks its result against the project's data.
const std::string& Bytes() {
    static const std::string bytes = SampleBytes(kCodecBytes, 23);
    return bytes;
}

const std::string& HexText() {
    static const std::string text = BytesToHex(Bytes());
    return text;
}

// Encode delivers through an output parameter, so a lambda wraps it to let the static be
// initialized in one expression.
const std::string& Base64Text() {
    static const std::string text = [] {
        std::string t;
        TUTBase64().Encode(Bytes(), t);
        return t;
    }();
    return text;
}

// Counts the raw 64 KiB in both directions, even though a decoder reads more: the Base64 text has
// 87,384 characters for 65,536 bytes. Encoding and decoding rates can thus be compared directly.
void Processed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCodecBytes));
}

void KeymintBytesToHex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BytesToHex(Bytes()));
    Processed(state);
}

void OpensslBytesToHex(benchmark::State& state) {
    // Must match exactly, separators and letter case included.
    if (OsslBytesToHex(Bytes()) != HexText()) state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(OsslBytesToHex(Bytes()));
    Processed(state);
}

void KeymintHexToBytes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HexToBytes(HexText()));
    Processed(state);
}

void OpensslHexToBytes(benchmark::State& state) {
    if (OsslHexToBytes(HexText()) != Bytes()) state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(OsslHexToBytes(HexText()));
    Processed(state);
}

void KeymintBase64Encode(benchmark::State& state) {
    std::string text;
    for (auto _ : state) {
        // Built anew on each turn, so its construction is part of the time.
        TUTBase64 codec;
        codec.Encode(Bytes(), text);
        benchmark::DoNotOptimize(text.data());
    }
    Processed(state);
}

void OpensslBase64Encode(benchmark::State& state) {
    if (OsslBase64Encode(Bytes()) != Base64Text()) state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(OsslBase64Encode(Bytes()));
    Processed(state);
}

void KeymintBase64Decode(benchmark::State& state) {
    std::string bytes;
    for (auto _ : state) {
        TUTBase64 codec;
        // Tests the status only; that the decoded bytes are right is not compared here.
        if (codec.Decode(Base64Text(), bytes) != 0) state.SkipWithError("Decode failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    Processed(state);
}

void OpensslBase64Decode(benchmark::State& state) {
    // 65,536 leaves a remainder of 1 when divided by 3, so the text ends in two padding signs.
    // EVP_DecodeBlock counts those as zero bytes, so they must be cut off for this comparison to
    // hold.
    if (OsslBase64Decode(Base64Text()) != Bytes()) state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(OsslBase64Decode(Base64Text()));
    Processed(state);
}

BENCHMARK(KeymintBytesToHex)->Name("keymint/BytesToHex_64KiB");
BENCHMARK(OpensslBytesToHex)->Name("openssl/BytesToHex_64KiB");
BENCHMARK(KeymintHexToBytes)->Name("keymint/HexToBytes_64KiB");
BENCHMARK(OpensslHexToBytes)->Name("openssl/HexToBytes_64KiB");
BENCHMARK(KeymintBase64Encode)->Name("keymint/Base64Encode_64KiB");
BENCHMARK(OpensslBase64Encode)->Name("openssl/Base64Encode_64KiB");
BENCHMARK(KeymintBase64Decode)->Name("keymint/Base64Decode_64KiB");
BENCHMARK(OpensslBase64Decode)->Name("openssl/Base64Decode_64KiB");

}  // namespace
}  // namespace keymint::bench
