// SPDX-License-Identifier: Apache-2.0
// Unwrapping one key block, header reading, key derivation, MAC and
// deciphering included: the published version B (two-key Triple-DES KBPK)
// and version D (AES-256 KBPK) examples. OpenSSL has no key blocks, so these
// lines stand alone, without a ratio.

#include <benchmark/benchmark.h>

#include <string>

#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlock.h"

namespace keymint::bench {
namespace {

// TR-31:2018 annex examples.
const char kBlockB[] =
    "B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E";
const char kKbpkB[] = "DD7515F2BFC17F85CE48F3CA25CB21F6";
const char kBlockD[] =
    "D0112P0AE00E0000B82679114F470F540165EDFBF7E250FCEA43F810D215F8D207E2E417C07156A27E8E31DA05F7"
    "425509593D03A457DC34";
const char kKbpkD[] = "88E1AB2A2E3DD38C1FA039A536500CC8A87AB9D62DC92C01058FA79F44657DE6";

void Unwrap(benchmark::State& state, const char* block, const char* kbpkHex) {
    const std::string kbpk = HexToBytes(kbpkHex);
    for (auto _ : state) {
        KeyBlockUnwrapped result;
        if (UnwrapKeyBlock(block, kbpk, result) != KeyBlockFault::None)
            state.SkipWithError("the block does not unwrap");
        benchmark::DoNotOptimize(result.key.data());
    }
}

void KeymintUnwrapB(benchmark::State& state) { Unwrap(state, kBlockB, kKbpkB); }
void KeymintUnwrapD(benchmark::State& state) { Unwrap(state, kBlockD, kKbpkD); }

BENCHMARK(KeymintUnwrapB)->Name("keymint/KeyBlockUnwrap_B");
BENCHMARK(KeymintUnwrapD)->Name("keymint/KeyBlockUnwrap_D");

}  // namespace
}  // namespace keymint::bench
