// Reading of the styles part: number formats, fonts, fills, borders and alignment into model cell
// styles, and the differential formats of conditional formatting.
#include "io/xlsx/read/styles.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "io/common/style_json.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/package/part_scanner.h"
#include "model/json_merge.h"
#include "model/style_table.h"

namespace brivane::io {

namespace {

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

// The lists of the root that are read, each from the first element of that name.
enum class StyleList { NumFmts, Fonts, Fills, Borders, CellXfs, Dxfs, Count };

struct ListName {
  std::string_view list;
  std::string_view item;
};
constexpr ListName kLists[] = {{"numFmts", "numFmt"}, {"fonts", "font"},    {"fills", "fill"},
                               {"borders", "border"}, {"cellXfs", "xf"}, {"dxfs", "dxf"}};

}  // namespace

XlsxStyleSheet::XlsxStyleSheet() : formats_(1) {}

std::uint32_t XlsxStyleSheet::piece(core::Json value) {
  std::string key = core::canonicalJson(value);
  const auto [found, added] = pieceIndex_.try_emplace(std::move(key), static_cast<std::uint32_t>(pieces_.size()));
  if (added) pieces_.push_back(std::move(value));
  return found->second;
}

core::Json XlsxStyleSheet::cellStyle(std::size_t format) const {
  core::Json style = model::defaultCellStyle();
  if (format >= formats_.size()) return style;
  const Format& f = formats_[format];
  if (f.numFmt != kDefault) style.set("numFmt", pieces_[f.numFmt]);
  if (f.font != kDefault) style.set("font", core::mergeJson(style["font"], pieces_[f.font]));
  if (f.fill != kDefault) style.set("fill", pieces_[f.fill]);
  if (f.border != kDefault) style.set("border", pieces_[f.border]);
  if (f.align != kDefault) style.set("align", pieces_[f.align]);
  return style;
}

bool XlsxStyleSheet::isDate(std::size_t format) const { return format < formats_.size() && formats_[format].date; }

// Reads a styles part element by element into a style sheet: the list items one at a time as small
// trees, equal pieces stored once. The lists may come in any order, so a cell format keeps the ids it
// names until the end, when each number format id is resolved once.
class XlsxStylesReader {
 public:
  explicit XlsxStylesReader(const ThemeColors& theme) : theme_(theme) { sheet_.formats_.clear(); }

  void add(StyleList list, const XmlNode& item) {
    switch (list) {
      case StyleList::NumFmts:
        customFormats_.insert_or_assign(parseXmlInt(item.attribute("numFmtId")), item.attribute("formatCode"));
        break;
      case StyleList::Fonts:
        fonts_.push_back(sheet_.piece(readXlsxFont(item, false, theme_)));
        break;
      case StyleList::Fills:
        fills_.push_back(sheet_.piece(readXlsxFill(item, false, theme_)));
        break;
      case StyleList::Borders:
        borders_.push_back(sheet_.piece(readXlsxBorder(item, theme_)));
        break;
      case StyleList::CellXfs:
        addCellFormat(item);
        break;
      case StyleList::Dxfs:
        addDifferentialStyle(item);
        break;
      case StyleList::Count:
        break;
    }
  }

  XlsxStyleSheet finish() {
    sheet_.formats_.reserve(std::max<std::size_t>(written_.size(), 1));
    for (const WrittenFormat& written : written_) {
      const NumberFormat& number = numberFormat(written.numFmt);
      sheet_.formats_.push_back({number.code, pick(fonts_, written.font), pick(fills_, written.fill),
                                 pick(borders_, written.border), written.align, number.date});
    }
    if (sheet_.formats_.empty()) sheet_.formats_.emplace_back();
    return std::move(sheet_);
  }

 private:
  // A cell format's ids as written (an absent id reads as 0), and its alignment piece.
  struct WrittenFormat {
    std::int32_t numFmt;
    std::int32_t font;
    std::int32_t fill;
    std::int32_t border;
    std::uint32_t align;
  };
  struct NumberFormat {
    std::uint32_t code;
    bool date;
  };

  // The piece at a list position, or the default outside the list.
  static std::uint32_t pick(const std::vector<std::uint32_t>& list, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < list.size() ? list[static_cast<std::size_t>(id)]
                                                                  : XlsxStyleSheet::kDefault;
  }

  // The number format of an id: the last custom entry with that id, else the built-in meaning.
  const NumberFormat& numberFormat(std::int32_t id) {
    const auto known = numberFormats_.find(id);
    if (known != numberFormats_.end()) return known->second;
    std::vector<NumFmtEntry> custom;
    if (const auto entry = customFormats_.find(id); entry != customFormats_.end()) custom.push_back({id, entry->second});
    NumFmtCodes codes = numFmtForId(id, custom);
    const bool date = isDateFormatCode(codes.xlsxCode);
    return numberFormats_.emplace(id, NumberFormat{sheet_.piece(core::Json(std::move(codes.modelCode))), date})
        .first->second;
  }

  void addCellFormat(const XmlNode& xf) {
    const XmlNode* alignment = xf.firstChild("alignment");
    written_.push_back({parseXmlInt(xf.attribute("numFmtId")), parseXmlInt(xf.attribute("fontId")),
                        parseXmlInt(xf.attribute("fillId")), parseXmlInt(xf.attribute("borderId")),
                        alignment != nullptr ? sheet_.piece(readAlignment(*alignment)) : XlsxStyleSheet::kDefault});
  }

  void addDifferentialStyle(const XmlNode& dxf) {
    core::Json style = core::Json::object();
    if (const XmlNode* font = dxf.firstChild("font")) style.set("font", readXlsxFont(*font, true, theme_));
    if (const XmlNode* fill = dxf.firstChild("fill")) {
      core::Json read = readXlsxFill(*fill, true, theme_);
      if (read["type"].stringValue() != "none") style.set("fill", std::move(read));
    }
    if (const XmlNode* border = dxf.firstChild("border")) style.set("border", readXlsxBorder(*border, theme_));
    sheet_.differentialStyles.push_back(std::move(style));
  }

  const ThemeColors& theme_;
  XlsxStyleSheet sheet_;
  std::vector<WrittenFormat> written_;
  // A later entry with an id replaces an earlier one.
  std::unordered_map<std::int32_t, std::string> customFormats_;
  std::unordered_map<std::int32_t, NumberFormat> numberFormats_;
  std::vector<std::uint32_t> fonts_;
  std::vector<std::uint32_t> fills_;
  std::vector<std::uint32_t> borders_;
};

core::Json emptyBorderJson() {
  return core::Json{{"top", nullptr}, {"bottom", nullptr}, {"left", nullptr}, {"right", nullptr}, {"diagonal", nullptr}};
}

XlsxStyleSheet defaultXlsxStyleSheet() { return XlsxStyleSheet(); }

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

namespace {

// The items of the list element at the scanner, each read as a small tree and handed to the reader;
// anything else in the list is passed over. False when the part failed.
bool readListItems(PartScanner& part, StyleList list, std::string_view itemName, std::uint64_t maxElements,
                   XlsxStylesReader& reader) {
  XmlPullScanner& scanner = part.scanner();
  if (scanner.selfClosing) return true;
  XmlNode item;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
      case XmlPullEvent::EndOfDocument:
        return false;
      case XmlPullEvent::EndElement:
        if (scanner.depth == 1) return true;
        break;
      case XmlPullEvent::StartElement: {
        if (scanner.localName != itemName) {
          if (!part.skipElement()) return false;
          break;
        }
        std::uint64_t budget = maxElements;
        if (!part.readElement(item, budget)) return false;
        reader.add(list, item);
        break;
      }
      case XmlPullEvent::Text:
        break;
    }
  }
}

}  // namespace

std::optional<XlsxStyleSheet> readXlsxStylesPart(std::string_view text, const ThemeColors* theme) {
  XlsxStylesReader reader(theme != nullptr ? *theme : defaultThemeColors());
  PartScanner part(text);
  XmlPullScanner& scanner = part.scanner();
  std::array<bool, static_cast<std::size_t>(StyleList::Count)> seen{};
  bool otherRoot = false;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
        return std::nullopt;
      case XmlPullEvent::EndOfDocument:
        return otherRoot ? defaultXlsxStyleSheet() : reader.finish();
      case XmlPullEvent::StartElement: {
        if (scanner.depth == 0) {
          if (scanner.localName == "styleSheet") break;
          // Another document: the defaults, once it is known to be well formed.
          if (!part.skipElement()) return std::nullopt;
          otherRoot = true;
          break;
        }
        const auto found = std::find_if(std::begin(kLists), std::end(kLists),
                                        [&](const ListName& name) { return name.list == scanner.localName; });
        const auto list = static_cast<StyleList>(found - std::begin(kLists));
        if (scanner.depth != 1 || found == std::end(kLists) || seen[static_cast<std::size_t>(list)]) {
          if (!part.skipElement()) return std::nullopt;
          break;
        }
        seen[static_cast<std::size_t>(list)] = true;
        if (!readListItems(part, list, found->item, text.size(), reader)) return std::nullopt;
        break;
      }
      default:
        break;
    }
  }
}

XlsxStyleSheet readXlsxStyles(std::string_view text, const ThemeColors* theme) {
  return readXlsxStylesPart(text, theme).value_or(defaultXlsxStyleSheet());
}

}  // namespace brivane::io
