// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/TraceReader.h"

#include <cstdint>
#include <string_view>

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Apdu.h"

namespace keymint {
namespace {

// Turns the text of a card trace into exchanges of a command and its answer. ReadTraceText splits
// the text into lines; ReadLine sorts each by its shape and decodes its hex, and Take feeds the
// result to a Pairing, which holds at most one command still waiting for its answer. After the
// last line a waiting command must be flushed before JoinT0 merges T=0 follow-up exchanges into
// the ones they complete. Spans record which bytes of which line an exchange came from, and
// TraceLineDigits goes through the same ReadLine, so that those bytes can be found again as
// columns.
enum class LineKind : std::uint8_t {
    Skipped,
    Command,   // marked as a command
    Answer,    // marked as an answer
    Bare,      // hex without a mark: a command or an answer by its place
    Exchange,  // a replay line: command, status word and answer on one line
    Cut,
    Broken,
};

struct TraceLine {
    LineKind kind = LineKind::Skipped;
    std::string bytes;             // for a replay line: the command, SW1 SW2, then the answer data
    // Also the offset of the status word in bytes; the answer data begins two bytes further on.
    std::size_t commandBytes = 0;  // a replay line's command
    std::string problem;           // Broken
    // Columns of the hex digits, two for each byte: byte b stands at digits[2 * b] and digits[2 *
    // b + 1]. Marks, blanks and notes leave no entry, so "In: 00 A4" gives 4, 5, 7, 8.
    std::vector<std::size_t> digits;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    return at;
}

// The mark at the place, and where the hex after it begins; LineKind::Skipped
// for none. Words are read in either case; the short ones need their colon,
// so that prose ("In the ...") is not read as a command.
LineKind MarkAt(std::string_view line, std::size_t at, std::size_t& after) {
    const std::string_view rest = line.substr(at);
    for (const char arrow : {'>', '<'}) {
        // A single arrow is no mark, and a longer run is taken whole: for ">>>> 00A4" after lands
        // on the blank behind the fourth arrow.
        std::size_t run = 0;
        while (run < rest.size() && rest[run] == arrow) ++run;
        if (run >= 2) {
            after = at + run;
            return arrow == '>' ? LineKind::Command : LineKind::Answer;
        }
    }
    if (rest.substr(0, 3) == "-->" || rest.substr(0, 3) == "<--") {
        after = at + 3;
        return rest[0] == '-' ? LineKind::Command : LineKind::Answer;
    }
    static const struct {
        const char* word;
        bool colon;  // the colon is required
        LineKind kind;
    } kWords[] = {
        {"c-apdu", true, LineKind::Command}, {"r-apdu", true, LineKind::Answer},
        {"capdu", true, LineKind::Command},  {"rapdu", true, LineKind::Answer},
        {"apdu", true, LineKind::Command},   {"sw", true, LineKind::Answer},
        {"send", true, LineKind::Command},   {"recv", true, LineKind::Answer},
        {"in", true, LineKind::Command},     {"out", true, LineKind::Answer},
        {"req", false, LineKind::Command},   {"res", false, LineKind::Answer},
    };
    for (const auto& mark : kWords) {
        const std::string_view word = mark.word;
        if (rest.size() < word.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) same = LowerAscii(rest[i]) == word[i];
        if (!same) continue;
        std::size_t end = word.size();
        // A word that may go without its colon must then end at a blank or at the line's end: "res
        // 9000" is an answer, "result 9000" is not.
        const bool colon = end < rest.size() && rest[end] == ':';
        if (colon) {
            ++end;
        } else if (mark.colon || (end < rest.size() && !IsBlank(rest[end]))) {
            continue;
        }
        after = at + end;
        return mark.kind;
    }
    return LineKind::Skipped;
}

// A mark at the start, or after a time stamp or counter (digits, '.' and ':').
LineKind FindMark(std::string_view line, std::size_t at, std::size_t& after) {
    const LineKind kind = MarkAt(line, at, after);
    if (kind != LineKind::Skipped) return kind;
    // In "12:01:33.250 >> 00A4" the run ends at 12 and the mark is looked for at 13. Bare hex is
    // not taken for a stamp: in "00A4" the run stops at the A, which is no blank, and "9000" runs
    // to the line's end.
    std::size_t end = at;
    while (end < line.size() && (IsDecimalDigit(line[end]) || line[end] == '.' || line[end] == ':'))
        ++end;
    if (end == at || end == line.size() || !IsBlank(line[end])) return LineKind::Skipped;
    return MarkAt(line, SkipBlanks(line, end), after);
}

// Where the hex ends: before a note in parentheses.
std::size_t HexEnd(std::string_view line, std::size_t from) {
    const std::size_t note = line.find('(', from);
    return note == std::string_view::npos ? line.size() : note;
}

bool HasCutMark(std::string_view text) {
    return text.find("...") != std::string_view::npos ||
           text.find("\xE2\x80\xA6") != std::string_view::npos;
}

// The hex between from and end into bytes and digits; false with a problem.
bool ReadHex(std::string_view line, std::size_t from, std::size_t end, TraceLine& out) {
    // Room for every byte at once: a VERIFY's PIN must not be left behind
    // in a buffer given back as the string grows.
    out.bytes.reserve(out.bytes.size() + (end - from) / 2 + 1);
    std::size_t count = 0;
    // The first digit of a byte waits here for its second, -1 when none waits: A then 4 gives 10
    // << 4 | 4, the byte A4. Blanks do not reset it, so any spacing of the digits reads the same.
    int high = -1;
    for (std::size_t i = from; i < end; ++i) {
        const char c = line[i];
        if (IsBlank(c)) continue;
        if (!IsHexDigit(c)) {
            // i indexes the whole line, so the column counts the mark and the time stamp too, from
            // 1.
            out.problem = "column " + std::to_string(i + 1) + " is not a hex digit";
            return false;
        }
        out.digits.push_back(i);
        ++count;
        if (high < 0) {
            high = HexDigitValue(c);
        } else {
            out.bytes += static_cast<char>(high << 4 | HexDigitValue(c));
            high = -1;
        }
    }
    if (count == 0) {
        out.problem = "no hex after its mark";
        return false;
    }
    // The last digit then has a column in digits but no byte in bytes. Both callers turn the line
    // into Broken, so the uneven pair is not used.
    if (count % 2 != 0) {
        out.problem = std::to_string(count) + " hex digits, an odd count";
        return false;
    }
    return true;
}

// A line without a mark is hex when it begins with 4 hex digits of which one
// is a decimal digit (00A4..., 9000), or with two tokens of two hex digits
// (00 A4 ..., 90 00): prose such as "12 records read" or "Added" is not.
bool LooksLikeHex(std::string_view text) {
    std::size_t run = 0;
    bool decimal = false;
    for (; run < text.size() && IsHexDigit(text[run]); ++run)
        decimal = decimal || IsDecimalDigit(text[run]);
    if (run >= 4 && decimal) return true;
    if (run != 2 || run == text.size() || !IsBlank(text[run])) return false;
    const std::size_t next = SkipBlanks(text, run);
    // The second token must be exactly two digits long: "90 00" passes at the end of the text, "12
    // 345" fails on its third digit.
    return next + 2 <= text.size() && IsHexDigit(text[next]) && IsHexDigit(text[next + 1]) &&
           (next + 2 == text.size() || !IsHexDigit(text[next + 2]));
}

// C:COMMAND:SW:RESPONSE
void ReadReplay(std::string_view line, std::size_t at, TraceLine& out) {
    // Field i lies from fields[i] up to, not including, ends[i]. The first two end at a colon, the
    // last at a note or the line's end; from starts behind the "C:".
    std::size_t fields[3];
    std::size_t ends[3];
    std::size_t from = at + 2;
    for (int i = 0; i < 3; ++i) {
        fields[i] = from;
        const std::size_t colon = i < 2 ? line.find(':', from) : std::string_view::npos;
        if (i < 2 && colon == std::string_view::npos) {
            out.kind = LineKind::Broken;
            out.problem = "not C:COMMAND:SW:RESPONSE";
            return;
        }
        ends[i] = i < 2 ? colon : HexEnd(line, from);
        from = ends[i] + 1;
    }
    if (HasCutMark(line.substr(at))) {
        out.kind = LineKind::Cut;
        return;
    }
    out.kind = LineKind::Exchange;
    // The fields go into one string in the order of the text, which keeps bytes and digits in
    // step. C:00A4040000:9000:6F1A gives 9 bytes: the command in 0 to 4 (commandBytes 5), the
    // status word in 5 and 6, the data in 7 and 8.
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = out.bytes.size();
        // ReadHex takes a field without digits for a fault, so an empty response has to leave the
        // loop before it.
        if (i == 2 && SkipBlanks(line, fields[i]) == ends[i]) break;  // no response data
        if (!ReadHex(line, fields[i], ends[i], out) || (i == 1 && out.bytes.size() - before != 2)) {
            if (out.problem.empty()) out.problem = "its status word is not 2 bytes";
            out.kind = LineKind::Broken;
            return;
        }
        if (i == 0) out.commandBytes = out.bytes.size();
    }
}

TraceLine ReadLine(std::string_view line) {
    TraceLine out;
    // Lines are split at '\n', so CRLF text leaves a '\r' that would fail as a non-hex digit.
    // Cutting it at the end shifts no column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t at = SkipBlanks(line, 0);
    if (at < line.size() && line[at] == '[') {
        const std::size_t close = line.find(']', at);
        // Without a closing bracket at stays on the '[', which begins neither a mark nor hex, and
        // the line ends up skipped.
        if (close != std::string_view::npos) at = SkipBlanks(line, close + 1);
    }
    if (at == line.size()) return out;
    const std::string_view rest = line.substr(at);
    if (rest[0] == '#' || rest.substr(0, 2) == "R:") return out;
    if (rest.substr(0, 2) == "C:") {
        ReadReplay(line, at, out);
        return out;
    }
    // MarkAt writes the position only when it finds a mark, so an unmarked line keeps its first
    // character as the start of its hex.
    std::size_t from = at;
    LineKind kind = FindMark(line, at, from);
    if (kind == LineKind::Skipped) {
        // The cut marks are taken out of a copy for this test only. "6F...9000" would otherwise
        // look like prose, two digits with no blank after them, and a shortened answer would be
        // skipped without an error; as "6F9000" it counts as hex and reaches the cut test below.
        std::string plain(rest);
        for (const char* cut : {"...", "\xE2\x80\xA6"})
            for (std::size_t p; (p = plain.find(cut)) != std::string::npos;)
                plain.erase(p, std::string_view(cut).size());
        const bool hex = LooksLikeHex(plain);
        SecureWipe(plain);
        if (!hex) return out;
        kind = LineKind::Bare;
    }
    const std::size_t end = HexEnd(line, from);
    // Only the hex is searched, so dots inside a note in parentheses do not make the line a cut
    // one.
    if (HasCutMark(line.substr(from, end - from))) {
        out.kind = LineKind::Cut;
        return out;
    }
    out.kind = ReadHex(line, from, end, out) ? kind : LineKind::Broken;
    return out;
}

// Keeps the latest command in current until its answer or the next command comes; pending tells
// whether one waits. It writes through a reference, so the reading must outlive it.
class Pairing {
public:
    explicit Pairing(TraceReading& reading) : reading(reading) {}
    TraceReading& reading;
    bool pending = false;
    TraceRawExchange current;

    void Flush() {
        if (!pending) return;
        reading.exchanges.push_back(std::move(current));
        // Moving leaves answered as it was and the strings and vectors in an unspecified state;
        // without the reset the next exchange could start with leftovers.
        current = {};
        pending = false;
    }
    void Command(std::size_t number, TraceLine& line) {
        Flush();
        current.line = number;
        // The size has to be read before the next line moves the bytes away.
        current.commandSpans.push_back({number, 0, line.bytes.size()});
        current.command = std::move(line.bytes);
        pending = true;
    }
    // Needs a pending command: Flush stores nothing without one, and the answer would stay in
    // current. Take checks this before each call.
    void Answer(std::size_t number, TraceLine& line) {
        current.answered = true;
        current.answerSpans.push_back({number, 0, line.bytes.size()});
        current.answer = std::move(line.bytes);
        Flush();
    }
};

bool HasStatusWord(const std::string& answer) {
    return answer.size() >= 2 && IsStatusWord(static_cast<std::uint8_t>(answer[answer.size() - 2]));
}

// One line into the pairing; false with error for a line that breaks it.
bool Take(std::size_t number, TraceLine& line, Pairing& pairing, TraceReadError& error) {
    const auto fail = [&](const std::string& problem) {
        error.line = number;
        error.problem = problem;
        return false;
    };
    switch (line.kind) {
        case LineKind::Skipped:
            return true;
        case LineKind::Cut:
            return fail("line " + std::to_string(number) + " is cut short");
        case LineKind::Broken:
            return fail("line " + std::to_string(number) + ": " + line.problem);
        case LineKind::Command:
            pairing.Command(number, line);
            return true;
        case LineKind::Answer:
            if (!pairing.pending)
                return fail("line " + std::to_string(number) +
                            ": a response with no command before it");
            pairing.Answer(number, line);
            return true;
        case LineKind::Bare:
            // With no command waiting, a bare line can only be one. With one waiting, a status
            // word at the end counts for more than a well-formed command, so a line that could be
            // either is the answer.
            if (!pairing.pending || (!HasStatusWord(line.bytes) && IsWellFormedCommand(line.bytes)))
                pairing.Command(number, line);
            else
                pairing.Answer(number, line);
            return true;
        case LineKind::Exchange: {
            // A replay line brings its own answer, so a command still waiting before it is stored
            // unanswered.
            pairing.Flush();
            TraceRawExchange& ex = pairing.current;
            ex.line = number;
            ex.command = line.bytes.substr(0, line.commandBytes);
            ex.commandSpans.push_back({number, 0, line.commandBytes});
            // The answer's bytes: the data after the status word, then the status word.
            const std::size_t data = line.bytes.size() - line.commandBytes - 2;
            // With 5 command bytes, 9000 and 6F1A the answer becomes 6F1A9000. Its spans follow
            // that order and not the line's: bytes 7 and 8 first, then 5 and 6.
            ex.answer =
                line.bytes.substr(line.commandBytes + 2) + line.bytes.substr(line.commandBytes, 2);
            if (data > 0) ex.answerSpans.push_back({number, line.commandBytes + 2, data});
            ex.answerSpans.push_back({number, line.commandBytes, 2});
            ex.answered = true;
            // Flush returns at once unless pending is set, so the finished exchange has to pass as
            // a waiting one.
            pairing.pending = true;
            pairing.Flush();
            return true;
        }
    }
    return true;
}

// The spans without their last count bytes.
void DropLast(std::vector<TraceSpan>& spans, std::size_t count) {
    // Works back over span borders: dropping 2 from counts 3 and 1 removes the last span and
    // leaves the first with 2. Emptied spans go, so no span of zero bytes remains.
    while (count > 0 && !spans.empty()) {
        const std::size_t take = std::min(count, spans.back().count);
        spans.back().count -= take;
        count -= take;
        if (spans.back().count == 0) spans.pop_back();
    }
}

bool IsGetResponse(const std::string& command) {
    // The class byte is not looked at. A char is compared with a char literal, so it does not
    // matter whether char is signed.
    return command.size() == 5 && command[1] == '\xC0' && command[2] == 0 && command[3] == 0;
}

std::string Hex2(const std::string& bytes, std::size_t at) {
    return BytesToHex(bytes.substr(at, 2));
}

// Joins T=0's exchanges: 61 xx with the GET RESPONSE after it, 6C xx with
// the same command sent again.
void JoinT0(std::vector<TraceRawExchange>& raw) {
    std::vector<TraceRawExchange> joined;
    joined.reserve(raw.size());
    for (TraceRawExchange& ex : raw) {
        if (!joined.empty() && ex.answered) {
            // prev is the result joined so far, so a chain folds step by step: when a GET RESPONSE
            // itself ends in 61 xx, the next one joins the same exchange, which keeps the line
            // number of its first command.
            TraceRawExchange& prev = joined.back();
            const std::size_t n = prev.answer.size();
            const bool more = prev.answered && n >= 2 && prev.answer[n - 2] == '\x61';
            if (more && IsGetResponse(ex.command)) {
                prev.notes.push_back("joined: " + Hex2(prev.answer, n - 2) +
                                     " and GET RESPONSE on line " + std::to_string(ex.line));
                // The interim 61 xx leaves the answer and the spans alike, or each later span
                // would be two bytes off. The note above reads these bytes, so it has to be built
                // first.
                prev.answer.resize(n - 2);
                prev.answer += ex.answer;
                DropLast(prev.answerSpans, 2);
                prev.answerSpans.insert(prev.answerSpans.end(), ex.answerSpans.begin(),
                                        ex.answerSpans.end());
                continue;
            }
            const bool wrongLe = prev.answered && n == 2 && prev.answer[0] == '\x6C';
            // The two commands may differ in their last byte, Le, alone: 00B2010C00, then
            // 00B2010C1A. The test for an empty command keeps size() - 1 from wrapping round.
            if (wrongLe && ex.command.size() == prev.command.size() && !ex.command.empty() &&
                ex.command.compare(0, ex.command.size() - 1, prev.command, 0,
                                   prev.command.size() - 1) == 0) {
                prev.notes.push_back("joined: " + Hex2(prev.answer, 0) +
                                     " and the command sent again on line " +
                                     std::to_string(ex.line));
                SecureWipe(prev.command);
                // Command and spans are replaced together, so that the spans still name the line
                // the bytes were taken from.
                prev.command = std::move(ex.command);
                prev.commandSpans = std::move(ex.commandSpans);
                prev.answer = std::move(ex.answer);
                prev.answerSpans = std::move(ex.answerSpans);
                continue;
            }
        }
        if (IsGetResponse(ex.command)) ex.notes.emplace_back("no 61 xx before this GET RESPONSE");
        joined.push_back(std::move(ex));
    }
    raw = std::move(joined);
}

}  // namespace

bool ReadTraceText(const std::string& text, TraceReading& reading, TraceReadError& error) {
    reading = {};
    error = {};
    Pairing pairing(reading);
    bool anyText = false;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Blank and skipped lines are counted too. RedactTrace numbers its lines in the same way
        // and finds its edits by these numbers, so the two must change together.
        ++number;
        const std::string_view view(text.data() + start, end - start);
        start = end + 1;
        TraceLine line = ReadLine(view);
        if (line.kind == LineKind::Skipped) {
            if (view.find_first_not_of(" \t\r") != std::string_view::npos) {
                ++reading.skippedLines;
                anyText = true;
            }
            continue;
        }
        anyText = true;
        const bool taken = Take(number, line, pairing, error);
        // Take moves the bytes out for some kinds, but only copies them for a replay line and
        // leaves them for a broken one. The wipe comes before the failure return, so it covers
        // both ways out.
        SecureWipe(line.bytes);
        if (!taken) {
            // Exchanges taken before the bad line are dropped; the caller gets no half-read trace.
            reading = {};
            return false;
        }
    }
    // The trace may end on a command without an answer; it is stored here, unanswered.
    pairing.Flush();
    // An answer without a command has already failed in Take, so here each line was skipped.
    // error.line stays 0, as no single line is at fault.
    if (reading.exchanges.empty()) {
        error.problem = anyText ? "no command in the trace" : "the trace is empty";
        reading = {};
        return false;
    }
    JoinT0(reading.exchanges);
    return true;
}

std::vector<std::size_t> TraceLineDigits(const std::string& line) {
    TraceLine read = ReadLine(line);
    if (read.kind == LineKind::Skipped || read.kind == LineKind::Cut ||
        read.kind == LineKind::Broken)
        return {};
    // digits is a member of a local and not a local itself, so without std::move the return would
    // copy it.
    return std::move(read.digits);
}

}  // namespace keymint
