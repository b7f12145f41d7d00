// SPDX-License-Identifier: Apache-2.0
#pragma once

// The JSON that --json prints: null, true or false, integers, texts, arrays,
// and objects whose members keep the order they were added in. The JSON
// library stays behind this header, in JsonValue.cpp alone: its templates,
// compiled again in every source that includes them, took most of the
// command line's build time.
//
// A JsonValue owns its tree; a JsonRef is a place in one (what
// value["name"] gives), which replaces and wipes in place. The names
// of the operations are the library's, so that --json code reads as before.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keymint {

class JsonValue;

// Valid while the tree it points into lives and the place is not removed.
// Copying a JsonRef gives a second ref to the same place; assigning to one
// replaces the value at its place, as a C++ reference would.
class JsonRef {
public:
    JsonRef(const JsonRef& other) = default;
    JsonRef& operator=(const JsonRef& other);
    JsonRef& operator=(JsonValue value);
    ~JsonRef() = default;

    // The member of that name, added as null if missing; a null value turns
    // into an empty object first. Throws on an array, a text and the like.
    // Adding a member moves the others when the object grows, never copies
    // them: no copy of a key text is left unwiped on the heap.
    JsonRef operator[](std::string_view name);
    // Appends to an array; a null value turns into an empty array first.
    void push_back(JsonValue value);

    // Wipes every text in the value, at any depth, and leaves it empty; the
    // names of members stay.
    void wipe_texts() const;

    // The whole, indent blanks a level (each member on its own line), or on
    // one line for -1. Throws on a text that is not UTF-8.
    std::string dump(int indent = -1) const;
    // As dump, the stream's width (std::setw) being the indent, and written
    // straight into the stream: no string of the whole holds copies of its
    // texts.
    friend std::ostream& operator<<(std::ostream& out, const JsonRef& json);

private:
    friend class JsonValue;
    explicit JsonRef(void* node) : FNode(node) {}

    void* FNode;  // the library's value; only JsonValue.cpp knows its type
};

struct JsonMember;

class JsonValue : public JsonRef {
public:
    JsonValue();  // null
    JsonValue(std::nullptr_t);
    JsonValue(bool value);
    template <std::signed_integral Number>
    JsonValue(Number number) : JsonValue(static_cast<std::int64_t>(number), Signed{}) {}
    template <std::unsigned_integral Number>
    JsonValue(Number number) : JsonValue(static_cast<std::uint64_t>(number), Unsigned{}) {}
    // The text is moved in, not copied.
    JsonValue(std::string text);
    JsonValue(const char* text);
    template <typename Pointee>
    JsonValue(Pointee*) = delete;  // rather than turn a pointer into true
    // An array of texts.
    JsonValue(const std::vector<std::string>& texts);
    // {{"name", value}, ...}: an object, the values moved in. A name given
    // twice keeps its first value.
    JsonValue(std::initializer_list<JsonMember> members);
    // A copy of the value at a place.
    JsonValue(const JsonRef& value);
    JsonValue(const JsonValue& other);
    // A moved-from value may only be assigned to or destroyed.
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    static JsonValue array();  // an empty one

private:
    struct Signed {};
    struct Unsigned {};
    struct Tree;
    JsonValue(std::int64_t number, Signed);
    JsonValue(std::uint64_t number, Unsigned);
    explicit JsonValue(std::unique_ptr<Tree> tree);

    std::unique_ptr<Tree> FTree;
};

// Writes json as dump(2) shows it, and a line end, straight into the
// stream, then wipes every text in it, on every way out: how a --json report
// that holds a key, a key's component or a PIN is printed. A string of the
// whole would grow on the way, giving back unwiped copies of its texts.
void WriteJsonAndWipe(std::ostream& out, JsonRef json);

// One member of an object given as {"name", value}; mutable so that the
// object takes the value over from the initializer list (which holds its
// elements const) rather than leave an unwiped copy of a key text behind.
struct JsonMember {
    std::string name;
    mutable JsonValue value;
};

}  // namespace keymint
