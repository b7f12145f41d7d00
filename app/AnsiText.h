// SPDX-License-Identifier: Apache-2.0
#pragma once

// Control texts are 8-bit: one byte is one character of windows-1252, as the
// WHATWG Encoding Standard defines it (its five unassigned bytes 81, 8D, 8F,
// 90 and 9D stand for the C1 code points of the same number, so every byte
// 01..FF has exactly one character).
//
// Qt's text widgets turn a lone CR or LF into a paragraph break, which would
// lose the difference between "\r", "\n" and "\r\n". The display form keeps
// them apart: a memo shows CR LF as a line break and a lone CR or LF as the
// visible control pictures U+240D and U+240A; a single-line field shows every
// CR and LF as its picture. Reading maps the pictures back, so that reading a
// control gives back exactly the bytes last written to it.

#include <QString>
#include <string>

namespace keymint {

enum class TTextShape { SingleLine, MultiLine };

// The character of one byte; byte 0 gives U+0000.
char32_t AnsiToUnicode(unsigned char byte);

// The byte of one character, or '?' for a character outside the code page.
char UnicodeToAnsi(char32_t codePoint);

// The display form of the bytes up to the first zero byte.
QString AnsiToDisplay(const std::string& bytes, TTextShape shape);

// The clipboard form of the bytes up to the first zero byte: each byte as its
// character, CR and LF as themselves, so that what is copied is exactly what
// the control holds.
QString AnsiToClipboard(const std::string& bytes);

// The bytes of text pasted or dropped into a control. A line break of any
// kind (CR LF, a lone CR or LF, U+2028, U+2029) becomes CR LF, as a typed one
// does; everything else is read as DisplayToAnsi reads it.
std::string ClipboardToAnsi(const QString& text);

// The bytes of a display form. Line and paragraph breaks (including Qt's
// U+2028 and U+2029) become CR LF, the CR and LF pictures become CR and LF,
// characters outside the code page become '?', and the text ends at U+0000.
std::string DisplayToAnsi(const QString& text);

}  // namespace keymint
