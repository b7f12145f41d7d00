// SPDX-License-Identifier: Apache-2.0
// The work of `keymint-cli dukpt keys`: the initial key from the BDK, the
// counter's key, every working key and every check value. The counters are
// the worst cases, the last ones, whose keys take the most derivation steps
// (10 for Triple-DES, 16 for AES); AES-256 is the costliest BDK. Each must
// answer well under 10 ms. OpenSSL has no such work, so these stay out of
// the ratio table.

#include <benchmark/benchmark.h>

#include <string>

#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"

namespace keymint::bench {
namespace {

void KeymintDukptKeys(benchmark::State& state, const std::string& bdkHex,
                      const std::string& ksnHex) {
    const std::string bdk = HexToBytes(bdkHex);
    Ksn ksn;
    if (Ksn::Parse(HexToBytes(ksnHex), ksn) != DukptError::None) state.SkipWithError("KSN");
    for (auto _ : state) {
        TDukpt dukpt;
        if (dukpt.FromBdk(bdk, ksn) != DukptError::None) state.SkipWithError("derivation failed");
        const auto keys = dukpt.AllKeys();
        benchmark::DoNotOptimize(keys.data());
    }
}

void KeymintDukptKeysTdes(benchmark::State& state) {
    KeymintDukptKeys(state, "0123456789ABCDEFFEDCBA9876543210", "FFFF9876543210FFF800");
}

void KeymintDukptKeysAes256(benchmark::State& state) {
    KeymintDukptKeys(state, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
                     "1234567890123456FFFF0000");
}

}  // namespace

BENCHMARK(KeymintDukptKeysTdes)->Name("dukpt/keys/tdes")->Unit(benchmark::kMicrosecond);
BENCHMARK(KeymintDukptKeysAes256)->Name("dukpt/keys/aes256")->Unit(benchmark::kMicrosecond);

}  // namespace keymint::bench
