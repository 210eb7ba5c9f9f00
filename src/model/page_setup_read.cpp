/*
 * Turns loosely typed Json print settings into a PageSetup and interprets the parts that stay raw
 * in it. Each setting is looked up in the call's options first and then in the sheet's own setup,
 * and a value that cannot be used mostly leaves the initial one or falls back to a default instead
 * of failing. Margins remain Json until parseMargins reads them, while the title rows and the
 * print area remain text for parseTitleRows and readPrintArea. The scalar conversions are shared,
 * so numbers given as text or as one-element arrays are accepted too.
 */
#include "model/page_setup_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "model/a1.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::model {
namespace {

using core::Json;

// Sizes are width and height in millimetres. The text id is what the "paperSize" setting must
// match exactly, and the code is what PageSetup stores. A4 has to stay first because
// paperSizeByCode falls back to the front entry.
constexpr std::array<PaperSize, 14> kPapers{{
    {0, "A4", 210.0, 297.0, "A4"},
    {1, "letter", 215.9, 279.4, "Carta"},
    {2, "legal", 215.9, 355.6, "Oficio"},
    {3, "A5", 148.0, 210.0, "A5"},
    {4, "A3", 297.0, 420.0, "A3"},
    {5, "B4", 257.0, 364.0, "B4 (JIS)"},
    {6, "B5", 182.0, 257.0, "B5 (JIS)"},
    {7, "tabloid", 279.4, 431.8, "Tabloide"},
    {8, "ledger", 431.8, 279.4, "Ledger"},
    {9, "executive", 184.15, 266.7, "Ejecutivo"},
    {10, "statement", 139.7, 215.9, "Media carta"},
    {11, "folio", 215.9, 330.2, "Folio"},
    {12, "A2", 420.0, 594.0, "A2"},
    {13, "A6", 105.0, 148.0, "A6"},
}};


// The member of the first object that has it: the options first, then the sheet's own setup.
const Json* settingOf(const Json& options, const Json& sheetSetup, std::string_view key) {
  // A member that is present but null still counts as found, so options can cancel a sheet's print
  // area by giving it as null.
  if (options.kind() == Json::Kind::Object) {
    if (const Json* found = options.find(key)) return found;
  }
  if (sheetSetup.kind() == Json::Kind::Object) return sheetSetup.find(key);
  return nullptr;
}

// A setting's text, none when it is false or its text is empty (an empty array, an array of nulls):
// an empty text names nothing, and a setup written and read again must be the same setup.
std::optional<std::string> textWhenTrue(const Json* value) {
  if (value == nullptr || !value->truthy()) return std::nullopt;
  std::string text = jsonToText(*value);
  if (text.empty()) return std::nullopt;
  return text;
}

// Follows JavaScript's string conversion: nested arrays flatten, so [1,[2,3]] gives "1,2,3", and a
// null reads "null" by itself but nothing inside an array.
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
      // A flag is needed because `out` cannot tell whether an element came before: a leading null
      // adds no text, yet [null,1] must give ",1", and a nested array starts with `out` already
      // filled.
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

}  // namespace

PageSetup readPageSetup(const Json& options, const Json& sheetSetup) {
  PageSetup setup;
  auto setting = [&](std::string_view key) { return settingOf(options, sheetSetup, key); };

  if (const Json* value = setting("orientation")) {
    if (value->kind() == Json::Kind::String && value->stringValue() == "landscape") setup.orientation = 1;
  }
  if (const Json* value = setting("paperSize"); value != nullptr && value->kind() == Json::Kind::String) {
    // An id that matches no entry leaves the initial paper code in place.
    for (const PaperSize& paper : kPapers) {
      if (value->stringValue() == paper.id) setup.paperCode = static_cast<std::uint32_t>(paper.code);
    }
  }
  // An absent scale keeps the initial value, whereas a null one converts to 0 and
  // clampScalePercent turns that into 100.
  if (const Json* value = setting("scale")) setup.scalePercent = clampScalePercent(jsonToNumber(value));
  if (const Json* value = setting("fitToWidth")) setup.fitToWidth = value->truthy();
  if (const Json* value = setting("margins"); value != nullptr && value->kind() != Json::Kind::Null) {
    setup.margins = *value;
  }
  setup.printArea = textWhenTrue(setting("printArea"));
  setup.titleRows = textWhenTrue(setting("titleRows"));
  if (const Json* value = setting("gridlines")) setup.gridlines = value->truthy();
  // The object is taken whole from whichever source has it. Options that give only a header
  // therefore do not pick up the sheet's own footer.
  if (const Json* value = setting("headerFooter"); value != nullptr && value->kind() == Json::Kind::Object) {
    setup.headerCode = headerFooterCode((*value)["header"]);
    setup.footerCode = headerFooterCode((*value)["footer"]);
  }
  if (const Json* value = setting("rowBreaks")) setup.rowBreaks = readPageBreaks(*value, core::kMaxRows);
  if (const Json* value = setting("colBreaks")) setup.colBreaks = readPageBreaks(*value, core::kMaxColumns);
  return setup;
}

// Keeps whole numbers from 1 to `limit` and silently drops the rest: [5, 2.5, 3, 5, 0] gives 3 and
// 5. The range test comes before the cast, so the conversion cannot overflow.
std::vector<std::int32_t> readPageBreaks(const Json& value, std::int32_t limit) {
  std::vector<std::int32_t> breaks;
  if (value.kind() != Json::Kind::Array) return breaks;
  for (const Json& element : value.elements()) {
    if (element.kind() != Json::Kind::Number) continue;
    const double at = element.asNumber(0);
    if (at >= 1 && at <= limit && at == std::floor(at)) breaks.push_back(static_cast<std::int32_t>(at));
  }
  std::sort(breaks.begin(), breaks.end());
  // `std::unique` removes only neighbouring repeats, which is why the sort comes first.
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

// The empty options object makes every lookup fall through to the sheet's setup.
PageSetup pageSetupOf(const model::Sheet& sheet) { return readPageSetup(Json::object(), sheet.pageSetup); }

const PaperSize& paperSizeByCode(int code) {
  for (const PaperSize& paper : kPapers) {
    if (paper.code == code) return paper;
  }
  return kPapers.front();
}

// A string picks a preset, with unknown names meaning normal. An object is read side by side, and
// a missing, negative or non-finite side takes the normal preset's value: {"top": 3, "left": -1}
// gives top 3, right 1.78, bottom 1.91 and left 1.78. A null side converts to 0 and is kept as 0.
Margins parseMargins(const Json& margins) {
  if (margins.kind() == Json::Kind::String) {
    const std::string& name = margins.stringValue();
    if (name == "narrow") return marginPresetValues(1);
    if (name == "wide") return marginPresetValues(2);
    return marginPresetValues(0);
  }
  const Margins normal = marginPresetValues(0);
  if (margins.kind() != Json::Kind::Object) return normal;
  auto side = [&](std::string_view key, double fallback) {
    const double value = jsonToNumber(margins.find(key));
    return std::isfinite(value) && value >= 0.0 ? value : fallback;
  };
  return {side("top", normal.top), side("right", normal.right),
          side("bottom", normal.bottom), side("left", normal.left)};
}

// Zero and NaN mean no usable scale and give 100. Other values round half up and are held to 10 to
// 400, so 87.5 becomes 88 and 4 becomes 10. Clamping before the cast also brings infinities into
// range.
int clampScalePercent(double x) {
  if (std::isnan(x) || x == 0.0) return 100;
  return static_cast<int>(std::clamp(std::floor(x + 0.5), 10.0, 400.0));
}

// A missing value is NaN but a Json null is 0, a difference parseMargins relies on to tell an
// absent side from a null one.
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
      // A longer array would join with commas and is no number; a single element converts through
      // its text, so [80] reads as 80.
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

// The codes are those headerFooterCode returns, 1 for "page" and 2 for "sheet", so the two
// functions must change together. Any other code gives an empty text.
std::string defaultHeaderFooterText(int code) {
  if (code == 1) return "Página &P";
  if (code == 2) return "&A";
  return {};
}

// Absent text and text that is not a row span both give none, so the caller cannot tell them apart
// here. "$3:$1" comes back ordered as rows 1 to 3.
std::optional<RowSpan> parseTitleRows(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parseRowSpan(*text);
}

// There are three outcomes: a range, `namesOtherSheet` set without a range, or neither when the
// text does not parse. A reference without a sheet name is taken as belonging to `sheet`.
PrintAreaRead readPrintArea(std::string_view text, const Sheet& sheet, const Workbook* workbook) {
  PrintAreaRead read;
  auto reference = core::parseSheetReference(text);
  if (!reference.ok()) return read;
  const core::SheetReference& ref = reference.value();
  if (ref.sheet && !namesSheet(*ref.sheet, sheet, workbook)) {
    read.namesOtherSheet = true;
    return read;
  }
  read.range = ref.range;
  return read;
}

// Meant for a read that gave no range: anything not flagged as another sheet's is reported as
// unreadable. The caller supplies `outcome`, the consequence written after the colon.
std::string unusedPrintAreaWarning(std::string_view text, std::string_view sheetName, const PrintAreaRead& read,
                                   std::string_view outcome) {
  return "El área de impresión «" + std::string(text) + "» de la hoja «" + std::string(sheetName) + "» " +
         (read.namesOtherSheet ? "es de otra hoja" : "no se lee como un rango") + ": " + std::string(outcome);
}

}  // namespace brivane::model
