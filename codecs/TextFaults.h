// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the readers of hex and Base64 text name what they found wrong.
// Problems name the place ("character 7 ('G') is not a hex digit"), never
// the digits read, so that they may describe a key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keymint {

// "character 7 ('G')" for a printable character, "character 7 (byte 0x07)"
// for any other; position counts from 1.
std::string DescribeCharacter(std::uint64_t position, char c);

// Outside text (a file name, a field of a received block) as a message may
// quote it: printable ASCII as it is, every other byte as "\xHH", and a
// backslash as "\\" where it would otherwise begin an escape (before an "x",
// a backslash or a byte shown as "\xHH"), so that no control code reaches
// the terminal, every byte stays visible and the shown text reads back to
// the bytes: "ab\x1B[2J" for "ab", ESC, "[2J"; "ab\\x1B" for the six
// characters "ab\x1B"; "C:\keys\a.hex" as it is.
std::string ShownText(std::string_view text);

// The most bytes of outside text or data that a message quotes, so that a
// hostile argument or object cannot make a line of megabytes.
constexpr std::size_t kQuotedBytes = 256;

// As ShownText shows them, the first kQuotedBytes bytes of the text, and the
// rest counted: "abc", "<its first 256 bytes>... (1200 more bytes)".
std::string ShownHead(std::string_view text);

// The text between quotes as ShownText shows it: "'abc'". Of a longer text
// the first kQuotedBytes bytes stand between the quotes and the rest is
// counted after them: "'<its first 256 bytes>'... (1200 more bytes)".
std::string QuotedText(std::string_view text, char quote = '\'');

// Bytes in spaced hex ("01 02 03"), the rest counted past kQuotedBytes
// bytes: "01 02 ... FF ... (1200 more bytes)".
std::string QuotedHex(std::string_view bytes);

// The one-line description of a TUTBase64::Decode result code other than 0.
std::string Base64FaultText(std::uint8_t code);

// "1 byte", "17 bytes": a length as every message words it.
std::string ByteCount(std::size_t count);

}  // namespace keymint
