#include "io/xlsx/kept_settings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>

#include "core/ascii.h"
#include "io/xlsx/text_helpers.h"
#include "io/xml/escape.h"

namespace brivane::io {
namespace {

using core::Json;

// How an attribute's value reads and is written.
enum class Kind {
  Flag,      // a boolean
  Password,  // the legacy 16-bit hash: four hex digits
  Base64,    // a hash or a salt
  Count,     // an unsigned 32-bit number
  Text,      // an algorithm's or a character set's name
};

struct Attribute {
  std::string_view name;
  Kind kind;
};

constexpr std::array<Attribute, 21> kSheetAttributes{{
    {"password", Kind::Password},
    {"algorithmName", Kind::Text},
    {"hashValue", Kind::Base64},
    {"saltValue", Kind::Base64},
    {"spinCount", Kind::Count},
    {"sheet", Kind::Flag},
    {"objects", Kind::Flag},
    {"scenarios", Kind::Flag},
    {"formatCells", Kind::Flag},
    {"formatColumns", Kind::Flag},
    {"formatRows", Kind::Flag},
    {"insertColumns", Kind::Flag},
    {"insertRows", Kind::Flag},
    {"insertHyperlinks", Kind::Flag},
    {"deleteColumns", Kind::Flag},
    {"deleteRows", Kind::Flag},
    {"selectLockedCells", Kind::Flag},
    {"sort", Kind::Flag},
    {"autoFilter", Kind::Flag},
    {"pivotTables", Kind::Flag},
    {"selectUnlockedCells", Kind::Flag},
}};

constexpr std::array<Attribute, 15> kWorkbookAttributes{{
    {"workbookPassword", Kind::Password},
    {"workbookPasswordCharacterSet", Kind::Text},
    {"revisionsPassword", Kind::Password},
    {"revisionsPasswordCharacterSet", Kind::Text},
    {"lockStructure", Kind::Flag},
    {"lockWindows", Kind::Flag},
    {"lockRevision", Kind::Flag},
    {"revisionsAlgorithmName", Kind::Text},
    {"revisionsHashValue", Kind::Base64},
    {"revisionsSaltValue", Kind::Base64},
    {"revisionsSpinCount", Kind::Count},
    {"workbookAlgorithmName", Kind::Text},
    {"workbookHashValue", Kind::Base64},
    {"workbookSaltValue", Kind::Base64},
    {"workbookSpinCount", Kind::Count},
}};

std::span<const Attribute> attributesOf(ProtectionScope scope) {
  if (scope == ProtectionScope::Sheet) return kSheetAttributes;
  return kWorkbookAttributes;
}

std::optional<bool> flagOf(std::string_view text) {
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

// One to four hex digits, as the four the file form writes (upper case, leading zeros).
std::optional<std::string> passwordOf(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::string out(4 - text.size(), '0');
  for (const char c : text) {
    if (core::asciiHexValue(c) < 0) return std::nullopt;
    out += core::asciiUpper(c);
  }
  return out;
}

bool isBase64(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!core::isAsciiLetter(c) && !core::isAsciiDigit(c) && c != '+' && c != '/' && c != '=') return false;
  }
  return true;
}

std::optional<double> countOf(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<double>(value);
}

// The member's value as read from the attribute's text; null when it does not read.
Json readValue(Kind kind, std::string_view text) {
  switch (kind) {
    case Kind::Flag:
      if (const auto flag = flagOf(text)) return Json(*flag);
      break;
    case Kind::Password:
      if (auto password = passwordOf(text)) return Json(std::move(*password));
      break;
    case Kind::Base64:
      if (isBase64(text)) return Json(text);
      break;
    case Kind::Count:
      if (const auto count = countOf(text)) return Json(*count);
      break;
    case Kind::Text:
      if (!text.empty()) return Json(text);
      break;
  }
  return Json();
}

// The attribute's text for a member's value; none when the file form cannot hold it.
std::optional<std::string> writtenValue(Kind kind, const Json& value) {
  const bool isText = value.kind() == Json::Kind::String;
  switch (kind) {
    case Kind::Flag:
      return std::string(value.truthy() ? "1" : "0");
    case Kind::Password:
      return isText ? passwordOf(value.stringValue()) : std::nullopt;
    case Kind::Base64:
      if (isText && isBase64(value.stringValue())) return value.stringValue();
      return std::nullopt;
    case Kind::Count: {
      const double x = value.asNumber(-1);
      if (x >= 0 && x <= 4294967295.0 && x == std::floor(x)) return std::to_string(static_cast<std::uint32_t>(x));
      return std::nullopt;
    }
    case Kind::Text:
      if (isText && !value.stringValue().empty()) return xmlAttribute(value.stringValue());
      return std::nullopt;
  }
  return std::nullopt;
}

constexpr double kDefaultIterateCount = 100;
constexpr double kDefaultIterateDelta = 0.001;

}  // namespace

Json readProtection(const XmlNode& element, ProtectionScope scope) {
  Json out = Json::object();
  for (const Attribute& attribute : attributesOf(scope)) {
    const std::string* text = element.findAttribute(attribute.name);
    if (text == nullptr) continue;
    Json value = readValue(attribute.kind, trimXmlSpace(*text));
    if (value.kind() != Json::Kind::Null) out.set(attribute.name, std::move(value));
  }
  return out;
}

std::string protectionAttributes(const Json& protection, ProtectionScope scope, std::vector<std::string>& unwritable) {
  std::string out;
  if (protection.kind() != Json::Kind::Object) return out;
  for (const Attribute& attribute : attributesOf(scope)) {
    const Json* value = protection.find(attribute.name);
    if (value == nullptr) continue;
    if (const std::optional<std::string> text = writtenValue(attribute.kind, *value)) {
      out += ' ';
      out += attribute.name;
      out += "=\"" + *text + '"';
    } else {
      unwritable.emplace_back(attribute.name);
    }
  }
  return out;
}

Json readCalculation(const XmlNode& calcPr) {
  const std::string* iterate = calcPr.findAttribute("iterate");
  if (iterate == nullptr || !flagOf(trimXmlSpace(*iterate)).value_or(false)) return Json();
  Json out{{"iterate", true}};
  const std::optional<double> count = countOf(trimXmlSpace(calcPr.attribute("iterateCount")));
  out.set("iterateCount", count.value_or(kDefaultIterateCount));
  const std::optional<double> delta = parseStrictDouble(calcPr.attribute("iterateDelta"));
  out.set("iterateDelta", delta && *delta >= 0 ? *delta : kDefaultIterateDelta);
  return out;
}

std::string protectionElement(const Json& extra, ProtectionScope scope, std::string_view subject,
                              XlsxWarningList* warnings) {
  const Json* protection = extra.find(kProtectionMember);
  if (protection == nullptr) return {};
  std::vector<std::string> unwritable;
  const std::string attributes = protectionAttributes(*protection, scope, unwritable);
  for (const std::string& name : unwritable) {
    appendWarningOnce(warnings, "La protección " + std::string(subject) + " no se exporta entera: " + name + " no es válido");
  }
  if (attributes.empty()) return {};
  return (scope == ProtectionScope::Sheet ? "<sheetProtection" : "<workbookProtection") + attributes + "/>";
}

std::string calculationAttributes(const Json& calculation) {
  if (!calculation["iterate"].truthy()) return {};
  std::string out = " iterate=\"1\"";
  const std::optional<std::string> count = writtenValue(Kind::Count, calculation["iterateCount"]);
  out += " iterateCount=\"" + count.value_or("100") + '"';
  const double delta = calculation["iterateDelta"].asNumber(kDefaultIterateDelta);
  // Plain notation, as spreadsheet programs write it; the shortest that reads back the same.
  char text[512];
  const auto [end, error] = std::to_chars(text, text + sizeof text, std::isfinite(delta) && delta >= 0 ? delta : kDefaultIterateDelta,
                                          std::chars_format::fixed);
  out += " iterateDelta=\"" + std::string(text, error == std::errc() ? end : text) + '"';
  return out;
}

}  // namespace brivane::io
