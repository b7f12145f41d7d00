// SPDX-License-Identifier: Apache-2.0
#pragma once

// The reader of card-terminal traces: text in, the exchanges out, each
// command with its answer as the bytes stood in the text. The shape is
// found line by line, so that shapes may mix:
//
//   bare hex          00A4040007A0000000031010 / 6F1A...9000: command and
//                     answer alternate
//   a direction mark  >> (any run of two or more), -->, C-APDU:, CAPDU:,
//                     send:, In:, REQ, APDU: before a command; <<, <--,
//                     R-APDU:, RAPDU:, recv:, Out:, RES, SW: before an
//                     answer (a debug log's SW: holds the whole answer),
//                     after a time stamp or counter when there is one
//   a replay file     C:COMMAND:SW:RESPONSE, one exchange a line; R: (the
//                     ATR) and # lines are skipped
//
// Hex is spaced or not, in either case. A time stamp in square brackets at
// the start of a line and a note in parentheses after the hex are skipped;
// any other line that is no command or answer is skipped and counted.
//
// Where an answer should stand, a bare line without a valid status word
// (SW1 61..6F or 90..9F) that is a well-formed command of a known
// instruction (its Lc agrees with its length) is the next command, and the
// command before it was not answered; any other line there is the answer.
//
// T=0 exchanges are joined into one: an answer 61 xx and the GET RESPONSE
// (00 C0 00 00 xx) after it; an answer 6C xx and the same command sent again
// (with Le xx).
//
// Failure contract: ReadTraceText returns false with error set for an empty
// trace, a trace without a command, a command or answer line whose hex is
// broken (an odd count of digits, a character that is not hex inside it), a
// line cut short by the tool that printed it ("..." or an ellipsis in it:
// a shortened answer must never be read as whole) and an answer with no
// command before it.

#include <cstddef>
#include <string>
#include <vector>

namespace keymint {

struct TraceReadError {
    std::size_t line = 0;  // the line at fault (from 1); 0 when it is no one line's
    std::string problem;   // "line 7 is cut short", "line 3: 33 hex digits, an odd count"
};

// Bytes of an exchange as they stand in the text: count bytes of the hex of
// a line, from its first-th byte.
struct TraceSpan {
    std::size_t line = 0;  // from 1
    std::size_t first = 0;
    std::size_t count = 0;
};

struct TraceRawExchange {
    std::size_t line = 0;  // the command's line
    std::string command;
    bool answered = false;
    std::string answer;  // the whole answer, SW1 SW2 at its end
    std::vector<TraceSpan> commandSpans;
    std::vector<TraceSpan> answerSpans;  // the answer's bytes, in order
    std::vector<std::string> notes;      // joining, and a GET RESPONSE without 61 xx before it
};

struct TraceReading {
    std::vector<TraceRawExchange> exchanges;
    std::size_t skippedLines = 0;  // lines with text that are no command or answer
};

bool ReadTraceText(const std::string& text, TraceReading& reading, TraceReadError& error);

// The columns of the hex digits that ReadTraceText reads on the line (its
// text without the line end), in order; empty for a line it skips.
std::vector<std::size_t> TraceLineDigits(const std::string& line);

}  // namespace keymint
