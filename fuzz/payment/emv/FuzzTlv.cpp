// SPDX-License-Identifier: Apache-2.0
// BER-TLV and data object lists on any bytes.
//   Reading: it never fails without words, and objects read without filler
//   write back to exactly the bytes read; every object's meaning and bits
//   are worded without a fault.
//   DOLs: the data built from any objects has exactly the length the DOL
//   asks for, piece by piece, and splits back into the same pieces.
//
// Input: flags (bit 0 lenient reading, bit 1 a DOL test), then for a DOL
// test a byte with the DOL's length, the DOL, and the objects; else the
// bytes to read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/emv/Dol.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvValues.h"
#include "payment/emv/Tlv.h"

namespace {

using namespace keymint;

void Explain(const std::vector<TlvObject>& objects, const EmvValueContext& context) {
    for (const TlvObject& object : objects) {
        EmvMeaning(object.tag, object.value, context);
        std::vector<EmvBitLine> lines;
        std::string problem;
        const EmvExplain result = ExplainEmvValue(object.tag, object.value, lines, problem);
        FUZZ_CHECK((result == EmvExplain::WrongLength) == !problem.empty());
        Explain(object.children, context);
    }
}

void CheckReading(const std::string& bytes, bool lenient) {
    std::vector<TlvObject> objects;
    TlvReport report;
    const TlvFault fault = ReadTlv(bytes, {.lenient = lenient}, objects, report);
    FUZZ_CHECK((fault == TlvFault::None) == TlvFaultText(report).empty());
    FUZZ_CHECK(report.faultOffset <= bytes.size());
    if (fault == TlvFault::None && report.fillers.empty()) FUZZ_CHECK(WriteTlv(objects) == bytes);
    Explain(objects, ContextOf(objects));
}

void CheckDol(const std::string& dol, const std::string& objectBytes) {
    std::vector<DolEntry> entries;
    TlvReport report;
    ReadDol(dol, entries, report);
    std::vector<TlvObject> objects;
    ReadTlv(objectBytes, {}, objects, report);
    std::vector<DolPiece> pieces;
    const std::string data = BuildDolData(entries, objects, pieces);
    FUZZ_CHECK(data.size() == DolDataLength(entries));
    FUZZ_CHECK(pieces.size() == entries.size());
    std::vector<DolPiece> split;
    FUZZ_CHECK(SplitDolData(entries, data, split));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        FUZZ_CHECK(pieces[i].value.size() == entries[i].length);
        FUZZ_CHECK(split[i].value == pieces[i].value);
        FUZZ_CHECK(!DolRuleText(pieces[i]).empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const std::uint8_t flags = in.Byte();
    if (flags & 0x02) {
        const std::string dol = in.Take(in.Byte());
        CheckDol(dol, in.Rest());
    } else {
        CheckReading(in.Rest(), (flags & 0x01) != 0);
    }
    return 0;
}
