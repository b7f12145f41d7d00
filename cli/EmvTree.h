// SPDX-License-Identifier: Apache-2.0
#pragma once

// EMV objects as lines of text and as JSON, for emv tlv, explain and dol:
//   9F02  Amount, Authorised (Numeric)  6  00 00 00 00 10 00  10.00
// tag, name, length, value (none for a constructed object) and meaning,
// two blanks apart; children two spaces further in; with the bits, each
// bit-coded value's lines four spaces further in than its own.

#include <ostream>
#include <string>
#include <vector>

#include "cli/ByteFormat.h"
#include "cli/JsonValue.h"
#include "payment/emv/EmvValues.h"
#include "payment/emv/Tlv.h"

namespace keymint {

struct TreeStyle {
    ByteFormat format = ByteFormat::Spaced;
    bool bits = false;  // --explain
    EmvValueContext context;
};

// One line without its line end; value is left out when constructed.
std::string EmvLine(std::uint32_t tag, const std::string& value, bool constructed,
                    const TreeStyle& style);

// The lines of the value's bits, each "INDENT    place: text\n".
void PrintEmvBits(std::uint32_t tag, const std::string& value, std::size_t level,
                  std::ostream& out);

void PrintEmvTree(const std::vector<TlvObject>& objects, const TreeStyle& style, std::ostream& out,
                  std::size_t level = 0);

// [{"tag", "name", "offset", "length", "value", "meaning", "children"
// (and "bits": [{"place", "text", "rfu"}] with style.bits)}].
JsonValue EmvTreeJson(const std::vector<TlvObject>& objects, const TreeStyle& style);

// The same array written as EmvTreeJson(...).dump(2) would write it at
// that indent (the blanks before the line that holds its "["), byte for
// byte, one object at a time, in pieces of about 64 KiB: no JSON tree of
// the whole is made, whose nodes took hundreds of bytes for each object.
// Add the top-level objects one by one as they are read; Close (or the
// destructor) ends the array.
class EmvTreeJsonWriter {
public:
    EmvTreeJsonWriter(const TreeStyle& style, std::ostream& out, std::size_t indent);
    ~EmvTreeJsonWriter();
    EmvTreeJsonWriter(const EmvTreeJsonWriter&) = delete;
    EmvTreeJsonWriter& operator=(const EmvTreeJsonWriter&) = delete;

    void Add(const TlvObject& object);
    void Close();

private:
    const TreeStyle& FStyle;
    std::ostream& FOut;
    std::size_t FIndent;
    std::size_t FCount = 0;
    bool FClosed = false;
    std::string FPending;

    void Array(const std::vector<TlvObject>& objects, std::size_t indent);
    void Object(const TlvObject& object, std::size_t indent);
    void Member(const char* name, std::size_t indent, const std::string& json, bool last = false);
    void Flush(bool always);
};

}  // namespace keymint
