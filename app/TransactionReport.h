// SPDX-License-Identifier: Apache-2.0
#pragma once

// The report of a trace as text, line for line what keymint-cli emv trace
// prints (its default, spaced hex), worded from the core's report
// (payment/emv/Trace) and checking nothing of its own:
//   3  READ RECORD  SFI 1 record 1  90 00  normal processing
//     70  READ RECORD Response Message Template  20
//   ...
//   records: passed: ...
//   result: passed
// "Copy report" of the transaction tab gives it.

#include <string>

#include "payment/emv/Trace.h"

namespace keymint {

// "90 00", or "--" for an exchange the trace holds no answer to.
std::string TraceStatusText(const TraceExchange& exchange);

std::string TraceReportText(const TraceReport& report);

}  // namespace keymint
