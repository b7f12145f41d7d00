// SPDX-License-Identifier: Apache-2.0
// emv diagnose's search at its widest: a PAN of 19 digits (options A and
// B), PSN 01 (and 00), a UN (the Mastercard session key too) and a 9F10 of
// 18 bytes (every part a version takes): 160 recipes, each a session key
// and a MAC over 51 bytes, against a cryptogram that none made, from the
// card's objects as --tlv gives them. The goal is under 50 ms. OpenSSL has
// no such work, so this stays out of the ratio table.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchData.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/CryptogramSearch.h"
#include "payment/emv/CryptogramTlv.h"

namespace keymint::bench {
namespace {

const char kCardObjects[] =
    "9F0206000000004000 9F0306000000000000 9F1A020124 95058000048000 5F2A020124 9A03191105 "
    "9C0101 9F370452BF4585 82021800 9F3602001C 9F1012 0110A0000322000011112222333344445555";

void KeymintEmvDiagnose(benchmark::State& state) {
    const std::string tlv = HexToBytes(kCardObjects);
    const std::string arqc(8, '\0');
    for (auto _ : state) {
        CryptogramInput input;
        input.masterKey = kDoubleKey;
        input.pan = "5413339000006165123";
        input.psn = "01";
        input.fromObjects = true;
        CardDataReport report;
        if (ReadCardData(tlv, input.card, report) != CardDataFault::None)
            state.SkipWithError("card data");
        input.session.atc = input.card.atc;
        input.session.un = input.card.un;
        RecipeSearch search;
        std::string problem;
        if (!SearchRecipes(input, arqc, KcvMethod::Zeros, search, problem) || search.tried != 160)
            state.SkipWithError("search");
        benchmark::DoNotOptimize(search.matches.data());
    }
}
BENCHMARK(KeymintEmvDiagnose)->Name("emv diagnose/160 recipes")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keymint::bench
