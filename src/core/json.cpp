// The JSON value itself: construction, copying, reading with fallbacks and changing in place.
// The text form lives in json_write.cpp and json_parse.cpp.
#include "core/json.h"

#include <array>
#include <cmath>
#include <cstring>

namespace brivane::core {
namespace {

// The shared constants behind the read accessors. Built once, never destroyed, so references handed
// out stay valid through static destruction.
const Json& sharedNull() {
  static const Json* const value = new Json();
  return *value;
}

const std::vector<Json>& sharedNoElements() {
  static const std::vector<Json>* const value = new std::vector<Json>();
  return *value;
}

const std::vector<Json::Member>& sharedNoMembers() {
  static const std::vector<Json::Member>* const value = new std::vector<Json::Member>();
  return *value;
}

// Index 256 is the empty string; 0-255 hold every one-byte text. Type codes and other one-letter
// strings are common in documents, so they cost no allocation.
const std::array<std::string, 257>& sharedTexts() {
  // The initializer of a local static runs once even when several threads arrive together; later
  // calls only read the table.
  static const std::array<std::string, 257>* const texts = [] {
    auto* table = new std::array<std::string, 257>();
    // Entry 256 needs no filling, since a default string is already empty. Entry 0 holds a single
    // zero byte, so it is distinct from the empty text.
    for (int c = 0; c < 256; ++c) (*table)[c].assign(1, static_cast<char>(c));
    return table;
  }();
  return *texts;
}

const std::string& sharedEmptyText() { return sharedTexts()[256]; }

}  // namespace

// Overwrites the payload without releasing it, so the value must own nothing yet; the constructors
// call it while the kind is still Null.
void Json::becomeString(std::string_view text) {
  kind_ = Kind::String;
  if (text.size() <= 1) {
    sharedText_ = true;
    const auto& texts = sharedTexts();
    // The cast to unsigned char keeps bytes from 0x80 up in 128-255 where char is signed. The
    // const_cast only fits the payload's type: these strings are shared by all values, so nothing
    // may write through the pointer.
    payload_.text = const_cast<std::string*>(text.empty() ? &texts[256] : &texts[static_cast<unsigned char>(text[0])]);
  } else {
    sharedText_ = false;
    payload_.text = new std::string(text);
  }
}

// A null pointer gives an empty String, not a Null value.
Json::Json(const char* text) : kind_(Kind::Null) { becomeString(text ? std::string_view(text) : std::string_view()); }

Json::Json(std::string_view text) : kind_(Kind::Null) { becomeString(text); }

Json::Json(std::string text) : kind_(Kind::Null) {
  if (text.size() <= 1) {
    becomeString(text);
  } else {
    payload_.text = new std::string(std::move(text));
    kind_ = Kind::String;
  }
}

Json::Json(std::vector<Json> elements) : kind_(Kind::Null) {
  payload_.elements = new std::vector<Json>(std::move(elements));
  kind_ = Kind::Array;
}

Json::Json(std::initializer_list<Member> members) : kind_(Kind::Null) {
  payload_.members = new std::vector<Member>();
  // The kind must be Object before the first set(): otherwise objectMembers() would replace the
  // value with a fresh object and the list allocated above would leak.
  kind_ = Kind::Object;
  payload_.members->reserve(members.size());
  for (const auto& member : members) set(member.first, member.second);
}

Json Json::object() {
  Json value;
  value.payload_.members = new std::vector<Member>();
  value.kind_ = Kind::Object;
  return value;
}

Json Json::fromStrings(const std::vector<std::string>& items) {
  std::vector<Json> elements;
  elements.reserve(items.size());
  for (const auto& item : items) elements.emplace_back(std::string_view(item));
  return Json(std::move(elements));
}

// A deep copy: copying a list runs this constructor for its nested values in turn, so the cost
// grows with the whole tree.
Json::Json(const Json& other) : kind_(Kind::Null) {
  switch (other.kind_) {
    case Kind::String:
      if (other.sharedText_) {
        // Sharing the pointer is enough here, because the table entry is never freed; owned text
        // must be duplicated or both values would delete it.
        payload_ = other.payload_;
        sharedText_ = true;
      } else {
        payload_.text = new std::string(*other.payload_.text);
      }
      break;
    case Kind::Array:
      payload_.elements = new std::vector<Json>(*other.payload_.elements);
      break;
    case Kind::Object:
      payload_.members = new std::vector<Member>(*other.payload_.members);
      break;
    default:
      payload_ = other.payload_;
      break;
  }
  kind_ = other.kind_;
}

// Both assignments build the new content before the old is released, so assigning a value from
// inside this one's own tree is safe.
Json& Json::operator=(const Json& other) {
  if (this != &other) {
    Json copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    // The old content lives in this local until the function returns. When `other` is an element
    // of this value's own list, it is still alive while its payload is taken, and is already Null
    // when the list is destroyed.
    Json old(std::move(*this));
    kind_ = other.kind_;
    sharedText_ = other.sharedText_;
    payload_ = other.payload_;
    other.kind_ = Kind::Null;
    other.sharedText_ = false;
  }
  return *this;
}

// Deleting a list destroys its nested values, which release theirs, so the recursion goes as deep
// as the nesting. Ending as Null makes a second call harmless.
void Json::release() noexcept {
  switch (kind_) {
    case Kind::String:
      if (!sharedText_) delete payload_.text;
      break;
    case Kind::Array:
      delete payload_.elements;
      break;
    case Kind::Object:
      delete payload_.members;
      break;
    default:
      break;
  }
  kind_ = Kind::Null;
  sharedText_ = false;
}

int Json::asInt(int fallback) const noexcept {
  if (kind_ != Kind::Number || std::isnan(payload_.number)) return fallback;
  const double rounded = std::round(payload_.number);  // halves away from zero
  // Clamping comes before the cast, as converting an out-of-range double to int is undefined;
  // infinities end here too. For example, 2.5 gives 3, -2.5 gives -3 and 1e10 gives 2147483647.
  if (rounded >= 2147483647.0) return 2147483647;
  if (rounded <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(rounded);
}

std::string Json::asString(std::string_view fallback) const {
  return kind_ == Kind::String ? *payload_.text : std::string(fallback);
}

const std::string& Json::stringValue() const noexcept {
  return kind_ == Kind::String ? *payload_.text : sharedEmptyText();
}

const std::vector<Json>& Json::elements() const noexcept {
  return kind_ == Kind::Array ? *payload_.elements : sharedNoElements();
}

const std::vector<Json::Member>& Json::members() const noexcept {
  return kind_ == Kind::Object ? *payload_.members : sharedNoMembers();
}

// Counts elements or members only: a String gives 0 whatever its length, so empty() is true for it
// as well.
std::size_t Json::size() const noexcept {
  if (kind_ == Kind::Array) return payload_.elements->size();
  if (kind_ == Kind::Object) return payload_.members->size();
  return 0;
}

bool Json::truthy() const noexcept {
  switch (kind_) {
    case Kind::Null:
      return false;
    case Kind::Bool:
      return payload_.flag;
    case Kind::Number:
      return payload_.number != 0.0 && !std::isnan(payload_.number);
    case Kind::String:
      // Only the exact text "0" counts as false; "00", "0.0" and "false" are all true.
      return !payload_.text->empty() && *payload_.text != "0";
    default:
      return true;
  }
}

// A linear scan costing up to one comparison per member; non-objects give null, so callers need
// not check the kind first.
const Json* Json::find(std::string_view key) const noexcept {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& member : *payload_.members) {
    if (member.first.size() == key.size() && std::memcmp(member.first.data(), key.data(), key.size()) == 0) {
      return &member.second;
    }
  }
  return nullptr;
}

Json* Json::find(std::string_view key) noexcept {
  return const_cast<Json*>(static_cast<const Json&>(*this).find(key));
}

// An absent key and a member holding null look the same here; find() tells them apart. Since a
// miss gives a Null value, look-ups can be chained: value["a"]["b"] is Null when "a" is missing.
const Json& Json::operator[](std::string_view key) const noexcept {
  const Json* value = find(key);
  return value ? *value : sharedNull();
}

const Json& Json::at(std::size_t index) const noexcept {
  if (kind_ != Kind::Array || index >= payload_.elements->size()) return sharedNull();
  return (*payload_.elements)[index];
}

// An existing key keeps its position and only its value changes. On a non-object find() gives
// null, so the call goes on to objectMembers(), which discards the old content and starts an empty
// object.
Json& Json::set(std::string_view key, Json value) {
  if (Json* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  std::string ownKey(key);  // the key may point into the content replaced below
  auto& list = objectMembers();
  list.emplace_back(std::move(ownKey), std::move(value));
  return list.back().second;
}

// The element is taken by value, so it is complete before the list is touched: pushing a copy of
// one of this list's own elements survives the list's reallocation.
Json& Json::pushBack(Json value) {
  auto& list = arrayElements();
  list.push_back(std::move(value));
  return list.back();
}

// Callers that append directly bypass the key check in set(); with a repeated key, find() would
// see only the first.
std::vector<Json::Member>& Json::objectMembers() {
  if (kind_ != Kind::Object) *this = object();
  return *payload_.members;
}

std::vector<Json>& Json::arrayElements() {
  // Any other kind, Null included, loses its content here and becomes an empty array.
  if (kind_ != Kind::Array) *this = array();
  return *payload_.elements;
}

}  // namespace brivane::core
