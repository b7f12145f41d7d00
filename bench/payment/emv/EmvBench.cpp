// SPDX-License-Identifier: Apache-2.0
// EMV data as emv tlv --explain and the EMV data tab take it: 64 KiB of
// objects read into their tree, each value worded and each bit-coded one
// explained bit by bit. The goal is 5 ms; the 16 KiB line shows that the
// time grows in proportion to the input. OpenSSL has no EMV data, so these
// lines stand alone, without a ratio.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvValues.h"
#include "payment/emv/Tlv.h"

namespace keymint::bench {
namespace {

// One GENERATE AC exchange's objects as a terminal logs them (122 bytes):
// a format 2 response with CID, ATC, cryptogram and issuer application
// data, then amounts, TVR, currency, date, type, UN, CVM results,
// capabilities and a record with expiry and PAN.
const char kExchange[] =
    "77299F2701809F360200A19F2608C4B4D8E2D1A5B4C39F10120110A00003220000000000000000000000FF"
    "9F02060000000010009F0306000000000000950580000480005F2A0207569A032512319C01009F370411"
    "2233449F34034203029F3303E0F8C870145F24032512315A0847617390010100105F340101";

std::string Objects(std::size_t size) {
    const std::string one = HexToBytes(kExchange);
    std::string bytes;
    while (bytes.size() + one.size() <= size) bytes += one;
    return bytes;
}

void Words(const std::vector<TlvObject>& objects, const EmvValueContext& context) {
    for (const TlvObject& object : objects) {
        benchmark::DoNotOptimize(EmvMeaning(object.tag, object.value, context));
        std::vector<EmvBitLine> lines;
        std::string problem;
        ExplainEmvValue(object.tag, object.value, lines, problem);
        benchmark::DoNotOptimize(lines.data());
        Words(object.children, context);
    }
}

void DecodeAndExplain(benchmark::State& state) {
    const std::string bytes = Objects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<TlvObject> objects;
        TlvReport report;
        if (ReadTlv(bytes, {}, objects, report) != TlvFault::None)
            state.SkipWithError("the objects do not read");
        Words(objects, ContextOf(objects));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(DecodeAndExplain)
    ->Name("keymint/EmvDecodeExplain")
    ->Arg(16 * 1024)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keymint::bench
