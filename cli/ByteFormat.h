// SPDX-License-Identifier: Apache-2.0
#pragma once

// How a command prints bytes (--format): "spaced" is the window's hex text
// ("AB CD"), "hex" compact upper-case hex ("ABCD"), "base64" RFC 4648 text
// on one line, "raw" the bytes themselves. The three text formats end their
// output with a line end; raw adds nothing.

#include <cstdint>
#include <ostream>
#include <string>

#include "codecs/TextFaults.h"  // ByteCount, for the messages of every command

namespace keymint {

enum class ByteFormat : std::uint8_t { Spaced, Hex, Base64, Raw };

// False, leaving format unchanged, for a name other than spaced, hex,
// base64 and raw.
bool ParseByteFormat(const std::string& name, ByteFormat& format);

// The bytes in the format, without a line end. The text is not wiped: the
// caller wipes it when the bytes are secret, or writes them as SecretBytes.
std::string FormatBytes(const std::string& bytes, ByteFormat format);

// Bytes that hold a key, a part of one or a PIN, written into a stream in
// the format, without a line end: the text is made as it is written and
// wiped right after, so that no copy of it goes back to the heap unwiped.
//   out << "key: " << SecretBytes{key, format} << "\n";
struct SecretBytes {
    const std::string& bytes;
    ByteFormat format;
};
std::ostream& operator<<(std::ostream& out, const SecretBytes& secret);

// Writes bytes that arrive in pieces: what it writes equals FormatBytes of
// all pieces joined, followed by the line end of a text format once Finish
// is called. Holds back at most two bytes (Base64 encodes groups of three).
class ByteWriter {
public:
    ByteWriter(std::ostream& out, ByteFormat format);
    ~ByteWriter();
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void Write(const std::string& bytes);

    // Writes what is held back and the line end of a text format. Call once.
    void Finish();

    // Whether any byte has come to Write.
    bool WroteAny() const { return FWrittenAny; }

private:
    std::ostream& FOut;
    ByteFormat FFormat;
    bool FWrittenAny = false;  // bytes came; spaced: later pieces begin with a blank
    std::string FHeld;         // base64: the bytes of an unfinished group
};

}  // namespace keymint
