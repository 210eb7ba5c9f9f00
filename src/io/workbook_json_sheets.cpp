// Sheet objects: checks, reading (one pass over the members, then the known ones in a fixed order) and
// writing (the known keys in the document's order, then the carried extra members).
#include "io/workbook_json_sheets.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/number_text.h"
#include "io/workbook_json.h"

namespace brivane::io {
namespace {

using core::Json;
using Kind = core::Json::Kind;

// The sheet object's keys: the 24 the writer emits, in its order, and the legacy filter key.
enum SheetKey : std::size_t {
  // These values index kSheetKeys and the array of found members in sheetFromJson, so a new key
  // must go at the same position in both lists.
  kId,
  kName,
  kTabColor,
  kState,
  kActiveCell,
  kSelections,
  kFreeze,
  kZoom,
  kGridlines,
  kDefaults,
  kColWidths,
  kRowHeights,
  kHiddenCols,
  kHiddenRows,
  kMerged,
  kCells,
  kStyles,
  kConditionalFormatting,
  kDataValidations,
  kPageSetup,
  kTables,
  kAutofilters,
  kDefinedNames,
  kComments,
  // Stays after all the written keys: its value, 24, doubles as the number of members that
  // sheetObject reserves for them.
  kAutofilter,
  // Doubles as the "unknown key" answer of sheetKeyOf.
  kSheetKeyCount
};

// Paired with SheetKey by position alone. The compiler rejects a surplus string but not a missing
// one: that would leave an empty view at the end, which would match a member whose key is empty.
constexpr std::array<std::string_view, kSheetKeyCount> kSheetKeys{
    "id",         "name",       "tabColor",   "state",      "activeCell", "selections",
    "freeze",     "zoom",       "gridlines",  "defaults",   "colWidths",  "rowHeights",
    "hiddenCols", "hiddenRows", "merged",     "cells",      "styles",     "conditionalFormatting",
    "dataValidations", "pageSetup", "tables", "autofilters", "definedNames", "comments",
    "autofilter"};

// Exact, case-sensitive match by linear scan. A key outside the table gives kSheetKeyCount, which
// sheetFromJson takes as the sign to carry the member along as an extra.
std::size_t sheetKeyOf(std::string_view key) {
  for (std::size_t i = 0; i < kSheetKeys.size(); ++i) {
    if (kSheetKeys[i] == key) return i;
  }
  return kSheetKeyCount;
}

// The rest must bring its own leading space, since nothing is put between it and the number.
std::string sheetMessage(std::size_t position, std::string_view rest) {
  return "La hoja " + std::to_string(position) + std::string(rest);
}

// Takes a pointer so that the result of find can be passed straight in, with a missing member
// counting as a failure.
bool isNonEmptyString(const Json* value) {
  return value != nullptr && value->kind() == Kind::String && !value->stringValue().empty();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional fraction (either side of the point may be empty, not both) and an optional
// exponent: the unsigned decimal form, with nothing before or after it.
bool isPlainUnsignedNumber(std::string_view text) {
  // One index walks the text and each part moves it on. "1.5e3" counts two digits, passes the
  // exponent and ends at 5, the size, so it is accepted; ".5" and "5." pass too.
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Rejects "." and the empty text, and also "-3" or " 3", whose first character stops the scan
  // before any digit is counted.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (i == start) return false;
  }
  return i == text.size();
}

// Numbers beyond the double range read as infinities, which no size or zoom can be (and which JSON
// cannot carry back): they count as absent.
double finiteOr(const Json& value, double fallback) {
  const double x = value.asNumber(fallback);
  return std::isfinite(x) ? x : fallback;
}

// Hidden rows and columns may be listed as numbers or as numeric text such as "7". This only
// obtains the value; indexSetFromJson decides whether it is a usable index.
std::optional<double> hiddenIndexValue(const Json& element) {
  if (element.kind() == Kind::Number) return element.asNumber(0.0);
  if (element.kind() == Kind::String && isPlainUnsignedNumber(element.stringValue())) {
    return core::stringToNumber(element.stringValue());
  }
  return std::nullopt;
}

// Rewrites a legacy {"r1","c1","r2","c2"} range of a filter object to its A1 text when the
// coordinates describe a range inside the sheet; anything else is left as it is.
void rewriteLegacyFilterRange(Json& filter) {
  // Works in two steps: filterRangeFromJson copies the corners out, then the member is overwritten
  // with the text. Each check returns before that assignment, so a range that fails one keeps its
  // object form.
  Json* range = filter.find("range");
  if (range == nullptr || range->kind() != Kind::Object) return;
  const auto parsed = filterRangeFromJson(filter);
  if (!parsed || !core::checkRangeBounds(*parsed).ok()) return;
  auto text = core::rangeToA1(*parsed, true);
  if (text.ok()) *range = Json(std::move(text).value());
}

void readCells(model::Sheet& sheet, Json& cells) {
  // Any other kind yields no cells. That includes the empty array, which validateSheetJson accepts
  // as a sheet without cells.
  if (cells.kind() != Kind::Object) return;
  for (Json::Member& member : cells.objectMembers()) {
    // A key that is not a cell address is skipped without an error, but its value is still
    // released below.
    const auto ref = core::parseCellRef(member.first);
    if (ref.ok()) sheet.setCell(ref.value().row, ref.value().col, model::cellFromJson(member.second));
    member.second = Json();  // the cell object is no longer needed: release it now
  }
  // Drops the emptied member list too, with its address keys, so the document's cells do not stay
  // in memory while the rest of the sheet is read.
  cells = Json();
}

Json selectionsToJson(const std::vector<std::string>& list) { return Json::fromStrings(list); }

Json freezeToJson(const model::FrozenPanes& freeze) { return Json{{"rows", freeze.rows}, {"cols", freeze.cols}}; }

Json defaultsToJson(const model::Sheet& sheet) {
  return Json{{"colWidth", sheet.defaultColWidth}, {"rowHeight", sheet.defaultRowHeight}};
}

// Shared by the writers with and without cells. The caller supplies the value of "cells", and
// every other member comes from the sheet. The order of the calls below is the order of the keys
// in the output, so it should follow SheetKey.
Json sheetObject(const model::Sheet& sheet, Json cells) {
  Json out = Json::object();
  auto& members = out.objectMembers();
  members.reserve(kAutofilter + sheet.extra.size());
  members.emplace_back("id", Json(sheet.id));
  members.emplace_back("name", Json(sheet.name));
  // The key is written even without a color, as null; sheetFromJson accepts only a string here, so
  // null reads back as no color.
  members.emplace_back("tabColor", sheet.tabColor ? Json(*sheet.tabColor) : Json());
  members.emplace_back("state", Json(model::sheetStateName(sheet.state)));
  members.emplace_back("activeCell", Json(sheet.activeCell));
  members.emplace_back("selections", selectionsToJson(sheet.selections));
  members.emplace_back("freeze", freezeToJson(sheet.freeze));
  members.emplace_back("zoom", Json(sheet.zoom));
  members.emplace_back("gridlines", Json(sheet.gridlines));
  members.emplace_back("defaults", defaultsToJson(sheet));
  members.emplace_back("colWidths", sizeMapToJson(sheet.colWidths));
  members.emplace_back("rowHeights", sizeMapToJson(sheet.rowHeights));
  members.emplace_back("hiddenCols", indexSetToJson(sheet.hiddenCols));
  members.emplace_back("hiddenRows", indexSetToJson(sheet.hiddenRows));
  members.emplace_back("merged", Json::fromStrings(sheet.merged));
  members.emplace_back("cells", std::move(cells));
  members.emplace_back("styles", sheet.styles.toJson());
  members.emplace_back("conditionalFormatting", arrayOrEmpty(sheet.conditionalFormatting));
  members.emplace_back("dataValidations", arrayOrEmpty(sheet.dataValidations));
  members.emplace_back("pageSetup", sheet.pageSetup);
  members.emplace_back("tables", arrayOrEmpty(sheet.tables));
  // The model holds a single filter but the document a list, so the list gets zero or one element.
  // The legacy "autofilter" key is not written.
  Json filters = Json::array();
  if (sheet.autofilter.kind() != Kind::Null) filters.pushBack(sheet.autofilter);
  members.emplace_back("autofilters", std::move(filters));
  members.emplace_back("definedNames", objectOrEmpty(sheet.definedNames));
  members.emplace_back("comments", objectOrEmpty(sheet.comments));
  appendMissingMembers(out, sheet.extra);
  return out;
}

}  // namespace

core::Result<void> validateSheetJson(const Json& sheet, std::size_t position) {
  using R = core::Result<void>;
  // Arrays get past this check and are judged by the member checks that follow.
  if (sheet.kind() != Kind::Object && sheet.kind() != Kind::Array) {
    return R::failure(sheetMessage(position, " no es un objeto"));
  }
  if (!isNonEmptyString(sheet.find("id"))) return R::failure(sheetMessage(position, " no tiene \"id\""));
  if (!isNonEmptyString(sheet.find("name"))) return R::failure(sheetMessage(position, " no tiene \"name\""));
  const Json* cells = sheet.find("cells");
  if (cells != nullptr && cells->kind() == Kind::Object) return R::success();
  if (cells != nullptr && cells->kind() == Kind::Array) {
    // An empty array stands for a sheet without cells. A filled one gets its own message, because
    // its elements carry no addresses.
    if (cells->empty()) return R::success();
    return R::failure("\"cells\" de la hoja " + std::to_string(position) + " debe ser un objeto dirección → celda");
  }
  return R::failure(sheetMessage(position, " no tiene \"cells\" (objeto)"));
}

// The empty store means that the cells come from the document itself.
model::Sheet sheetFromJson(Json source) { return sheetFromJson(std::move(source), model::CellStore()); }

// Does not fail: a missing or mistyped member falls back to a default, so required members must be
// checked beforehand with validateSheetJson. The source is taken by value because its members are
// moved out piece by piece.
model::Sheet sheetFromJson(Json source, model::CellStore&& cells) {
  model::Sheet sheet;
  // One pass sorts the members into the known ones and the extra ones (moved, in document order).
  std::array<Json*, kSheetKeyCount> known{};
  if (source.kind() == Kind::Object) {
    for (Json::Member& member : source.objectMembers()) {
      const std::size_t key = sheetKeyOf(member.first);
      if (key < kSheetKeyCount) {
        // These pointers lead into the source, so its member list must not grow or shrink until
        // the sheet is finished. When a known key is repeated, the last one wins.
        known[key] = &member.second;
      } else {
        sheet.extra.objectMembers().emplace_back(std::move(member.first), std::move(member.second));
      }
    }
  }
  // Static, so that the reference returned for an absent member stays valid. A null matches none
  // of the kind checks below, which lets absent and mistyped members share one path.
  static const Json kNull;
  const auto at = [&](SheetKey key) -> const Json& { return known[key] != nullptr ? *known[key] : kNull; };

  if (at(kId).kind() == Kind::String) sheet.id = at(kId).stringValue();
  sheet.name = stringOr(at(kName), "Hoja1");
  if (at(kTabColor).kind() == Kind::String) sheet.tabColor = at(kTabColor).stringValue();
  if (at(kState).kind() == Kind::String) {
    // An unknown state name leaves the state the sheet was constructed with.
    if (const auto state = model::parseSheetState(at(kState).stringValue())) sheet.state = *state;
  }
  sheet.activeCell = stringOr(at(kActiveCell), "A1");
  // An empty list, or one without any strings, keeps the selections the sheet was constructed
  // with.
  if (auto selections = stringList(at(kSelections)); !selections.empty()) sheet.selections = std::move(selections);

  sheet.freeze.rows = at(kFreeze)["rows"].asInt(0);
  sheet.freeze.cols = at(kFreeze)["cols"].asInt(0);
  sheet.zoom = finiteOr(at(kZoom), 1.0);
  sheet.gridlines = at(kGridlines).asBool(true);
  sheet.defaultColWidth = finiteOr(at(kDefaults)["colWidth"], 64.0);
  sheet.defaultRowHeight = finiteOr(at(kDefaults)["rowHeight"], 20.0);

  sheet.colWidths = sizeMapFromJson(at(kColWidths));
  sheet.rowHeights = sizeMapFromJson(at(kRowHeights));
  sheet.hiddenCols = indexSetFromJson(at(kHiddenCols));
  sheet.hiddenRows = indexSetFromJson(at(kHiddenRows));
  sheet.merged = stringList(at(kMerged));

  // A missing or empty list keeps the sheet's initial style table instead of replacing it with an
  // empty one.
  if (at(kStyles).kind() == Kind::Array && !at(kStyles).empty()) {
    sheet.setStyles(model::StyleTable(at(kStyles).elements()));
  }
  if (known[kCells] != nullptr) readCells(sheet, *known[kCells]);
  // Cells handed in by the caller replace those read from the document; the two are not merged. An
  // empty store leaves the document's cells in place.
  if (!cells.empty()) sheet.cells = std::move(cells);

  // Moves the value out of the source, so each key should be taken once and inspected with at()
  // before that, as is done for the page setup.
  const auto take = [&](SheetKey key) -> Json { return known[key] != nullptr ? std::move(*known[key]) : Json(); };
  sheet.conditionalFormatting = arrayOrEmpty(take(kConditionalFormatting));
  sheet.dataValidations = arrayOrEmpty(take(kDataValidations));
  sheet.tables = arrayOrEmpty(take(kTables));
  if (at(kPageSetup).truthy()) sheet.pageSetup = take(kPageSetup);

  // Only the first filter of the list is kept. The legacy key counts only when the list is absent,
  // empty or not an array; if both are filled, the legacy one is dropped.
  if (at(kAutofilters).kind() == Kind::Array && !at(kAutofilters).empty()) {
    sheet.autofilter = std::move(known[kAutofilters]->arrayElements().front());
  } else if (known[kAutofilter] != nullptr) {
    sheet.autofilter = take(kAutofilter);
  }
  // Runs after the choice above, so that a coordinate range is rewritten whichever key the filter
  // came from.
  rewriteLegacyFilterRange(sheet.autofilter);

  sheet.definedNames = objectOrEmpty(take(kDefinedNames));
  sheet.comments = objectOrEmpty(take(kComments));
  return sheet;
}

// Members are appended directly, without looking for an earlier equal key, which relies on the
// sheet visiting each cell once. Row 12 of column 27 becomes "AA12".
Json cellsToJson(const model::Sheet& sheet) {
  Json cells = Json::object();
  auto& members = cells.objectMembers();
  members.reserve(sheet.cellCount());
  sheet.peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    members.emplace_back(core::columnLetters(col) + std::to_string(row), model::cellToJson(cell));
  });
  return cells;
}

Json sheetToJson(const model::Sheet& sheet) { return sheetObject(sheet, cellsToJson(sheet)); }

// Still writes "cells", as an empty object, so the result keeps the member that validateSheetJson
// requires. The cells themselves can be given back through the sheetFromJson overload that takes a
// store.
Json sheetToJsonWithoutCells(const model::Sheet& sheet) { return sheetObject(sheet, Json::object()); }

// Elements that are not strings are skipped silently, so the result may be shorter than the list.
std::vector<std::string> stringList(const Json& value) {
  std::vector<std::string> out;
  for (const Json& element : value.elements()) {
    if (element.kind() == Kind::String) out.push_back(element.stringValue());
  }
  return out;
}

model::AxisSizes sizeMapFromJson(const Json& value) {
  model::AxisSizes map;
  for (const auto& [key, size] : value.members()) {
    // Sizes that are not finite numbers are dropped, leaving that key without an entry. For a
    // repeated key the last valid size wins. The keys themselves are not checked here.
    if (size.kind() == Kind::Number && std::isfinite(size.asNumber(0.0))) map.insert_or_assign(key, size.asNumber(0.0));
  }
  return map;
}

Json sizeMapToJson(const model::AxisSizes& map) {
  Json out = Json::object();
  auto& members = out.objectMembers();
  members.reserve(map.size());
  for (const auto& [key, size] : map) members.emplace_back(key, Json(size));
  return out;
}

std::set<std::int32_t> indexSetFromJson(const Json& value) {
  std::set<std::int32_t> out;
  for (const Json& element : value.elements()) {
    const auto number = hiddenIndexValue(element);
    if (!number || !std::isfinite(*number) || *number != std::floor(*number)) continue;
    // The upper bound is the largest int32, not the sheet's size. It must come before the cast,
    // because converting a double outside the integer's range is undefined behavior.
    if (*number < 1 || *number > 2147483647.0) continue;
    out.insert(static_cast<std::int32_t>(*number));
  }
  return out;
}

// The set iterates in ascending order, so the output is sorted and free of duplicates, and indexes
// that were read as text are written as numbers.
Json indexSetToJson(const std::set<std::int32_t>& set) {
  Json out = Json::array();
  auto& elements = out.arrayElements();
  elements.reserve(set.size());
  for (const std::int32_t index : set) elements.emplace_back(index);
  return out;
}

std::optional<core::Range> filterRangeFromJson(const Json& filter) {
  const Json& range = filter["range"];
  if (range.kind() != Kind::Object) return std::nullopt;
  // Listed in the order in which rangeFromCoordinates receives them below: row and column of one
  // corner, then of the other.
  const Json* corners[] = {range.find("r1"), range.find("c1"), range.find("r2"), range.find("c2")};
  for (const Json* corner : corners) {
    // All four coordinates must be present as numbers; numeric text is not accepted here, unlike
    // in the hidden index lists.
    if (corner == nullptr || corner->kind() != Kind::Number) return std::nullopt;
  }
  auto built = core::rangeFromCoordinates(corners[0]->asNumber(0), corners[1]->asNumber(0), corners[2]->asNumber(0),
                                          corners[3]->asNumber(0));
  if (!built.ok()) return std::nullopt;
  return built.value();
}

}  // namespace brivane::io
