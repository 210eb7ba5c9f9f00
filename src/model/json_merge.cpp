#include "model/json_merge.h"

#include <algorithm>
#include <vector>

#include "core/utf.h"

namespace brivane::core {
namespace {

void mergeInto(Json& result, const Json& patch) {
  for (const auto& [key, value] : patch.members()) {
    if (value.kind() == Json::Kind::Object) {
      Json* existing = const_cast<Json*>(result.find(key));
      if (existing != nullptr && existing->kind() == Json::Kind::Object) {
        mergeInto(*existing, value);
        continue;
      }
    }
    result.set(key, value);
  }
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-16 unit order; for ASCII keys (nearly all) the bytes already give it.
bool keyLess(const std::string& a, const std::string& b) {
  if (isAscii(a) && isAscii(b)) return a < b;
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
