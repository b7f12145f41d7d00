// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockReport.h"

#include <algorithm>

#include "cli/ByteFormat.h"
#include "payment/keyblock/KeyBlockHeader.h"
#include "payment/keyblock/KeyBlockTables.h"

namespace keymint {

namespace {

// Words a block already taken apart, in two forms fed by the same explaining functions, so that
// text and JSON agree. WriteReport sends each header field, optional block and length through Row
// as aligned columns; ReportJson nests the same explanations as objects, with lengths as plain
// numbers. Both work on parts from a successful parse and check nothing again.
std::string JsonName(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

std::vector<KeyBlockField> LengthRows(const KeyBlockParts& parts) {
    // The pointer is used directly, so the version must be one that KeyBlockVersionOf finds.
    const KeyBlockVersionFacts& shape = *KeyBlockVersionOf(parts.header.version);
    const std::size_t header = parts.headerText.size();
    const std::size_t count = parts.header.optionalBlocks.size();
    // A 24-character header is whole for a cipher block of 8, but leaves 8 over for one of 16 and
    // then gets the note. The last row's wording is fixed text, true only because the parse came
    // first.
    const bool whole = header % shape.cipherBlock == 0;
    return {
        {"header length", std::to_string(header) + " characters",
         "16 fixed, " + std::to_string(header - kKeyBlockFixedHeader) + " in " +
             std::to_string(count) + " optional block" + (count == 1 ? "" : "s") +
             (whole ? ""
                    : "; not whole " + std::to_string(shape.cipherBlock) +
                          "-character blocks as the standard asks")},
        {"key data length", std::to_string(parts.keyData.size()) + " bytes",
         std::to_string(parts.keyData.size() / shape.cipherBlock) + " blocks of " +
             std::to_string(shape.cipherBlock)},
        {"MAC length", std::to_string(parts.mac.size()) + " bytes", ""},
        {"form", "well formed",
         "length field matches; header printable ASCII; key data and MAC hex"},
    };
}

// The name is left out, as the caller makes it the key.
JsonValue FieldJson(const KeyBlockField& field) {
    return {{"value", field.value}, {"meaning", field.meaning}};
}

}  // namespace

void Row(std::ostream& out, const std::string& indent, const KeyBlockField& field) {
    Row(out, indent, field.name, field.value, field.meaning);
}

void Row(std::ostream& out, const std::string& indent, const std::string& name,
         const std::string& value, const std::string& meaning) {
    // The value starts at column 28, or two past a longer name; the meaning at 44, or two past a
    // longer value. A 47-character value from column 28 ends at 75, so its meaning starts at 77.
    const std::size_t named = indent.size() + name.size();
    const std::size_t valueColumn = std::max<std::size_t>(named + 2, 28);
    out << indent << name << std::string(valueColumn - named, ' ') << value;
    if (!meaning.empty()) {
        const std::size_t used = valueColumn + value.size();
        out << std::string(std::max<std::size_t>(used + 2, 44) - used, ' ') << meaning;
    }
    out << "\n";
}

void WriteReport(std::ostream& out, const KeyBlockParts& parts) {
    for (const auto& field : ExplainKeyBlockHeader(parts.header)) Row(out, "", field);
    std::size_t n = 1;
    for (const auto& optional : parts.header.optionalBlocks) {
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional(optional);
        Row(out, "", {"optional block " + std::to_string(n++), explained.id, explained.name});
        Row(out, "  ", {"value", explained.value, ""});
        for (const auto& part : explained.parts) Row(out, "  ", part);
    }
    for (const auto& field : LengthRows(parts)) Row(out, "", field);
}

JsonValue ReportJson(const KeyBlockParts& parts) {
    // Field names become keys with underscores for spaces; of two fields with one name only the
    // last would stay.
    JsonValue header;
    for (const auto& field : ExplainKeyBlockHeader(parts.header))
        header[JsonName(field.name)] = FieldJson(field);
    // An explicit array, so a block without optional blocks gives an empty list.
    JsonValue optional = JsonValue::array();
    for (const auto& block : parts.header.optionalBlocks) {
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional(block);
        JsonValue entry = {
            {"id", explained.id}, {"name", explained.name}, {"value", explained.value}};
        JsonValue partList = JsonValue::array();
        for (const auto& part : explained.parts)
            partList.push_back(
                {{"name", part.name}, {"value", part.value}, {"meaning", part.meaning}});
        entry["parts"] = partList;
        optional.push_back(entry);
    }
    header["optional_block_list"] = optional;
    return {{"header", header},
            {"header_length", parts.headerText.size()},
            {"key_data_bytes", parts.keyData.size()},
            {"mac_bytes", parts.mac.size()}};
}

JsonValue CheckValueJson(const KeyBlockCheckValue& kcv) {
    // Null rather than a left-out key: the caller's "kcv" entry is there either way.
    if (kcv.value.empty()) return nullptr;
    return {{"value", FormatBytes(kcv.value, ByteFormat::Hex)},
            {"method", KcvMethodName(kcv.method)}};
}

}  // namespace keymint
