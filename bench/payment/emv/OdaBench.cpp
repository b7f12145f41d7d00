// SPDX-License-Identifier: Apache-2.0
// Offline data authentication of a whole DDA chain: the card's records read,
// the static data built, and three RSA recoveries (issuer certificate, ICC
// certificate, signed dynamic data) with 1984-bit keys and their hashes.
// The keys are generated at the start by OpenSSL, as the tests make them.
// OpenSSL has no such chain, so this line stands alone, without a ratio.

#include <benchmark/benchmark.h>

#include <string>

#include "payment/emv/Oda.h"
#include "tests/support/OdaChain.h"

namespace keymint::bench {
namespace {

void KeymintOdaDda(benchmark::State& state) {
    const testing::OdaCard card = testing::MakeOdaCard({'D', 1984, 1984, 1984, 3, 65537, 3});
    const testing::OdaLayout layout = testing::LayOut(card);
    CaKeySet keys;
    std::string problem;
    ReadCaKeyFile(card.caKeyLine, keys, problem);
    OdaInput input;
    TlvReport tlv;
    ReadTlv(layout.objects, {}, input.objects, tlv);
    input.records = layout.records;
    input.caKeys = &keys;
    input.today = OdaToday();
    for (auto _ : state) {
        OdaReport report;
        if (!RunOda(input, report, problem) || !report.authenticated)
            state.SkipWithError("the chain does not authenticate");
        benchmark::DoNotOptimize(report.steps.data());
    }
}

BENCHMARK(KeymintOdaDda)->Name("keymint/OdaDdaChain_1984")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keymint::bench
