// SPDX-License-Identifier: Apache-2.0
#pragma once

// The six checks of a trace's transaction (see Trace.h for what each
// holds), on report.exchanges from report.transactionFirst on. The data of
// each comes from the trace alone:
//   the card's objects    the SELECT's answer, GET PROCESSING OPTIONS' (82
//                         94), the records read, GET DATA's answers
//   the terminal's data   the PDOL, CDOL1 and CDOL2 data as sent, split
//                         into their entries by the card's lists
// TVR bits held against the trace:
//   byte 1 bit 8  ODA not performed   set, though INTERNAL AUTHENTICATE was
//                                     answered 90 00 before, or this
//                                     GENERATE AC asks for CDA
//   byte 1 bit 7, 4, 3  SDA, DDA, CDA failed   not the verdict of the
//                                     offline data authentication check,
//                                     where it ran before this GENERATE AC
//   byte 2 bit 7  expired             not what 5F24 says against 9A
//   byte 2 bit 6  not yet effective   not what 5F25 says against 9A
//   byte 5 bit 7  issuer authentication failed (second GENERATE AC)
//                                     not what the last EXTERNAL
//                                     AUTHENTICATE's status word says

#include "payment/emv/Trace.h"

namespace keymint {

// Fills report.checks (the six, in order) and what they found.
void CheckTraceTransaction(const TraceOptions& options, TraceReport& report);

}  // namespace keymint
