/*
 * Merges one JSON value into a copy of another and writes values as canonical text. Both jobs
 * recurse through nested values: the merge edits the copy's member list in place, while the writer
 * sorts a list of pointers and leaves the value in its own order. They share no state, so either
 * can be called alone.
 */
#include "model/json_merge.h"

#include <algorithm>
#include <vector>

#include "core/json_reader.h"
#include "core/utf.h"

namespace brivane::core {
namespace {

// A patch of many keys (a document chooses how many) finds them among the result's members through an
// index, so that merging stays linear; a small one looks them up in turn.
constexpr std::size_t kIndexedPatch = 16;

void mergeInto(Json& result, const Json& patch) {
  std::vector<Json::Member>& members = result.objectMembers();
  const bool indexed = patch.size() >= kIndexedPatch;
  JsonKeyIndex index;
  for (const auto& [key, value] : patch.members()) {
    long long found = -1;
    if (indexed) {
      // Data and size are passed afresh on each turn because the append below can move the member
      // list.
      found = index.findOrAdd(key, members.data(), members.size());
    } else {
      for (std::size_t i = 0; i < members.size() && found < 0; ++i) {
        if (members[i].first == key) found = static_cast<long long>(i);
      }
    }
    if (found < 0) {
      members.emplace_back(key, value);
      continue;
    }
    // The reference holds for the rest of this turn: the recursion grows only the list inside
    // existing, not the one it lives in.
    Json& existing = members[static_cast<std::size_t>(found)].second;
    if (value.kind() == Json::Kind::Object && existing.kind() == Json::Kind::Object) {
      mergeInto(existing, value);
    } else {
      // Arrays are replaced, not joined: [1,2] patched with [3] gives [3]. A null is stored like
      // any other value and does not remove the member.
      existing = value;
    }
  }
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-16 unit order; for ASCII keys (nearly all) the bytes already give it.
bool keyLess(const std::string& a, const std::string& b) {
  if (isAscii(a) && isAscii(b)) return a < b;
  // Bytes and units disagree above U+FFFF: U+FF5E sorts before U+10000 as UTF-8, but after it as
  // UTF-16, where the latter starts with D800.
  return utf8ToUtf16(a) < utf8ToUtf16(b);
}

void writeCanonical(const Json& value, std::string& out) {
  switch (value.kind()) {
    case Json::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Json& element : value.elements()) {
        if (!first) out += ',';
        first = false;
        writeCanonical(element, out);
      }
      out += ']';
      return;
    }
    case Json::Kind::Object: {
      std::vector<const Json::Member*> members;
      members.reserve(value.size());
      for (const auto& member : value.members()) members.push_back(&member);
      std::stable_sort(members.begin(), members.end(),
                       [](const Json::Member* a, const Json::Member* b) { return keyLess(a->first, b->first); });
      out += '{';
      bool first = true;
      for (const Json::Member* member : members) {
        if (!first) out += ',';
        first = false;
        // The key goes through a string value so that it is quoted and escaped like any other
        // string.
        out += Json(member->first).dump(-1);
        out += ':';
        writeCanonical(member->second, out);
      }
      out += '}';
      return;
    }
    default: out += value.dump(-1); return;
  }
}

}  // namespace

Json mergeJson(const Json& base, const Json& patch) {
  Json result = base.kind() == Json::Kind::Object ? base : Json::object();
  if (patch.kind() == Json::Kind::Object) mergeInto(result, patch);
  return result;
}

std::string canonicalJson(const Json& value) {
  std::string out;
  writeCanonical(value, out);
  return out;
}

}  // namespace brivane::core
