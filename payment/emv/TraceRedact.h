// SPDX-License-Identifier: Apache-2.0
#pragma once

// A trace made fit to attach to a ticket: the text back in the shape it was
// read, line for line, every mark and space kept, with the hex changed where
// it holds a secret:
//   the PAN (5A, the track 2 data 57 and 9F6B, the track 1 data 56): every
//     digit but the first six and the last four becomes 0
//   names (5F20, 9F0B, the name in the track 1 data 56, and 9F1F): every
//     byte becomes 'X' (58)
//   the PIN block of a plaintext VERIFY: zeros after its control byte
// Lengths do not change, and hex keeps its case. Signed data no longer
// verifies after it.
//
// Failure contract: as ReadTraceText (TraceReader.h): false with error for a
// trace that cannot be read; redacted is then empty.

#include <string>

#include "payment/emv/TraceReader.h"

namespace keymint {

bool RedactTrace(const std::string& text, std::string& redacted, TraceReadError& error);

}  // namespace keymint
