// SPDX-License-Identifier: Apache-2.0
#include "codecs/PastedText.h"

namespace keymint {
namespace {

// Trims pasted text by moving an index inward from each end, then, when lines are to be joined,
// copies the middle and drops the runs that hold a line break. Both steps tally what they drop
// through Count into the caller's PastedTrim, which DescribeTrim can turn into words.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Counts the blanks and line breaks of text[from, to), CR LF as one break.
void Count(const std::string& text, std::size_t from, std::size_t to, std::size_t& blanks,
           std::size_t& breaks) {
    for (std::size_t i = from; i < to; ++i) {
        if (IsBlank(text[i])) ++blanks;
        // A CR counts only when no LF follows it within the range, so "\r\n\r" gives 2: the LF and
        // the final CR.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == to || text[i + 1] != '\n'))) ++breaks;
    }
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string TrimPasted(const std::string& text, bool joinLines, PastedTrim& trim) {
    trim = {};
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (IsBlank(text[first]) || IsBreak(text[first]))) ++first;
    while (last > first && (IsBlank(text[last - 1]) || IsBreak(text[last - 1]))) --last;
    Count(text, 0, first, trim.blanks, trim.lineBreaks);
    // For a text of blanks and breaks alone, first has already reached the end, so this range is
    // empty and nothing counts twice.
    Count(text, last, text.size(), trim.blanks, trim.lineBreaks);
    if (!joinLines) return text.substr(first, last - first);
    std::string joined;
    joined.reserve(last - first);
    for (std::size_t i = first; i < last;) {
        if (!IsBlank(text[i]) && !IsBreak(text[i])) {
            joined.push_back(text[i++]);
            continue;
        }
        // A run of blanks: taken out with the line break it stands beside,
        // kept where it stands alone.
        std::size_t end = i;
        while (end < last && (IsBlank(text[end]) || IsBreak(text[end]))) ++end;
        std::size_t blanks = 0;
        std::size_t breaks = 0;
        Count(text, i, end, blanks, breaks);
        if (breaks == 0) {
            joined.append(text, i, end - i);
        } else {
            // In "AB \r\n  CD" the run holds 3 blanks and 1 break; none of it is copied, giving
            // "ABCD".
            trim.blanks += blanks;
            trim.innerBreaks += breaks;
        }
        i = end;
    }
    return joined;
}

std::string DescribeTrim(const PastedTrim& trim) {
    std::string around;
    if (trim.lineBreaks > 0) around = Counted(trim.lineBreaks, "line break", "line breaks");
    if (trim.blanks > 0) {
        around += (around.empty() ? "" : " and ") + Counted(trim.blanks, "blank", "blanks");
    }
    std::string text = around.empty() ? "" : "took off " + around;
    if (trim.innerBreaks > 0) {
        // Breaks part lines, so 1 break reads as "joined 2 lines"; empty lines between count too.
        text += (text.empty() ? "" : "; ") + std::string("joined ") +
                Counted(trim.innerBreaks + 1, "line", "lines");
    }
    return text;
}

}  // namespace keymint
