// Reading of the styles part: number formats, fonts, fills, borders and alignment into model cell
// styles, and the differential formats of conditional formatting.
#include "io/xlsx/read/styles.h"

#include "io/common/style_json.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/text_helpers.h"
#include "io/xml/parse.h"
#include "model/json_merge.h"
#include "model/style_table.h"

namespace brivane::io {

namespace {

// The elements of one list child of the root (`fonts` > `font`, ...), in document order.
std::vector<const XmlNode*> listItems(const XmlNode& root, std::string_view list, std::string_view item) {
  const XmlNode* parent = root.firstChild(list);
  return parent == nullptr ? std::vector<const XmlNode*>{} : parent->children(item);
}

// The entry an id attribute picks, or null when the id is outside the list (absent reads as 0).
const core::Json* pick(const std::vector<core::Json>& list, const XmlNode& xf, std::string_view attribute) {
  const std::int32_t id = parseXmlInt(xf.attribute(attribute));
  return id >= 0 && static_cast<std::size_t>(id) < list.size() ? &list[static_cast<std::size_t>(id)] : nullptr;
}

core::Json readAlignment(const XmlNode& alignment) {
  const std::string horizontal = alignment.attribute("horizontal");
  const std::string vertical = alignment.attribute("vertical");
  return core::Json{
      {"h", horizontal.empty() ? core::Json("general") : core::Json(horizontal)},
      {"v", vertical.empty() ? core::Json("bottom") : core::Json(vertical)},
      {"wrap", alignment.boolAttribute("wrapText")},
      {"shrink", alignment.boolAttribute("shrinkToFit")},
      {"indent", parseXmlInt(alignment.attribute("indent"))},
      {"rotate", parseXmlInt(alignment.attribute("textRotation"))},
  };
}

std::vector<core::Json> readList(const XmlNode& root, std::string_view list, std::string_view item,
                                 core::Json (*read)(const XmlNode&, const ThemeColors&), const ThemeColors& theme) {
  std::vector<core::Json> entries;
  for (const XmlNode* element : listItems(root, list, item)) entries.push_back(read(*element, theme));
  return entries;
}

}  // namespace

core::Json emptyBorderJson() {
  return core::Json{{"top", nullptr}, {"bottom", nullptr}, {"left", nullptr}, {"right", nullptr}, {"diagonal", nullptr}};
}

XlsxStyleSheet defaultXlsxStyleSheet() { return XlsxStyleSheet{{model::defaultCellStyle()}, {false}, {}}; }

bool xmlFlagElement(const XmlNode& element) {
  const std::string* value = element.findAttribute("val");
  if (value == nullptr) return true;
  const std::string flag = toUpperAscii(trimXmlSpace(*value));
  return flag != "0" && flag != "FALSE" && flag != "OFF";
}

core::Json readXlsxFont(const XmlNode& font, bool differential, const ThemeColors& theme) {
  core::Json out = differential ? core::Json::object() : model::defaultCellStyle()["font"];
  if (const XmlNode* bold = font.firstChild("b")) out.set("bold", xmlFlagElement(*bold));
  if (const XmlNode* italic = font.firstChild("i")) out.set("italic", xmlFlagElement(*italic));
  if (const XmlNode* underline = font.firstChild("u")) {
    const std::string* value = underline->findAttribute("val");
    out.set("underline", value == nullptr || *value != "none");
  }
  if (const XmlNode* strike = font.firstChild("strike")) out.set("strike", xmlFlagElement(*strike));
  if (const XmlNode* size = font.firstChild("sz")) {
    if (const std::optional<double> points = parseXmlDouble(size->attribute("val")); points && *points > 0) {
      out.set("size", *points);
    }
  }
  if (const XmlNode* name = font.firstChild("name")) out.set("name", name->attribute("val"));
  if (const XmlNode* color = font.firstChild("color")) {
    if (std::optional<std::string> resolved = readXlsxColor(*color, theme)) out.set("color", std::move(*resolved));
  }
  return out;
}

core::Json readXlsxFill(const XmlNode& fill, bool differential, const ThemeColors& theme) {
  const XmlNode* pattern = fill.firstChild("patternFill");
  if (pattern == nullptr) return noneStyleJson();
  const std::string type = pattern->attribute("patternType");
  const XmlNode* foreground = pattern->firstChild("fgColor");
  const XmlNode* background = pattern->firstChild("bgColor");
  // A cell fill paints its foreground (solid fills written with only a background take that); a
  // differential fill paints its background.
  const XmlNode* first = differential ? background : foreground;
  const XmlNode* second = differential ? foreground : (type == "solid" ? background : nullptr);
  std::optional<std::string> color;
  if (first != nullptr) color = readXlsxColor(*first, theme);
  if (!color && second != nullptr) color = readXlsxColor(*second, theme);
  if ((!differential && (type.empty() || type == "none")) || !color) return noneStyleJson();
  return core::Json{{"type", "solid"}, {"color", std::move(*color)}};
}

core::Json readXlsxBorder(const XmlNode& border, const ThemeColors& theme) {
  core::Json out = emptyBorderJson();
  for (const std::string_view side : {"left", "right", "top", "bottom", "diagonal"}) {
    const XmlNode* element = border.firstChild(side);
    if (element == nullptr) continue;
    const std::string style = element->attribute("style");
    if (style.empty() || style == "none") continue;
    std::optional<std::string> color;
    if (const XmlNode* colorElement = element->firstChild("color")) color = readXlsxColor(*colorElement, theme);
    out.set(side, core::Json{{"style", style}, {"color", color ? std::move(*color) : std::string("#000000")}});
  }
  return out;
}

XlsxStyleSheet readXlsxStyles(std::string_view text, const ThemeColors* theme) {
  const XmlParseResult parsed = parseXml(text, XmlParseLimits{512, true});
  if (parsed.root == nullptr) return defaultXlsxStyleSheet();
  return readXlsxStyles(*parsed.root, theme);
}

XlsxStyleSheet readXlsxStyles(const XmlNode& root, const ThemeColors* theme) {
  const ThemeColors& colors = theme != nullptr ? *theme : defaultThemeColors();
  if (!root.isElement() || root.localName != "styleSheet") return defaultXlsxStyleSheet();

  std::vector<NumFmtEntry> numberFormats;
  for (const XmlNode* format : listItems(root, "numFmts", "numFmt")) {
    numberFormats.push_back({parseXmlInt(format->attribute("numFmtId")), format->attribute("formatCode")});
  }
  const std::vector<core::Json> fonts = readList(
      root, "fonts", "font", [](const XmlNode& e, const ThemeColors& t) { return readXlsxFont(e, false, t); }, colors);
  const std::vector<core::Json> fills = readList(
      root, "fills", "fill", [](const XmlNode& e, const ThemeColors& t) { return readXlsxFill(e, false, t); }, colors);
  const std::vector<core::Json> borders = readList(root, "borders", "border", readXlsxBorder, colors);

  XlsxStyleSheet sheet;
  for (const XmlNode* xf : listItems(root, "cellXfs", "xf")) {
    core::Json style = model::defaultCellStyle();
    const NumFmtCodes codes = numFmtForId(parseXmlInt(xf->attribute("numFmtId")), numberFormats);
    style.set("numFmt", codes.modelCode);
    if (const core::Json* font = pick(fonts, *xf, "fontId")) style.set("font", core::mergeJson(style["font"], *font));
    if (const core::Json* fill = pick(fills, *xf, "fillId")) style.set("fill", *fill);
    if (const core::Json* border = pick(borders, *xf, "borderId")) style.set("border", *border);
    if (const XmlNode* alignment = xf->firstChild("alignment")) style.set("align", readAlignment(*alignment));
    sheet.cellStyles.push_back(std::move(style));
    sheet.dateStyles.push_back(isDateFormatCode(codes.xlsxCode));
  }
  if (sheet.cellStyles.empty()) {
    sheet.cellStyles.push_back(model::defaultCellStyle());
    sheet.dateStyles.push_back(false);
  }

  for (const XmlNode* dxf : listItems(root, "dxfs", "dxf")) {
    core::Json style = core::Json::object();
    if (const XmlNode* font = dxf->firstChild("font")) style.set("font", readXlsxFont(*font, true, colors));
    if (const XmlNode* fill = dxf->firstChild("fill")) {
      core::Json read = readXlsxFill(*fill, true, colors);
      if (read["type"].stringValue() != "none") style.set("fill", std::move(read));
    }
    if (const XmlNode* border = dxf->firstChild("border")) style.set("border", readXlsxBorder(*border, colors));
    sheet.differentialStyles.push_back(std::move(style));
  }
  return sheet;
}

}  // namespace brivane::io
