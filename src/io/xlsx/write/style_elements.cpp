// The element texts of the style registry, written from typed looks.
#include "io/xlsx/write/style_elements.h"

#include "io/xlsx/write/text.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

// Only fixed element names come in as `name`, and it is written without escaping. A side without a
// style stops at the empty element and its colour is dropped, so two looks that differ only in the
// colour of an undrawn side give the same text, and XlsxStyles::border finds one entry for both.
void appendSide(std::string& out, std::string_view name, const model::BorderLine& line) {
  out += '<';
  out += name;
  if (line.style == model::BorderStyle::None) {
    out += "/>";
    return;
  }
  out += " style=\"";
  out += model::borderStyleName(line.style);
  out += "\">";
  out += line.colour ? "<color rgb=\"" + argbText(*line.colour) + "\"/>" : std::string("<color auto=\"1\"/>");
  out += "</";
  out += name;
  out += '>';
}

// The file's vertical names: the model's "middle" is the file's center.
std::string_view verticalName(model::VerticalAlign vertical) {
  // Bottom falls out of the switch to the empty view, which alignmentXml takes as "write no
  // attribute", because bottom is what the file format assumes when nothing is said.
  switch (vertical) {
    case model::VerticalAlign::Top: return "top";
    case model::VerticalAlign::Middle: return "center";
    case model::VerticalAlign::Justify: return "justify";
    case model::VerticalAlign::Distributed: return "distributed";
    case model::VerticalAlign::Bottom: break;
  }
  return {};
}

// The four edge insets go out only for a path gradient and the angle only for a linear one. Zeros
// are left out because they are the format's defaults, so a linear gradient at 0 degrees has no
// attribute at all.
std::string gradientXml(const model::FillGradient& gradient) {
  std::string out = "<fill><gradientFill";
  if (gradient.path) {
    out += " type=\"path\"";
    // The list's element type is deduced from the pairs, so the four members must share one type
    // or the loop no longer compiles.
    for (const auto& [name, value] : {std::pair{"left", gradient.left}, std::pair{"right", gradient.right},
                                      std::pair{"top", gradient.top}, std::pair{"bottom", gradient.bottom}}) {
      if (value != 0) out += std::string(" ") + name + "=\"" + xmlNumber(value) + '"';
    }
  } else if (gradient.degree != 0) {
    out += " degree=\"" + xmlNumber(gradient.degree) + '"';
  }
  out += '>';
  for (const model::GradientStop& stop : gradient.stops) {
    out += "<stop position=\"" + xmlNumber(stop.position) + "\"><color rgb=\"" + argbText(stop.colour) + "\"/></stop>";
  }
  return out + "</gradientFill></fill>";
}

}  // namespace

std::string argbText(model::Argb colour) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(8, '0');
  // Fills from the last digit backwards, taking the low four bits each time: 0xFF1F4E79 puts 9 at
  // index 7, then 7 at index 6, and ends with F at index 0.
  for (int i = 7; i >= 0; --i, colour >>= 4) out[static_cast<std::size_t>(i)] = kHex[colour & 0xF];
  return out;
}

std::string xlsxColor(std::string_view text) { return argbText(model::parseColour(text).value_or(0xFF000000u)); }

// False, null, arrays and objects all end as empty text, so a caller cannot tell them from an
// empty string.
std::string jsonText(const core::Json& value) {
  switch (value.kind()) {
    case core::Json::Kind::Bool: return value.asBool(false) ? "1" : "";
    case core::Json::Kind::Number: return xmlNumber(value.asNumber(0));
    case core::Json::Kind::String: return value.stringValue();
    default: return {};
  }
}

// The result is also the registry's key for the font, so it must depend on nothing but the look.
// Defaults are filled in here: a font without a colour and one in opaque black give the same text
// and share an entry.
std::string fontXml(const model::FontLook& font) {
  std::string out = "<font>";
  if (font.bold) out += "<b/>";
  if (font.italic) out += "<i/>";
  if (font.strike) out += "<strike/>";
  // The underline style counts only when the underline flag is set. A single underline needs no
  // value, as it is the format's default.
  if (font.underline) {
    out += font.underlineStyle == model::UnderlineStyle::Single
               ? std::string("<u/>")
               : "<u val=\"" + std::string(model::underlineStyleName(font.underlineStyle)) + "\"/>";
  }
  if (font.script != model::FontScript::Baseline) {
    out += "<vertAlign val=\"" + std::string(model::fontScriptName(font.script)) + "\"/>";
  }
  out += "<sz val=\"" + xmlNumber(font.size) + "\"/>";
  out += "<color rgb=\"" + argbText(font.colour.value_or(0xFF000000u)) + "\"/>";
  out += "<name val=\"" + xmlAttribute(font.family.empty() ? std::string("Aptos") : font.family) + "\"/>";
  out += "<family val=\"2\"/></font>";
  return out;
}

// The order of the tests decides: without a fill colour a gradient or pattern is ignored, and a
// gradient wins over a pattern.
std::string fillXml(const model::CellLook& look) {
  if (!look.fill) return R"(<fill><patternFill patternType="none"/></fill>)";
  if (look.gradient) return gradientXml(*look.gradient);
  if (!look.pattern) {
    return R"(<fill><patternFill patternType="solid"><fgColor rgb=")" + argbText(*look.fill) +
           R"("/><bgColor indexed="64"/></patternFill></fill>)";
  }
  // From here the look's fill colour only had to be present; what is written are the pattern's own
  // colours.
  const model::FillPattern& pattern = *look.pattern;
  std::string out = "<fill><patternFill patternType=\"" + xmlAttribute(pattern.name) + "\">";
  if (pattern.foreground) out += "<fgColor rgb=\"" + argbText(*pattern.foreground) + "\"/>";
  out += pattern.background ? "<bgColor rgb=\"" + argbText(*pattern.background) + "\"/>" : R"(<bgColor indexed="64"/>)";
  out += "</patternFill></fill>";
  return out;
}

std::string borderXml(const model::CellLook& look) {
  std::string out = "<border";
  // The directions mean nothing without a drawn diagonal. Leaving them out then keeps such looks
  // on the same border entry.
  if (look.diagonal.style != model::BorderStyle::None) {
    if (look.diagonalUp) out += " diagonalUp=\"1\"";
    if (look.diagonalDown) out += " diagonalDown=\"1\"";
  }
  out += '>';
  appendSide(out, "left", look.left);
  appendSide(out, "right", look.right);
  appendSide(out, "top", look.top);
  appendSide(out, "bottom", look.bottom);
  appendSide(out, "diagonal", look.diagonal);
  out += "</border>";
  return out;
}

// Attributes are gathered first, so that a look with only defaults can return "". cellXf relies on
// that to decide whether the cell format has alignment at all.
std::string alignmentXml(const model::CellLook& look) {
  std::string attributes;
  if (look.horizontal != model::HorizontalAlign::General) {
    attributes += " horizontal=\"";
    attributes += model::horizontalAlignName(look.horizontal);
    attributes += '"';
  }
  if (const std::string_view v = verticalName(look.vertical); !v.empty()) {
    attributes += " vertical=\"";
    attributes += v;
    attributes += '"';
  }
  if (look.wrap) attributes += " wrapText=\"1\"";
  if (look.shrink) attributes += " shrinkToFit=\"1\"";
  if (look.indent > 0) attributes += " indent=\"" + std::to_string(look.indent) + '"';
  // The file turns text downwards by 91..180 degrees where the look says -1..-90.
  if (look.rotation != 0) {
    // A look's -45 becomes 90 + 45 = 135 and -90 becomes 180, while 45 stays 45.
    attributes += " textRotation=\"" + std::to_string(look.rotation < 0 ? 90 - look.rotation : look.rotation) + '"';
  }
  return attributes.empty() ? std::string() : "<alignment" + attributes + "/>";
}

std::string protectionXml(const model::CellLook& look) {
  // Past this test at least one of the two attributes applies, so the element is never written
  // bare.
  if (look.locked && !look.hidden) return {};
  std::string out = "<protection";
  if (!look.locked) out += " locked=\"0\"";
  if (look.hidden) out += " hidden=\"1\"";
  return out + "/>";
}

// Items are finished XML and go out unescaped in list order. That order must stay, since other
// elements refer to an item by its position.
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
