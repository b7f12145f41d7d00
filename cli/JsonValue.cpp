// SPDX-License-Identifier: Apache-2.0
#include "cli/JsonValue.h"

#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cipher/SecureWipe.h"

namespace keymint {

namespace {

using Json = nlohmann::ordered_json;

// node must point to a Json. A moved-from JsonValue holds null here, which is why it may only be
// assigned to or destroyed.
Json& At(void* node) { return *static_cast<Json*>(node); }

// An object's members stand in a vector whose names are const: when it
// grows by itself it copies every member, values and all, and frees the old
// copies unwiped, key texts among them. Growing it here moves the values.
void RoomForOneMore(Json::object_t& members) {
    // The capacity goes from 0 to 4, then doubles: a full object of 4 members gets room for 8. The
    // names are const and so are copied, the values moved; the old vector is freed with nothing
    // but emptied values in it.
    if (members.size() < members.capacity()) return;
    Json::object_t grown;
    grown.reserve(members.empty() ? 4 : 2 * members.size());
    for (auto& [name, value] : members) grown.emplace_back(name, std::move(value));
    members.swap(grown);
}

void WipeTexts(Json& json) {
    if (json.is_string()) SecureWipe(json.get_ref<std::string&>());
    if (json.is_structured())
        for (Json& inner : json) WipeTexts(inner);
}

}  // namespace

// The Json lives on the heap behind FTree, so its address stays the same when the JsonValue is
// moved, and FNode and refs into it stay valid.
struct JsonValue::Tree {
    explicit Tree(Json value) : json(std::move(value)) {}
    Json json;
};

// The value is copied into the place, not the pointer, so both refs keep their own places.
JsonRef& JsonRef::operator=(const JsonRef& other) {
    At(FNode) = At(other.FNode);
    return *this;
}

JsonRef& JsonRef::operator=(JsonValue value) {
    At(FNode) = std::move(At(value.FNode));
    return *this;
}

JsonRef JsonRef::operator[](std::string_view name) {
    Json& json = At(FNode);
    std::string key(name);
    if (json.is_null()) json = Json::object();
    // Room is made before the library inserts, and only for a missing name. Growth moves the
    // members, so a JsonRef to one member must not be used after another was added to the same
    // object.
    if (json.is_object() && !json.contains(key)) RoomForOneMore(json.get_ref<Json::object_t&>());
    return JsonRef(&json[std::move(key)]);
}

void JsonRef::push_back(JsonValue value) { At(FNode).push_back(std::move(At(value.FNode))); }

void JsonRef::wipe_texts() const { WipeTexts(At(FNode)); }

std::string JsonRef::dump(int indent) const { return At(FNode).dump(indent); }

std::ostream& operator<<(std::ostream& out, const JsonRef& json) {
    // The library reads the width as the indent and sets it back to 0.
    return out << At(json.FNode);
}

void WriteJsonAndWipe(std::ostream& out, JsonRef json) {
    // The destructor also runs when the output throws, as it does on a text that is not UTF-8. The
    // ref points to the caller's value, whose texts are therefore empty afterwards: it can be
    // printed only once.
    struct WipeOnReturn {
        JsonRef json;
        ~WipeOnReturn() { json.wipe_texts(); }
    } wipe{json};
    out << std::setw(2) << json << "\n";
}

// The base is set up before FTree, so tree still owns the Json when its address is taken.
JsonValue::JsonValue(std::unique_ptr<Tree> tree) : JsonRef(&tree->json), FTree(std::move(tree)) {}

JsonValue::JsonValue() : JsonValue(std::make_unique<Tree>(Json())) {}
JsonValue::JsonValue(std::nullptr_t) : JsonValue() {}
JsonValue::JsonValue(bool value) : JsonValue(std::make_unique<Tree>(Json(value))) {}
JsonValue::JsonValue(std::int64_t number, Signed)
    : JsonValue(std::make_unique<Tree>(Json(number))) {}
JsonValue::JsonValue(std::uint64_t number, Unsigned)
    : JsonValue(std::make_unique<Tree>(Json(number))) {}
JsonValue::JsonValue(std::string text) : JsonValue(std::make_unique<Tree>(Json(std::move(text)))) {}
JsonValue::JsonValue(const char* text) : JsonValue(std::string(text)) {}
JsonValue::JsonValue(const std::vector<std::string>& texts)
    : JsonValue(std::make_unique<Tree>(Json(texts))) {}

JsonValue::JsonValue(std::initializer_list<JsonMember> members)
    : JsonValue(std::make_unique<Tree>(Json::object())) {
    // With room for every member reserved, emplace never grows the vector, and so never copies
    // texts already moved in.
    FTree->json.get_ref<Json::object_t&>().reserve(members.size());
    for (const JsonMember& member : members)
        FTree->json.emplace(member.name, std::move(member.value.FTree->json));
}

JsonValue::JsonValue(const JsonRef& value) : JsonValue(std::make_unique<Tree>(At(value.FNode))) {}
// The cast picks the constructor that copies the value at a place; without it this constructor
// would call itself.
JsonValue::JsonValue(const JsonValue& other) : JsonValue(static_cast<const JsonRef&>(other)) {}

JsonValue::JsonValue(JsonValue&& other) noexcept
    : JsonRef(other.FNode), FTree(std::move(other.FTree)) {
    other.FNode = nullptr;
}

JsonValue& JsonValue::operator=(const JsonValue& other) { return *this = JsonValue(other); }

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    // Without this test a value moved to itself would end with FNode null. Other assignments
    // replace the tree, so refs into the old one are no longer valid.
    if (this == &other) return *this;
    FTree = std::move(other.FTree);
    FNode = other.FNode;
    other.FNode = nullptr;
    return *this;
}

// Defined here because unique_ptr needs the complete Tree to delete it.
JsonValue::~JsonValue() = default;

JsonValue JsonValue::array() { return JsonValue(std::make_unique<Tree>(Json::array())); }

}  // namespace keymint
