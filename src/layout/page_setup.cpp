#include "layout/page_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/ascii.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;

constexpr std::array<PaperSize, 4> kPapers{{
    {0, "A4", 210.0, 297.0, "A4"},
    {1, "letter", 215.9, 279.4, "Carta"},
    {2, "legal", 215.9, 355.6, "Oficio"},
    {3, "A5", 148.0, 210.0, "A5"},
}};

constexpr Margins kNormalMargins{1.91, 1.78, 1.91, 1.78};
constexpr Margins kNarrowMargins{1.91, 0.64, 1.91, 0.64};
constexpr Margins kWideMargins{2.54, 2.54, 2.54, 2.54};

// The member of the first object that has it: the options first, then the sheet's own setup.
const Json* settingOf(const Json& options, const Json& sheetSetup, std::string_view key) {
  if (options.kind() == Json::Kind::Object) {
    if (const Json* found = options.find(key)) return found;
  }
  if (sheetSetup.kind() == Json::Kind::Object) return sheetSetup.find(key);
  return nullptr;
}

std::optional<std::string> textWhenTrue(const Json* value) {
  if (value == nullptr || !value->truthy()) return std::nullopt;
  return jsonToText(*value);
}

void appendJsonText(std::string& out, const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Null:
      out += "null";
      break;
    case Json::Kind::Bool:
      out += value.asBool(false) ? "true" : "false";
      break;
    case Json::Kind::Number:
      out += core::numberToString(value.asNumber(0.0));
      break;
    case Json::Kind::String:
      out += value.stringValue();
      break;
    case Json::Kind::Array: {
      bool first = true;
      for (const Json& element : value.elements()) {
        if (!first) out += ',';
        first = false;
        // A null element joins as nothing, as an array's join does.
        if (element.kind() != Json::Kind::Null) appendJsonText(out, element);
      }
      break;
    }
    case Json::Kind::Object:
      out += "[object Object]";
      break;
  }
}

// The code point of the well-formed UTF-8 sequence at `pos` and its length; 0 bytes when it is not one.
std::pair<std::uint32_t, std::size_t> codePointAt(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) return {0, 0};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (next & 0x3F);
  }
  constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length]) return {0, 0};  // an overlong form is not the character it spells
  return {cp, length};
}

std::size_t skipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto [cp, length] = codePointAt(text, pos);
    if (length == 0 || !core::isUnicodeSpace(cp)) break;
    pos += length;
  }
  return pos;
}

// Decimal digits at `pos` as a double, without a limit on their number; none when there is no digit.
std::optional<double> readRowNumber(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  double value = 0.0;
  while (pos < text.size() && core::isAsciiDigit(text[pos])) {
    value = value * 10.0 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

std::int32_t toRowNumber(double value) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return value >= kMax ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

const char* headerFooterName(std::int32_t code) {
  switch (code) {
    case 1:
      return "page";
    case 2:
      return "sheet";
    default:
      return "none";
  }
}

}  // namespace

PageSetup readPageSetup(const Json& options, const Json& sheetSetup) {
  PageSetup setup;
  auto setting = [&](std::string_view key) { return settingOf(options, sheetSetup, key); };

  if (const Json* value = setting("orientation")) {
    if (value->kind() == Json::Kind::String && value->stringValue() == "landscape") setup.orientation = 1;
  }
  if (const Json* value = setting("paperSize"); value != nullptr && value->kind() == Json::Kind::String) {
    for (const PaperSize& paper : kPapers) {
      if (value->stringValue() == paper.id) setup.paperCode = static_cast<std::uint32_t>(paper.code);
    }
  }
  if (const Json* value = setting("scale")) setup.scalePercent = clampScalePercent(jsonToNumber(value));
  if (const Json* value = setting("fitToWidth")) setup.fitToWidth = value->truthy();
  if (const Json* value = setting("margins"); value != nullptr && value->kind() != Json::Kind::Null) {
    setup.margins = *value;
  }
  setup.printArea = textWhenTrue(setting("printArea"));
  setup.titleRows = textWhenTrue(setting("titleRows"));
  if (const Json* value = setting("gridlines")) setup.gridlines = value->truthy();
  if (const Json* value = setting("headerFooter"); value != nullptr && value->kind() == Json::Kind::Object) {
    setup.headerCode = headerFooterCode((*value)["header"]);
    setup.footerCode = headerFooterCode((*value)["footer"]);
  }
  return setup;
}

PageSetup pageSetupForPrint(const Json& options, const model::Sheet& sheet) {
  return readPageSetup(options, sheet.pageSetup);
}

PageSetup pageSetupOf(const model::Sheet& sheet) { return readPageSetup(Json::object(), sheet.pageSetup); }

Json pageSetupToJson(const PageSetup& setup) {
  Json out = Json::object();
  out.set("orientation", setup.orientation == 1 ? "landscape" : "portrait");
  out.set("paperSize", paperSizeByCode(static_cast<int>(setup.paperCode)).id);
  out.set("scale", setup.scalePercent);
  out.set("fitToWidth", setup.fitToWidth);
  out.set("margins", setup.margins);
  out.set("printArea", optionalTextToJson(setup.printArea));
  out.set("titleRows", optionalTextToJson(setup.titleRows));
  out.set("gridlines", setup.gridlines);
  out.set("headerFooter", Json{{"header", headerFooterName(setup.headerCode)},
                               {"footer", headerFooterName(setup.footerCode)}});
  return out;
}

Json defaultPageSetupJson() { return pageSetupToJson(PageSetup{}); }

const PaperSize& paperSizeByCode(int code) {
  for (const PaperSize& paper : kPapers) {
    if (paper.code == code) return paper;
  }
  return kPapers.front();
}

PageExtent paperSizeMm(const PageSetup& setup) {
  // A code beyond int's range matches no row, as an unknown code should.
  const int code = setup.paperCode > static_cast<std::uint32_t>(std::numeric_limits<int>::max())
                       ? -1
                       : static_cast<int>(setup.paperCode);
  const PaperSize& paper = paperSizeByCode(code);
  if (setup.orientation == 1) return {paper.heightMm, paper.widthMm};
  return {paper.widthMm, paper.heightMm};
}

PageExtent printableSizePt(const PageSetup& setup) {
  const PageExtent paper = paperSizeMm(setup);
  const Margins m = parseMargins(setup.margins);
  return {paper.width * kPointsPerMm - (m.right + m.left) * kPointsPerCm,
          paper.height * kPointsPerMm - (m.top + m.bottom) * kPointsPerCm};
}

Margins parseMargins(const Json& margins) {
  if (margins.kind() == Json::Kind::String) {
    const std::string& name = margins.stringValue();
    if (name == "narrow") return kNarrowMargins;
    if (name == "wide") return kWideMargins;
    return kNormalMargins;
  }
  if (margins.kind() != Json::Kind::Object) return kNormalMargins;
  auto side = [&](std::string_view key, double fallback) {
    const double value = jsonToNumber(margins.find(key));
    return std::isfinite(value) && value >= 0.0 ? value : fallback;
  };
  return {side("top", kNormalMargins.top), side("right", kNormalMargins.right),
          side("bottom", kNormalMargins.bottom), side("left", kNormalMargins.left)};
}

std::string marginPresetName(int code) {
  if (code == 1) return "narrow";
  if (code == 2) return "wide";
  return "normal";
}

Margins marginPresetValues(int code) {
  if (code == 1) return kNarrowMargins;
  if (code == 2) return kWideMargins;
  return kNormalMargins;
}

int clampScalePercent(double x) {
  if (std::isnan(x) || x == 0.0) return 100;
  return static_cast<int>(std::clamp(std::floor(x + 0.5), 10.0, 400.0));
}

double jsonToNumber(const Json* value) {
  if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
  switch (value->kind()) {
    case Json::Kind::Null:
      return 0.0;
    case Json::Kind::Bool:
      return value->asBool(false) ? 1.0 : 0.0;
    case Json::Kind::Number:
      return value->asNumber(0.0);
    case Json::Kind::String:
      return core::stringToNumber(value->stringValue());
    case Json::Kind::Array:
      if (value->size() > 1) return std::numeric_limits<double>::quiet_NaN();
      return core::stringToNumber(jsonToText(*value));
    case Json::Kind::Object:
      break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::string jsonToText(const Json& value) {
  std::string out;
  appendJsonText(out, value);
  return out;
}

int headerFooterCode(const Json& value) {
  if (value.kind() != Json::Kind::String) return 0;
  if (value.stringValue() == "page") return 1;
  if (value.stringValue() == "sheet") return 2;
  return 0;
}

std::string defaultHeaderFooterText(int code) {
  if (code == 1) return "Página &P";
  if (code == 2) return "&A";
  return {};
}

Json optionalTextToJson(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

std::optional<RowSpan> parseRowSpan(std::string_view text) {
  std::size_t pos = skipSpace(text, 0);
  if (pos < text.size() && text[pos] == '$') ++pos;
  std::optional<double> first = readRowNumber(text, pos);
  if (!first) return std::nullopt;
  pos = skipSpace(text, pos);
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  pos = skipSpace(text, pos + 1);
  if (pos < text.size() && text[pos] == '$') ++pos;
  std::optional<double> last = readRowNumber(text, pos);
  if (!last) return std::nullopt;
  if (skipSpace(text, pos) != text.size()) return std::nullopt;

  double a = std::min(*first, *last);
  double b = std::max(*first, *last);
  a = std::max(a, 1.0);
  // 0:0 would otherwise end above its start; the span is one row then, never an inverted one.
  b = std::max(b, a);
  if (b - a > 9.0) b = a + 9.0;
  return RowSpan{toRowNumber(a), toRowNumber(b)};
}

std::optional<RowSpan> parseTitleRows(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parseRowSpan(*text);
}

}  // namespace brivane::layout
