// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTree.h"

#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvTags.h"

namespace keymint {
namespace {

std::vector<EmvBitLine> BitsOf(std::uint32_t tag, const std::string& value) {
    std::vector<EmvBitLine> lines;
    std::string problem;
    if (ExplainEmvValue(tag, value, lines, problem) != EmvExplain::Explained) lines.clear();
    return lines;
}

}  // namespace

std::string EmvLine(std::uint32_t tag, const std::string& value, bool constructed,
                    const TreeStyle& style) {
    std::string line = TagText(tag) + "  " + EmvTagName(tag) + "  " + std::to_string(value.size());
    if (constructed) return line;
    if (!value.empty()) line += "  " + FormatBytes(value, style.format);
    const std::string meaning = EmvMeaning(tag, value, style.context);
    if (!meaning.empty()) line += "  " + meaning;
    return line;
}

void PrintEmvBits(std::uint32_t tag, const std::string& value, std::size_t level,
                  std::ostream& out) {
    const std::string indent(2 * level + 4, ' ');
    for (const EmvBitLine& line : BitsOf(tag, value)) {
        out << indent << line.place << ": " << line.text << "\n";
    }
}

void PrintEmvTree(const std::vector<TlvObject>& objects, const TreeStyle& style, std::ostream& out,
                  std::size_t level) {
    for (const TlvObject& object : objects) {
        out << std::string(2 * level, ' ')
            << EmvLine(object.tag, object.value, object.constructed, style) << "\n";
        if (style.bits && !object.constructed) PrintEmvBits(object.tag, object.value, level, out);
        PrintEmvTree(object.children, style, out, level + 1);
    }
}

JsonValue EmvTreeJson(const std::vector<TlvObject>& objects, const TreeStyle& style) {
    JsonValue array = JsonValue::array();
    for (const TlvObject& object : objects) {
        JsonValue item = {
            {"tag", TagText(object.tag)},
            {"name", EmvTagName(object.tag)},
            {"offset", object.offset},
            {"length", object.value.size()},
            {"value", FormatBytes(object.value, style.format)},
            {"meaning",
             object.constructed ? "" : EmvMeaning(object.tag, object.value, style.context)},
            {"children", EmvTreeJson(object.children, style)},
        };
        if (style.bits) {
            JsonValue bits = JsonValue::array();
            if (!object.constructed) {
                for (const EmvBitLine& line : BitsOf(object.tag, object.value)) {
                    bits.push_back({{"place", line.place}, {"text", line.text}, {"rfu", line.rfu}});
                }
            }
            item["bits"] = bits;
        }
        array.push_back(item);
    }
    return array;
}

}  // namespace keymint
