// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTree.h"

#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvTags.h"

namespace keymint {
namespace {

// Lines are kept only when the value was fully explained. On any other result they are cleared and
// the problem is dropped, so callers see a value without bit lines and not an error.
std::vector<EmvBitLine> BitsOf(std::uint32_t tag, const std::string& value) {
    std::vector<EmvBitLine> lines;
    std::string problem;
    if (ExplainEmvValue(tag, value, lines, problem) != EmvExplain::Explained) lines.clear();
    return lines;
}

// A constructed object gives [] rather than null, so that "bits" is an array for each object.
JsonValue BitsJson(const TlvObject& object) {
    JsonValue bits = JsonValue::array();
    if (!object.constructed) {
        for (const EmvBitLine& line : BitsOf(object.tag, object.value))
            bits.push_back({{"place", line.place}, {"text", line.text}, {"rfu", line.rfu}});
    }
    return bits;
}

// A value dumped on its own, its lines moved in to the indent.
std::string Indented(const std::string& json, std::size_t indent) {
    // The first line is not moved, because it follows the member's name on the same line. Each
    // later line gains the indent: with 4, a line that began with 2 blanks begins with 6. A line
    // end inside a JSON text is escaped, so each '\n' met here belongs to the layout.
    std::string moved;
    for (const char c : json) {
        moved += c;
        if (c == '\n') moved.append(indent, ' ');
    }
    return moved;
}

// Standard output has no buffer of its own: the JSON text goes to it in
// pieces of this size, not a write for each member.
constexpr std::size_t kJsonPiece = 64 * 1024;

}  // namespace

std::string EmvLine(std::uint32_t tag, const std::string& value, bool constructed,
                    const TreeStyle& style) {
    // The length is that of the value's bytes, for a constructed object too, whose value itself is
    // not shown.
    std::string line = TagText(tag) + "  " + EmvTagName(tag) + "  " + std::to_string(value.size());
    if (constructed) return line;
    // An empty value adds no blanks of its own, but EmvMeaning is still asked and may add a
    // meaning after the 0.
    if (!value.empty()) line += "  " + FormatBytes(value, style.format);
    const std::string meaning = EmvMeaning(tag, value, style.context);
    if (!meaning.empty()) line += "  " + meaning;
    return line;
}

void PrintEmvBits(std::uint32_t tag, const std::string& value, std::size_t level,
                  std::ostream& out) {
    // An object at level 1 starts two blanks in, so its bit lines start at 2 * 1 + 4 = 6.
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
        // The children use the style and context of the top level; an object without children ends
        // the recursion.
        PrintEmvTree(object.children, style, out, level + 1);
    }
}

JsonValue EmvTreeJson(const std::vector<TlvObject>& objects, const TreeStyle& style) {
    JsonValue array = JsonValue::array();
    for (const TlvObject& object : objects) {
        // The names and their order must stay the same as in EmvTreeJsonWriter::Object, which
        // writes this layout by hand: a member added, moved or renamed here has to be changed
        // there too.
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
        if (style.bits) item["bits"] = BitsJson(object);
        array.push_back(item);
    }
    return array;
}

// Both style and out are kept as references, so they must outlive the writer; a TreeStyle made in
// the call itself would be gone before the first Add.
EmvTreeJsonWriter::EmvTreeJsonWriter(const TreeStyle& style, std::ostream& out, std::size_t indent)
    : FStyle(style), FOut(out), FIndent(indent) {}

// After an explicit Close this does nothing. Otherwise it still writes to the stream, which must
// be alive at that point.
EmvTreeJsonWriter::~EmvTreeJsonWriter() { Close(); }

// dump(2)'s layout: "[", each element on a line of its own two blanks
// further in, "]" back at the indent; "[]" when empty. Objects alike with
// "{" and "}".
void EmvTreeJsonWriter::Add(const TlvObject& object) {
    // The separator goes before an element, since the writer cannot know whether another Add
    // follows. The first Add opens the array, each later one ends the line of the element before
    // it.
    FPending += FCount++ == 0 ? "[\n" : ",\n";
    FPending.append(FIndent + 2, ' ');
    Object(object, FIndent + 2);
    Flush(false);
}

void EmvTreeJsonWriter::Close() {
    if (FClosed) return;
    FClosed = true;
    // Without an Add no "[" was written yet, so both brackets come from here.
    if (FCount == 0) {
        FPending += "[]";
    } else {
        FPending += '\n';
        FPending.append(FIndent, ' ');
        FPending += ']';
    }
    // The rest is written however short it is; below kJsonPiece it would otherwise stay in
    // FPending.
    Flush(true);
}

// The number of elements is known here, so the comma can follow an element, unlike in Add. The "["
// gets no indent because it stands behind "children": on the same line.
void EmvTreeJsonWriter::Array(const std::vector<TlvObject>& objects, std::size_t indent) {
    if (objects.empty()) {
        FPending += "[]";
        return;
    }
    FPending += "[\n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        FPending.append(indent + 2, ' ');
        Object(objects[i], indent + 2);
        FPending += i + 1 < objects.size() ? ",\n" : "\n";
        // Flushing inside the nested array too keeps a single top-level object with many children
        // from gathering whole in FPending.
        Flush(false);
    }
    FPending.append(indent, ' ');
    FPending += ']';
}

// json must be finished JSON text, and name goes in without escaping. With last set, neither comma
// nor line end is written, and the caller ends the line.
void EmvTreeJsonWriter::Member(const char* name, std::size_t indent, const std::string& json,
                               bool last) {
    FPending.append(indent, ' ');
    FPending += '"';
    FPending += name;
    FPending += "\": ";
    FPending += json;
    if (!last) FPending += ",\n";
}

void EmvTreeJsonWriter::Object(const TlvObject& object, std::size_t indent) {
    const std::size_t in = indent + 2;
    FPending += "{\n";
    Member("tag", in, JsonValue(TagText(object.tag)).dump());
    Member("name", in, JsonValue(EmvTagName(object.tag)).dump());
    Member("offset", in, JsonValue(object.offset).dump());
    Member("length", in, JsonValue(object.value.size()).dump());
    Member("value", in, JsonValue(FormatBytes(object.value, FStyle.format)).dump());
    Member("meaning", in,
           JsonValue(object.constructed ? "" : EmvMeaning(object.tag, object.value, FStyle.context))
               .dump());
    // Array writes the children straight into FPending, so this member is put together by hand:
    // through Member they would first have to exist as one string. The comma after it depends on
    // whether "bits" follows.
    FPending.append(in, ' ');
    FPending += "\"children\": ";
    Array(object.children, in);
    if (FStyle.bits) {
        FPending += ",\n";
        Member("bits", in, Indented(BitsJson(object).dump(2), in), true);
    }
    FPending += '\n';
    FPending.append(indent, ' ');
    FPending += '}';
}

void EmvTreeJsonWriter::Flush(bool always) {
    // The size is looked at only after a whole object, so a piece can be longer than kJsonPiece by
    // that object's text.
    if (!always && FPending.size() < kJsonPiece) return;
    FOut << FPending;
    FPending.clear();
}

}  // namespace keymint
