// Reading of the styles part: number formats, fonts, fills, borders and alignment into model cell
// styles, and the differential formats of conditional formatting.
#include "io/xlsx/read/styles.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <utility>

#include "io/common/style_json.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/package/part_scanner.h"
#include "model/cell_look.h"
#include "model/json_merge.h"
#include "model/style_table.h"

namespace brivane::io {

namespace {

// The element's markup, in a form that tells elements apart exactly: the names, attributes and texts
// of its tree, each text preceded by its length. Equal markup reads as equal pieces.
void appendMarkupKey(std::string& key, const XmlNode& node) {
  const auto put = [&key](std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(text);
  };
  if (!node.isElement()) {
    key.push_back('t');
    put(node.value);
    return;
  }
  key.push_back('e');
  put(node.qualifiedName);
  for (const XmlAttribute& attribute : node.attributes) {
    key.push_back('a');
    put(attribute.qualifiedName);
    put(attribute.value);
  }
  for (const XmlNode& child : node.childNodes) appendMarkupKey(key, child);
  key.push_back(')');
}

// The lists of the root that are read, each from the first element of that name.
enum class StyleList { NumFmts, Fonts, Fills, Borders, CellXfs, Dxfs, Count };

struct ListName {
  std::string_view list;
  std::string_view item;
};
constexpr ListName kLists[] = {{"numFmts", "numFmt"}, {"fonts", "font"},    {"fills", "fill"},
                               {"borders", "border"}, {"cellXfs", "xf"}, {"dxfs", "dxf"}};

// "#RRGGBB", as the model holds colours.
std::string rgbText(model::Argb colour) {
  return formatHexRgb(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                      static_cast<int>(colour & 0xFF));
}

}  // namespace

XlsxStyleSheet::XlsxStyleSheet() : formats_(1) {}

std::uint32_t XlsxStyleSheet::piece(core::Json value) {
  std::string key = core::canonicalJson(value);
  const auto [found, added] = pieceIndex_.try_emplace(std::move(key), static_cast<std::uint32_t>(pieces_.size()));
  if (added) pieces_.push_back(std::move(value));
  return found->second;
}

std::uint32_t XlsxStyleSheet::addPiece(core::Json value) {
  pieces_.push_back(std::move(value));
  return static_cast<std::uint32_t>(pieces_.size() - 1);
}

core::Json XlsxStyleSheet::cellStyle(std::size_t format) const {
  core::Json style = model::defaultCellStyle();
  if (format >= formats_.size()) return style;
  const Format& f = formats_[format];
  if (f.numFmt != kDefault) style.set("numFmt", pieces_[f.numFmt]);
  if (f.builtinNumFmt >= 0) style.set("numFmtId", f.builtinNumFmt);
  if (f.font != kDefault) style.set("font", core::mergeJson(style["font"], pieces_[f.font]));
  if (f.fill != kDefault) style.set("fill", pieces_[f.fill]);
  if (f.border != kDefault) style.set("border", pieces_[f.border]);
  if (f.align != kDefault) {
    const Alignment& a = alignments_[f.align];
    style.set("align", core::Json{{"h", pieces_[a.horizontal]},
                                  {"v", pieces_[a.vertical]},
                                  {"wrap", a.wrap},
                                  {"shrink", a.shrink},
                                  {"indent", a.indent},
                                  {"rotate", a.rotate}});
  }
  if (f.unlocked || f.hidden) style.set("protection", core::Json{{"locked", !f.unlocked}, {"hidden", f.hidden}});
  return style;
}

bool XlsxStyleSheet::isDefaultStyle(std::size_t format) const {
  if (format >= formats_.size()) return true;
  if (defaultStyle_.size() != formats_.size()) defaultStyle_.assign(formats_.size(), -1);
  std::int8_t& known = defaultStyle_[format];
  if (known < 0) {
    static const std::string defaultKey = core::canonicalJson(model::defaultCellStyle());
    known = core::canonicalJson(core::mergeJson(model::defaultCellStyle(), cellStyle(format))) == defaultKey ? 1 : 0;
  }
  return known == 1;
}

bool XlsxStyleSheet::isDate(std::size_t format) const { return format < formats_.size() && formats_[format].date; }

bool XlsxStyleSheet::isCalendarDate(std::size_t format) const {
  return format < formats_.size() && formats_[format].calendar;
}

// Reads a styles part element by element into a style sheet: the list items one at a time as small
// trees. A font, fill or border is read once for each distinct markup, found again by its markup after,
// so that a part of millions of equal items costs a look-up for each. The lists may come in any order,
// so a cell format keeps the ids it names until the end, when each number format id is resolved once.
class XlsxStylesReader {
 public:
  explicit XlsxStylesReader(const ThemeColors& theme) : theme_(theme) { sheet_.formats_.clear(); }

  void add(StyleList list, const XmlNode& item) {
    switch (list) {
      case StyleList::NumFmts:
        customFormats_.insert_or_assign(parseXmlInt(item.attribute("numFmtId")), item.attribute("formatCode"));
        break;
      case StyleList::Fonts:
        fonts_.push_back(itemPiece(list, item, [&] { return readXlsxFont(item, false, theme_); }));
        break;
      case StyleList::Fills:
        fills_.push_back(itemPiece(list, item, [&] { return readXlsxFill(item, false, theme_); }));
        break;
      case StyleList::Borders:
        borders_.push_back(itemPiece(list, item, [&] { return readXlsxBorder(item, theme_); }));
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

  // The formats' ids resolved in place.
  XlsxStyleSheet finish() {
    for (XlsxStyleSheet::Format& format : sheet_.formats_) {
      const NumberFormat& number = numberFormat(static_cast<std::int32_t>(format.numFmt));
      format.numFmt = number.code;
      format.builtinNumFmt = number.builtinId;
      format.date = number.date;
      format.calendar = number.calendar;
      format.font = pick(fonts_, format.font);
      format.fill = pick(fills_, format.fill);
      format.border = pick(borders_, format.border);
    }
    if (sheet_.formats_.empty()) sheet_.formats_.emplace_back();
    if (!fonts_.empty()) sheet_.workbookFont_ = fonts_.front();
    sheet_.fonts_ = std::move(fonts_);
    return std::move(sheet_);
  }

 private:
  struct NumberFormat {
    std::uint32_t code;
    std::int32_t builtinId;  // -1 when the code alone is written back as it was read
    bool date;
    bool calendar;
  };
  struct AlignmentHash {
    std::size_t operator()(const XlsxStyleSheet::Alignment& a) const {
      std::size_t h = std::hash<std::uint64_t>{}((std::uint64_t{a.horizontal} << 32) | a.vertical);
      h = h * 31 + std::hash<std::uint64_t>{}((std::uint64_t{static_cast<std::uint32_t>(a.indent)} << 32) |
                                               static_cast<std::uint32_t>(a.rotate));
      return h * 4 + (a.wrap ? 2 : 0) + (a.shrink ? 1 : 0);
    }
  };

  // The piece at a list position (an id as written), or the default outside the list.
  static std::uint32_t pick(const std::vector<std::uint32_t>& list, std::uint32_t written) {
    const auto id = static_cast<std::int32_t>(written);
    return id >= 0 && static_cast<std::size_t>(id) < list.size() ? list[static_cast<std::size_t>(id)]
                                                                  : XlsxStyleSheet::kDefault;
  }

  template <class Read>
  std::uint32_t itemPiece(StyleList list, const XmlNode& item, Read read) {
    key_.assign(1, static_cast<char>(list));
    appendMarkupKey(key_, item);
    const auto [found, added] = itemPieces_.try_emplace(key_, 0);
    if (added) found->second = sheet_.addPiece(read());
    return found->second;
  }

  // The number format of an id: the last custom entry with that id, else the built-in meaning.
  const NumberFormat& numberFormat(std::int32_t id) {
    const auto known = numberFormats_.find(id);
    if (known != numberFormats_.end()) return known->second;
    std::vector<NumFmtEntry> custom;
    if (const auto entry = customFormats_.find(id); entry != customFormats_.end()) custom.push_back({id, entry->second});
    NumFmtCodes codes = numFmtForId(id, custom);
    const bool date = isDateFormatCode(codes.xlsxCode);
    const bool calendar = date && showsCalendarDate(codes.xlsxCode);
    const std::uint32_t code = sheet_.piece(core::Json(std::move(codes.modelCode)));
    return numberFormats_.emplace(id, NumberFormat{code, codes.builtinId.value_or(-1), date, calendar}).first->second;
  }

  std::uint32_t alignment(const XmlNode& element) {
    const std::string horizontal = element.attribute("horizontal");
    const std::string vertical = element.attribute("vertical");
    const XlsxStyleSheet::Alignment read{sheet_.piece(core::Json(horizontal.empty() ? "general" : horizontal)),
                                         sheet_.piece(core::Json(vertical.empty() ? "bottom" : vertical)),
                                         parseXmlInt(element.attribute("indent")),
                                         parseXmlInt(element.attribute("textRotation")),
                                         element.boolAttribute("wrapText"),
                                         element.boolAttribute("shrinkToFit")};
    const auto [found, added] =
        alignmentIndex_.try_emplace(read, static_cast<std::uint32_t>(sheet_.alignments_.size()));
    if (added) sheet_.alignments_.push_back(read);
    return found->second;
  }

  // The ids as written (an absent id reads as 0) stand in the format until finish().
  void addCellFormat(const XmlNode& xf) {
    const XmlNode* align = xf.firstChild("alignment");
    const XmlNode* protection = xf.firstChild("protection");
    const std::string* locked = protection != nullptr ? protection->findAttribute("locked") : nullptr;
    sheet_.formats_.push_back({static_cast<std::uint32_t>(parseXmlInt(xf.attribute("numFmtId"))),
                               static_cast<std::uint32_t>(parseXmlInt(xf.attribute("fontId"))),
                               static_cast<std::uint32_t>(parseXmlInt(xf.attribute("fillId"))),
                               static_cast<std::uint32_t>(parseXmlInt(xf.attribute("borderId"))),
                               align != nullptr ? alignment(*align) : XlsxStyleSheet::kDefault, -1, false, false,
                               locked != nullptr && (*locked == "0" || *locked == "false"),
                               protection != nullptr && protection->boolAttribute("hidden")});
  }

  void addDifferentialStyle(const XmlNode& dxf) {
    core::Json style = core::Json::object();
    if (const XmlNode* font = dxf.firstChild("font")) style.set("font", readXlsxFont(*font, true, theme_));
    if (const XmlNode* fill = dxf.firstChild("fill")) {
      core::Json read = readXlsxFill(*fill, true, theme_);
      if (read["type"].stringValue() != "none") style.set("fill", std::move(read));
    }
    if (const XmlNode* border = dxf.firstChild("border")) style.set("border", readXlsxBorder(*border, theme_));
    // Only so that the rules using it can say it is left out.
    if (const XmlNode* format = dxf.firstChild("numFmt")) {
      style.set("numFmt", fromXlsxFormatCode(format->attribute("formatCode")));
    }
    sheet_.differentialStyles.push_back(std::move(style));
  }

  const ThemeColors& theme_;
  XlsxStyleSheet sheet_;
  // A later entry with an id replaces an earlier one.
  std::unordered_map<std::int32_t, std::string> customFormats_;
  std::unordered_map<std::int32_t, NumberFormat> numberFormats_;
  std::unordered_map<std::string, std::uint32_t> itemPieces_;  // by list and markup
  std::unordered_map<XlsxStyleSheet::Alignment, std::uint32_t, AlignmentHash> alignmentIndex_;
  std::string key_;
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
  // Built once: a part may hold a million fonts.
  static const core::Json defaultFont = model::defaultCellStyle()["font"];
  core::Json out = differential ? core::Json::object() : defaultFont;
  if (const XmlNode* bold = font.firstChild("b")) out.set("bold", xmlFlagElement(*bold));
  if (const XmlNode* italic = font.firstChild("i")) out.set("italic", xmlFlagElement(*italic));
  if (const XmlNode* underline = font.firstChild("u")) {
    const std::string* value = underline->findAttribute("val");
    out.set("underline", value == nullptr || *value != "none");
    // Double and accounting lines are kept for the writers; everything draws a single line.
    if (!differential && value != nullptr &&
        (*value == "double" || *value == "singleAccounting" || *value == "doubleAccounting")) {
      out.set("underlineStyle", *value);
    }
  }
  if (const XmlNode* strike = font.firstChild("strike")) out.set("strike", xmlFlagElement(*strike));
  if (const XmlNode* script = font.firstChild("vertAlign"); script != nullptr && !differential) {
    const std::string value = script->attribute("val");
    if (value == "superscript" || value == "subscript") out.set("vertAlign", value);
  }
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
  if (pattern == nullptr) {
    const XmlNode* gradient = fill.firstChild("gradientFill");
    return gradient != nullptr && !differential ? readXlsxGradientFill(*gradient, theme) : noneStyleJson();
  }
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
  const bool patterned = !differential && !type.empty() && type != "none" && type != "solid";
  std::optional<std::string> patternBackground;
  if (patterned && background != nullptr) patternBackground = readXlsxColor(*background, theme);
  if (patterned && !color) color = patternBackground;
  if ((!differential && (type.empty() || type == "none")) || !color) return noneStyleJson();
  core::Json out{{"type", "solid"}, {"color", *color}};
  if (patterned) {
    // Drawn in its colour, but written back as the pattern it is.
    out.set("pattern", type);
    if (first != nullptr) {
      if (std::optional<std::string> foreground = readXlsxColor(*first, theme)) {
        out.set("patternColor", std::move(*foreground));
      }
    }
    if (patternBackground) out.set("background", std::move(*patternBackground));
  }
  return out;
}

core::Json readXlsxGradientFill(const XmlNode& gradient, const ThemeColors& theme) {
  core::Json stops = core::Json::array();
  model::FillGradient drawn;
  for (const XmlNode* stop : gradient.children("stop")) {
    const std::optional<double> position = parseXmlDouble(stop->attribute("position"));
    const XmlNode* colorElement = stop->firstChild("color");
    std::optional<std::string> color = colorElement != nullptr ? readXlsxColor(*colorElement, theme) : std::nullopt;
    if (!position || *position < 0 || *position > 1 || !color) continue;
    drawn.stops.push_back({*position, model::parseColour(*color).value_or(0xFF000000u)});
    stops.pushBack(core::Json{{"position", *position}, {"color", std::move(*color)}});
  }
  if (drawn.stops.empty()) return noneStyleJson();
  // Drawn in the colour it has half way, written back as the gradient it is.
  core::Json out{{"type", "solid"}, {"color", rgbText(model::gradientColour(drawn))}};
  core::Json shape = core::Json::object();
  if (gradient.attribute("type") == "path") shape.set("type", "path");
  for (const std::string_view name : {"degree", "left", "right", "top", "bottom"}) {
    if (const std::optional<double> value = parseXmlDouble(gradient.attribute(name))) shape.set(name, *value);
  }
  shape.set("stops", std::move(stops));
  out.set("gradient", std::move(shape));
  return out;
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
    core::Json line{{"style", style}, {"color", color ? std::move(*color) : std::string("#000000")}};
    // Which ways the diagonal runs; with neither, it does not show.
    if (side == "diagonal") {
      line.set("up", border.boolAttribute("diagonalUp"));
      line.set("down", border.boolAttribute("diagonalDown"));
    }
    out.set(side, std::move(line));
  }
  return out;
}

namespace {

// The items of the list element at the scanner, each read as a small tree and handed to the reader;
// anything else in the list is passed over. False when the part failed.
bool readListItems(PartScanner& part, StyleList list, std::string_view itemName, std::uint64_t maxElements,
                   XlsxStylesReader& reader) {
  XmlNode item;
  return part.forEachChild([&] {
    if (part.scanner().localName != itemName) return part.skipElement();
    std::uint64_t budget = maxElements;
    if (!part.readElement(item, budget)) return false;
    reader.add(list, item);
    return true;
  });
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
