// SPDX-License-Identifier: Apache-2.0
#pragma once

// The report of emv trace as text and as JSON: the core's report
// (payment/emv/Trace) worded, nothing checked here.
//
// Text: a line an exchange, "3  READ RECORD  SFI 1 record 1  90 00  normal
// processing", its notes and its answer's objects under it as emv tlv prints
// them; the notes; then a line a check, "records: passed: ...", the lists'
// data split into their entries and the TVR's bits at fault under theirs;
// last "result: passed" or "result: failed".

#include <ostream>

#include "cli/ByteFormat.h"
#include "cli/JsonValue.h"
#include "payment/emv/Trace.h"

namespace keymint {

void WriteTraceText(std::ostream& out, const TraceReport& report, ByteFormat format);

// {"exchanges": [...], "transaction": N, "notes": [...], "checks": [...],
// "result": "passed"}; every APDU, response, SW and ATC in upper-case hex
// without spaces, whatever the format (it words the objects' values).
JsonValue TraceJson(const TraceReport& report, ByteFormat format);

}  // namespace keymint
