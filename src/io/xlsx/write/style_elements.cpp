// The element texts of the style registry and the value rules it reads model styles with.
#include "io/xlsx/write/style_elements.h"

#include <charconv>
#include <cmath>

#include "core/ascii.h"
#include "io/xlsx/write/styles.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/style_table.h"

namespace brivane::io {
namespace {

bool isHexText(std::string_view text) {
  for (char c : text) {
    if (core::asciiHexValue(c) < 0) return false;
  }
  return true;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = core::asciiUpper(c);
  return out;
}

bool isSet(const core::Json& object, std::string_view key) {
  const core::Json* member = object.find(key);
  return member != nullptr && jsonTruthy(*member);
}

}  // namespace

std::string xlsxColor(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (!isHexText(text)) return "FF000000";
  if (text.size() == 3) return "FF" + upper(std::string{text[0], text[0], text[1], text[1], text[2], text[2]});
  if (text.size() == 8) return upper(text);
  if (text.size() == 6) return "FF" + upper(text);
  return "FF000000";
}

double jsonNumber(const core::Json& value, double fallback) {
  switch (value.kind()) {
    case core::Json::Kind::Bool: return value.asBool(false) ? 1 : 0;
    case core::Json::Kind::Number: return value.asNumber(0);
    case core::Json::Kind::String: {
      std::string_view text = value.stringValue();
      while (!text.empty() && core::isAsciiSpace(text.front())) text.remove_prefix(1);
      bool negative = false;
      if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
      }
      if (text.empty() || !(core::isAsciiDigit(text.front()) || text.front() == '.')) return 0;
      double x = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), x, std::chars_format::general);
      if (result.ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
      if (result.ec != std::errc()) return 0;
      return negative ? -x : x;
    }
    default: return fallback;
  }
}

std::int64_t jsonInteger(const core::Json& value) {
  const double x = jsonNumber(value, 0);
  if (!std::isfinite(x) || std::fabs(x) > 9e18) return 0;
  return static_cast<std::int64_t>(std::trunc(x));
}

std::string jsonText(const core::Json& value) {
  switch (value.kind()) {
    case core::Json::Kind::Bool: return value.asBool(false) ? "1" : "";
    case core::Json::Kind::Number: return xmlNumber(value.asNumber(0));
    case core::Json::Kind::String: return value.stringValue();
    default: return {};
  }
}

core::Json effectiveCellStyle(const core::Json& style) {
  core::Json result = model::defaultCellStyle();
  if (style.kind() != core::Json::Kind::Object) return result;
  if (const core::Json* code = style.find("numFmt");
      code != nullptr && code->kind() == core::Json::Kind::String && !code->stringValue().empty()) {
    result.set("numFmt", *code);
  }
  for (std::string_view group : {"font", "fill", "align"}) {
    const core::Json* given = style.find(group);
    if (given == nullptr || given->kind() != core::Json::Kind::Object) continue;
    core::Json* target = result.find(group);
    for (const auto& [key, value] : given->members()) target->set(key, value);
  }
  if (const core::Json* border = style.find("border"); border != nullptr && border->kind() == core::Json::Kind::Object) {
    core::Json sides = core::Json::object();
    for (std::string_view side : {"top", "bottom", "left", "right", "diagonal"}) sides.set(side, memberOrNull(*border, side));
    result.set("border", std::move(sides));
  }
  return result;
}

std::string fontXml(const core::Json& font) {
  std::string out = "<font>";
  if (isSet(font, "bold")) out += "<b/>";
  if (isSet(font, "italic")) out += "<i/>";
  if (isSet(font, "strike")) out += "<strike/>";
  if (isSet(font, "underline")) out += "<u/>";
  out += "<sz val=\"" + xmlNumber(jsonNumber(memberOrNull(font, "size"), 11)) + "\"/>";
  const core::Json& color = memberOrNull(font, "color");
  out += "<color rgb=\"" + (color.kind() == core::Json::Kind::Null ? std::string("FF000000") : xlsxColor(jsonText(color))) + "\"/>";
  const core::Json& name = memberOrNull(font, "name");
  out += "<name val=\"" + (name.kind() == core::Json::Kind::Null ? std::string("Aptos") : xmlEscape(jsonText(name), false)) + "\"/>";
  out += "<family val=\"2\"/></font>";
  return out;
}

std::string borderXml(const core::Json& border) {
  std::string out = "<border>";
  for (std::string_view side : {"left", "right", "top", "bottom", "diagonal"}) {
    const core::Json& value = memberOrNull(border, side);
    if (value.kind() != core::Json::Kind::Object || !isSet(value, "style")) {
      out += '<';
      out += side;
      out += "/>";
      continue;
    }
    out += '<';
    out += side;
    out += " style=\"" + xmlEscape(jsonText(memberOrNull(value, "style")), false) + "\">";
    const core::Json& color = memberOrNull(value, "color");
    out += color.kind() == core::Json::Kind::Null ? std::string("<color auto=\"1\"/>")
                                                  : "<color rgb=\"" + xlsxColor(jsonText(color)) + "\"/>";
    out += "</";
    out += side;
    out += '>';
  }
  out += "</border>";
  return out;
}

std::string alignmentXml(const core::Json& align) {
  std::string attributes;
  const core::Json& h = memberOrNull(align, "h");
  const std::string horizontal = h.kind() == core::Json::Kind::Null ? "general" : jsonText(h);
  if (!horizontal.empty() && horizontal != "general") attributes += " horizontal=\"" + xmlEscape(horizontal, false) + '"';
  const core::Json& v = memberOrNull(align, "v");
  const std::string vertical = v.kind() == core::Json::Kind::Null ? "bottom" : jsonText(v);
  if (!vertical.empty() && vertical != "bottom") attributes += " vertical=\"" + xmlEscape(vertical, false) + '"';
  if (isSet(align, "wrap")) attributes += " wrapText=\"1\"";
  if (isSet(align, "shrink")) attributes += " shrinkToFit=\"1\"";
  if (isSet(align, "indent")) attributes += " indent=\"" + std::to_string(jsonInteger(memberOrNull(align, "indent"))) + '"';
  if (isSet(align, "rotate")) {
    const std::int64_t r = jsonInteger(memberOrNull(align, "rotate"));
    if (r >= -90 && r <= -1) {
      attributes += " textRotation=\"" + std::to_string(90 - r) + '"';
    } else if ((r >= 1 && r <= 180) || r == 255) {
      attributes += " textRotation=\"" + std::to_string(r) + '"';
    }
  }
  return attributes.empty() ? std::string() : "<alignment" + attributes + "/>";
}

void writeXmlCollection(std::string& out, std::string_view name, const std::vector<std::string>& items) {
  out += '<';
  out += name;
  out += " count=\"" + std::to_string(items.size()) + "\">";
  for (const std::string& item : items) out += item;
  out += "</";
  out += name;
  out += '>';
}

}  // namespace brivane::io
