// SPDX-License-Identifier: Apache-2.0
// Card-terminal traces on any text: the reader, the checks (without keys)
// and the redaction.
//   Reading: it fails only with a problem in words and an empty report, and
//   otherwise gives at least one exchange, numbered from 1, and the six
//   checks, a check that failed making the result failed.
//   Redaction: it reads exactly what the checks read; the redacted text has
//   the length of the input, differs from it only in hex digits, and reads
//   again.
//
// Input: the trace's text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/UTHHexUtilities.h"
#include "fuzz/FuzzSupport.h"
#include "payment/emv/Trace.h"

namespace {

using namespace keymint;

void CheckReport(const std::string& text, bool& read) {
    TraceOptions options;
    options.today = std::string("\x27\x01\x01", 3);
    TraceReport report;
    TraceReadError error;
    read = RunTrace(text, options, report, error);
    FUZZ_CHECK(read == error.problem.empty());
    if (!read) {
        FUZZ_CHECK(report.exchanges.empty() && report.checks.empty());
        return;
    }
    FUZZ_CHECK(!report.exchanges.empty());
    for (std::size_t i = 0; i < report.exchanges.size(); ++i)
        FUZZ_CHECK(report.exchanges[i].number == i + 1);
    FUZZ_CHECK(report.checks.size() == kTraceCheckCount);
    bool failed = false;
    for (const TraceCheck& check : report.checks) {
        FUZZ_CHECK(!check.why.empty());
        failed = failed || check.verdict == OdaVerdict::Failed;
    }
    FUZZ_CHECK(report.passed == !failed);
}

void CheckRedaction(const std::string& text, bool read) {
    std::string redacted;
    TraceReadError error;
    FUZZ_CHECK(RedactTrace(text, redacted, error) == read);
    if (!read) return;
    FUZZ_CHECK(redacted.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i] == redacted[i] || (IsHexDigit(text[i]) && IsHexDigit(redacted[i])));
    TraceReading again;
    FUZZ_CHECK(ReadTraceText(redacted, again, error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool read = false;
    CheckReport(text, read);
    CheckRedaction(text, read);
    return 0;
}
