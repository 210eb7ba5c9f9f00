/*
 * Converts settings between XML attributes and Json members, driven by tables that pair each
 * attribute name with a kind. Reading goes from readKeptAttributes to readValue, which turns text
 * into a boolean, number or text according to the kind; writing goes from keptAttributesText to
 * writtenValue, which checks the value again, since a member may have changed or come from
 * elsewhere. Both directions share the small parsers, so the password, base64 and choice rules
 * agree. Protection and calculation settings are thin layers over this pair: the first picks a
 * table by scope, the second also fills in iteration defaults. No state is kept between calls.
 */
#include "io/xlsx/kept_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "core/ascii.h"
#include "io/xlsx/text_helpers.h"
#include "io/xml/escape.h"

namespace brivane::io {
namespace {

using core::Json;
using Kind = AttributeKind;
using Attribute = KeptAttribute;

// Attributes are written in the order of this table, so moving an entry changes the output. The
// array size has to match the entries: a larger one would leave trailing entries with an empty
// name.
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

// The span points at static storage, so it stays valid after the call.
std::span<const Attribute> attributesOf(ProtectionScope scope) {
  if (scope == ProtectionScope::Sheet) return kSheetAttributes;
  return kWorkbookAttributes;
}

// Just these four lower-case spellings read; "TRUE" or an empty text gives no value, which is kept
// distinct from false.
std::optional<bool> flagOf(std::string_view text) {
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

// One to four hex digits, as the four the file form writes (upper case, leading zeros).
std::optional<std::string> passwordOf(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  // Padding goes in first and the digits follow: "1f" starts as "00" and ends as "001F".
  std::string out(4 - text.size(), '0');
  for (const char c : text) {
    if (core::asciiHexValue(c) < 0) return std::nullopt;
    out += core::asciiUpper(c);
  }
  return out;
}

// Tests the alphabet alone, not the length or where '=' stands. Text that passes has no character
// that needs escaping in an attribute, so writtenValue returns it as it is.
bool isBase64(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!core::isAsciiLetter(c) && !core::isAsciiDigit(c) && c != '+' && c != '/' && c != '=') return false;
  }
  return true;
}

// The type parameter sets the range and whether a minus sign reads. A double holds every 32-bit
// integer exactly, so nothing is lost in the return value.
template <typename Whole>
std::optional<double> wholeOf(std::string_view text) {
  Whole value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12x" stops early and is refused. For an unsigned 32-bit
  // type, "4294967296" is refused through the out-of-range error rather than wrapped.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<double>(value);
}

std::optional<double> countOf(std::string_view text) { return wholeOf<std::uint32_t>(text); }

std::optional<double> amountOf(std::string_view text) {
  const std::optional<double> value = parseStrictDouble(text);
  if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
  return value;
}

bool isChoice(const Attribute& attribute, std::string_view text) {
  return std::find(attribute.choices.begin(), attribute.choices.end(), text) != attribute.choices.end();
}

// Plain notation, as spreadsheet programs write it; the shortest that reads back the same.
std::string plainNumber(double value) {
  // Fixed notation can be long: the largest doubles take 309 digits and the smallest more than 320
  // characters, so a buffer sized for ordinary numbers would fail on them. As an example, 1e-7
  // comes out as "0.0000001".
  char text[512];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

// The member's value as read from the attribute's text; null when it does not read.
Json readValue(const Attribute& attribute, std::string_view text) {
  // A kind whose text does not parse breaks out of the switch to the null at the end, which the
  // caller takes as "leave it out". A false flag or a zero count is a real value and does not take
  // that path.
  switch (attribute.kind) {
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
    case Kind::Integer:
      if (const auto number = wholeOf<std::int32_t>(text)) return Json(*number);
      break;
    case Kind::Number:
      if (const auto amount = amountOf(text)) return Json(*amount);
      break;
    case Kind::Text:
      if (!text.empty()) return Json(text);
      break;
    case Kind::Choice:
      if (isChoice(attribute, text)) return Json(text);
      break;
  }
  return Json();
}

// The attribute's text for a member's value; none when the file form cannot hold it.
std::optional<std::string> writtenValue(const Attribute& attribute, const Json& value) {
  const bool isText = value.kind() == Json::Kind::String;
  // NaN stands in when the value gives no number; it fails every range test below, so such a value
  // is refused without a separate check.
  const double x = value.asNumber(std::numeric_limits<double>::quiet_NaN());
  switch (attribute.kind) {
    case Kind::Flag:
      // Flags go by truthiness, so any value can be written and a flag never ends up among the
      // unwritable names.
      return std::string(value.truthy() ? "1" : "0");
    case Kind::Password:
      // Normalised again on the way out, so a member holding "1f" is written as "001F".
      return isText ? passwordOf(value.stringValue()) : std::nullopt;
    case Kind::Base64:
      if (isText && isBase64(value.stringValue())) return value.stringValue();
      return std::nullopt;
    case Kind::Count:
      // The range is tested before the cast because converting an out-of-range double to an
      // integer is undefined behaviour. The floor test refuses fractions such as 1.5 instead of
      // cutting them to 1.
      if (x >= 0 && x <= 4294967295.0 && x == std::floor(x)) return std::to_string(static_cast<std::uint32_t>(x));
      return std::nullopt;
    case Kind::Integer:
      if (x >= -2147483648.0 && x <= 2147483647.0 && x == std::floor(x)) {
        return std::to_string(static_cast<std::int32_t>(x));
      }
      return std::nullopt;
    case Kind::Number:
      if (std::isfinite(x) && x >= 0) return plainNumber(x);
      return std::nullopt;
    case Kind::Text:
      // Free text is the one kind that can hold markup characters, hence the escaping here and not
      // in the other cases.
      if (isText && !value.stringValue().empty()) return xmlAttribute(value.stringValue());
      return std::nullopt;
    case Kind::Choice:
      if (isText && isChoice(attribute, value.stringValue())) return value.stringValue();
      return std::nullopt;
  }
  return std::nullopt;
}

// The calculation table below holds spans over these word lists, so they need static storage.
// Matching is exact, case included.
constexpr std::string_view kCalcModes[] = {"manual", "auto", "autoNoTable"};
constexpr std::string_view kRefModes[] = {"A1", "R1C1"};

// calcPr's attributes but the engine's id and the full calculation on loading, which the writer sets.
constexpr Attribute kCalculationAttributes[] = {
    {"calcMode", Kind::Choice, kCalcModes},
    {"refMode", Kind::Choice, kRefModes},
    {"iterate", Kind::Flag},
    {"iterateCount", Kind::Count},
    {"iterateDelta", Kind::Number},
    {"fullPrecision", Kind::Flag},
    {"calcCompleted", Kind::Flag},
    {"calcOnSave", Kind::Flag},
    {"concurrentCalc", Kind::Flag},
    {"concurrentManualCount", Kind::Count},
    {"forceFullCalc", Kind::Flag},
};

constexpr double kDefaultIterateCount = 100;
constexpr double kDefaultIterateDelta = 0.001;

}  // namespace

Json readKeptAttributes(const XmlNode& element, std::span<const KeptAttribute> table) {
  Json out = Json::object();
  for (const Attribute& attribute : table) {
    const std::string* text = element.findAttribute(attribute.name);
    if (text == nullptr) continue;
    Json value = readValue(attribute, trimXmlSpace(*text));
    // Null marks a text that did not read; storing it would make the member look present to the
    // writer, which would then try to write it.
    if (value.kind() != Json::Kind::Null) out.set(attribute.name, std::move(value));
  }
  return out;
}

std::string keptAttributesText(const Json& values, std::span<const KeptAttribute> table,
                               std::vector<std::string>& unwritable) {
  std::string out;
  if (values.kind() != Json::Kind::Object) return out;
  // Walks the table and not the object, which fixes the output order and passes over members the
  // table does not name.
  for (const Attribute& attribute : table) {
    const Json* value = values.find(attribute.name);
    if (value == nullptr) continue;
    if (const std::optional<std::string> text = writtenValue(attribute, *value)) {
      out += ' ';
      out += attribute.name;
      out += "=\"" + *text + '"';
    } else {
      // Names are appended without clearing the list, so a caller may gather them over several
      // calls.
      unwritable.emplace_back(attribute.name);
    }
  }
  return out;
}

Json readProtection(const XmlNode& element, ProtectionScope scope) {
  return readKeptAttributes(element, attributesOf(scope));
}

std::string protectionAttributes(const Json& protection, ProtectionScope scope, std::vector<std::string>& unwritable) {
  return keptAttributesText(protection, attributesOf(scope), unwritable);
}

Json readCalculation(const XmlNode& calcPr) {
  Json out = readKeptAttributes(calcPr, kCalculationAttributes);
  // Defaults are filled in after the read, so they cover both a missing attribute and one whose
  // text was refused. Without iteration nothing is added, and an element with no readable
  // attribute still gives null.
  if (out["iterate"].asBool(false)) {
    if (out.find("iterateCount") == nullptr) out.set("iterateCount", kDefaultIterateCount);
    if (out.find("iterateDelta") == nullptr) out.set("iterateDelta", kDefaultIterateDelta);
  }
  return out.empty() ? Json() : out;
}

std::string protectionElement(const Json& extra, ProtectionScope scope, std::string_view subject,
                              XlsxWarningList* warnings) {
  const Json* protection = extra.find(kProtectionMember);
  if (protection == nullptr) return {};
  std::vector<std::string> unwritable;
  const std::string attributes = protectionAttributes(*protection, scope, unwritable);
  // Warnings come before the test for empty attributes, so they are given even when nothing is
  // left to write and the element is dropped.
  for (const std::string& name : unwritable) {
    appendWarningOnce(warnings, "La protección " + std::string(subject) + " no se exporta entera: " + name + " no es válido");
  }
  if (attributes.empty()) return {};
  return (scope == ProtectionScope::Sheet ? "<sheetProtection" : "<workbookProtection") + attributes + "/>";
}

std::string calculationAttributes(const Json& calculation, std::vector<std::string>* unwritable) {
  if (calculation.kind() != Json::Kind::Object) return {};
  // An iterating workbook is written with a count and a delta the file form can hold.
  Json written = calculation;
  if (calculation["iterate"].truthy()) {
    // Asks the same writtenValue that does the writing, so a missing or unwritable value is caught
    // in one test. With iteration on, a count of -5 becomes 100 and is not reported; with
    // iteration off, it stays and its name goes to the unwritable list.
    if (!writtenValue({"iterateCount", Kind::Count}, calculation["iterateCount"])) {
      written.set("iterateCount", kDefaultIterateCount);
    }
    if (!writtenValue({"iterateDelta", Kind::Number}, calculation["iterateDelta"])) {
      written.set("iterateDelta", kDefaultIterateDelta);
    }
  }
  // Takes the names when the caller passed no list, since keptAttributesText needs one to write
  // to.
  std::vector<std::string> dropped;
  return keptAttributesText(written, kCalculationAttributes, unwritable != nullptr ? *unwritable : dropped);
}

}  // namespace brivane::io
