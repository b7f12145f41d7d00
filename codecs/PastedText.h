// SPDX-License-Identifier: Apache-2.0
#pragma once

// A text pasted from elsewhere, made ready to read: blanks, tabs and line
// breaks around it taken off, and, for a text that is one line by nature (a
// key block), the line breaks inside it taken out with the blanks beside
// them, as a mail or a document wraps it:
//   "  B0080P0TE00E0000\r\n   94B4...8A248E\r\n"  ->  "B0080P0TE00E000094B4...8A248E"
// A CR LF is one line break, as is a lone CR or LF. What was taken is
// counted, so that the reader can be told.

#include <cstddef>
#include <string>

namespace keymint {

struct PastedTrim {
    std::size_t blanks = 0;       // blanks and tabs taken off, around and beside inner breaks
    std::size_t lineBreaks = 0;   // line breaks taken off around the text
    std::size_t innerBreaks = 0;  // line breaks taken out from inside it
};

// The text as read; trim says what was taken.
std::string TrimPasted(const std::string& text, bool joinLines, PastedTrim& trim);

// What was taken, in words, or "" for nothing:
//   "took off 1 line break and 2 blanks; joined 2 lines"
std::string DescribeTrim(const PastedTrim& trim);

}  // namespace keymint
