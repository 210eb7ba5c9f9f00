// Sheet objects: checks, reading (one pass over the members, then the known ones in a fixed order) and
// writing (the known keys in the document's order, then the carried extra members).
#include "io/native/workbook_json_sheets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "io/native/workbook_json.h"

namespace brivane::io {
namespace {

using core::Json;
using Kind = core::Json::Kind;

// The sheet object's keys: the 24 the writer emits, in its order, and the legacy filter key.
enum SheetKey : std::size_t {
  // Each value is the index of the key's name in kSheetKeys and of its slot in sheetFromJson's
  // `known` table, so a new entry needs its name at the same position there.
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
  // Known only to the reader, which turns to it when "autofilters" holds no filter. Being in this
  // list also keeps it out of the extra members, so it is not written back beside "autofilters".
  kAutofilter,
  kArrayFormulas,
  kSheetKeyCount
};

constexpr std::array<std::string_view, kSheetKeyCount> kSheetKeys{
    "id",         "name",       "tabColor",   "state",      "activeCell", "selections",
    "freeze",     "zoom",       "gridlines",  "defaults",   "colWidths",  "rowHeights",
    "hiddenCols", "hiddenRows", "merged",     "cells",      "styles",     "conditionalFormatting",
    "dataValidations", "pageSetup", "tables", "autofilters", "definedNames", "comments",
    "autofilter", "arrayFormulas"};

// The result kSheetKeyCount means the key is unknown, and sheetFromJson then carries the member
// along as an extra one.
std::size_t sheetKeyOf(std::string_view key) {
  for (std::size_t i = 0; i < kSheetKeys.size(); ++i) {
    if (kSheetKeys[i] == key) return i;
  }
  return kSheetKeyCount;
}

// The position is printed as it was given; validateWorkbookJson counts from 0, so the first sheet
// is "La hoja 0".
std::string sheetMessage(std::size_t position, std::string_view rest) {
  return "La hoja " + std::to_string(position) + std::string(rest);
}

bool isNonEmptyString(const Json* value) {
  return value != nullptr && value->kind() == Kind::String && !value->stringValue().empty();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional fraction (either side of the point may be empty, not both) and an optional
// exponent: the unsigned decimal form, with nothing before or after it.
bool isPlainUnsignedNumber(std::string_view text) {
  std::size_t i = 0;
  // Counts the digits on both sides of the point together, which is how ".5" and "5." pass while
  // "." and the empty text fail.
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    // An exponent needs at least one digit: "1e3" passes, "1e" and "1e+" do not.
    if (i == start) return false;
  }
  // Anything left over makes the text fail: "12px" stops at position 2 of 4.
  return i == text.size();
}

// The ranges that view and size values are brought into.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;
constexpr double kMaxSizePixels = 1'000'000.0;

// A missing member arrives as null, so null and absence are treated alike and give no note.
bool present(const Json& value) { return value.kind() != Kind::Null; }

// A member of the expected kind, or its fallback with a note when it is there but of another kind.
bool expect(const Json& value, Kind kind, std::string_view key, std::string_view expected, DocumentNotes* notes) {
  if (value.kind() == kind) return true;
  if (notes != nullptr && present(value)) notes->ignoredInSheet(key, expected);
  return false;
}

// A number brought into [low, high] (an infinity too), with a note when that changed it; a member of
// another kind gives the fallback, with a note unless it is absent.
double numberIn(const Json& value, double fallback, double low, double high, std::string_view key,
                DocumentNotes* notes) {
  if (!expect(value, Kind::Number, key, DocumentNotes::kNumber, notes)) return fallback;
  const double x = value.asNumber(fallback);
  // With the zoom limits, 9 becomes 4 and 0.05 becomes 0.1, each with a note; 1.5 stays and gives
  // none.
  const double kept = std::clamp(x, low, high);
  if (kept != x && notes != nullptr) notes->adjustedInSheet(key);
  return kept;
}

std::int32_t countIn(const Json& value, std::int32_t high, std::string_view key, DocumentNotes* notes) {
  // Rounds after clamping: 2.6 gives 3 without a note, while -1 gives 0 with one. `high` is a
  // whole 32-bit number, so the rounded value cannot exceed it and the cast fits.
  return static_cast<std::int32_t>(std::round(numberIn(value, 0, 0, high, key, notes)));
}

// A hidden row or column number: a number, or a text holding a plain unsigned one, that is whole and
// lies in 1..2147483647.
std::optional<std::int32_t> hiddenIndex(const Json& element) {
  double number = 0;
  if (element.kind() == Kind::Number) {
    number = element.asNumber(0.0);
  } else if (element.kind() == Kind::String && isPlainUnsignedNumber(element.stringValue())) {
    number = core::stringToNumber(element.stringValue());
  } else {
    return std::nullopt;
  }
  // Has to precede the cast, because converting a double outside the 32-bit range is undefined
  // behaviour. 0 and 2.5 are turned away as well.
  if (!std::isfinite(number) || number != std::floor(number) || number < 1 || number > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// Rewrites a legacy {"r1","c1","r2","c2"} range of a filter object to its A1 text when the
// coordinates describe a range inside the sheet; anything else is left as it is.
void rewriteLegacyFilterRange(Json& filter) {
  Json* range = filter.find("range");
  // A range that is already text needs no work, so running this on a current document changes
  // nothing.
  if (range == nullptr || range->kind() != Kind::Object) return;
  const auto parsed = filterRangeFromJson(filter);
  // Both tests come before the member is overwritten: with a corner missing or outside the sheet,
  // the original object stays as the document gave it.
  if (!parsed || !core::checkRangeBounds(*parsed).ok()) return;
  auto text = core::rangeToA1(*parsed, true);
  if (text.ok()) *range = Json(std::move(text).value());
}

void readCells(model::Sheet& sheet, Json& cells, DocumentNotes* notes) {
  // Another kind is skipped without a note. Validation lets an empty array through as "no cells",
  // and such a sheet simply stays empty.
  if (cells.kind() != Kind::Object) return;
  for (Json::Member& member : cells.objectMembers()) {
    const auto ref = core::parseCellRef(member.first);
    if (ref.ok()) {
      std::uint8_t issues = 0;
      // The bits in `issues` are what cellFromJson reports about this one cell, so the variable
      // starts at zero for each member.
      sheet.setCell(ref.value().row, ref.value().col, model::cellFromJson(member.second, &issues));
      if (notes != nullptr) notes->cell(issues);
    } else if (notes != nullptr) {
      // A key that is no cell address loses its cell; it is counted, not treated as an error, so
      // the rest of the sheet is still read.
      notes->cellOutsideSheet();
    }
    member.second = Json();  // the cell object is no longer needed: release it now
  }
  // Releases the member list itself and its address keys, which the loop above leaves in place.
  cells = Json();
}

// A style index that names no style of the sheet shows the default style everywhere: it is stored so.
// The walk only reads (a number cell stays in its compact entry); the few cells found are rewritten after.
void dropMissingStyles(model::Sheet& sheet, DocumentNotes* notes) {
  // Both the styles and the cells must be in their final place before this runs. With three
  // styles, indexes 0 to 2 are kept, and 3 or -1 is replaced by 0.
  const std::size_t styles = sheet.styles.size();
  // The positions are collected first so that the store is not changed while peekEach is walking
  // it.
  std::vector<model::CellKey> missing;
  sheet.cells.peekEach([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (cell.styleIndex < 0 || static_cast<std::size_t>(cell.styleIndex) >= styles) missing.push_back({row, col});
  });
  model::Cell scratch;
  for (const model::CellKey& key : missing) {
    // Works on a copy, so that only the style index changes and the cell's other fields go back as
    // they were.
    model::Cell cell = *sheet.cells.peek(key.row, key.col, scratch);
    cell.styleIndex = 0;
    sheet.cells.assign(key.row, key.col, std::move(cell));
  }
  if (notes != nullptr && !missing.empty()) notes->cellsWithoutStyle(missing.size());
}

// Whether a width key names a column: its letters (any case) or its number, as the readers of widths
// take them.
bool namesColumn(std::string_view key) {
  // The empty test is needed because all_of is true for an empty text, which would then reach stoi
  // and throw.
  if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return isDigit(c); })) {
    // At most five digits are accepted, which keeps stoi within its range: "00012" names column
    // 12, "000012" names none.
    return key.size() <= 5 && std::stoi(std::string(key)) >= 1 && std::stoi(std::string(key)) <= core::kMaxColumns;
  }
  return key.size() <= 3 && core::parseColumnLetters(key).ok();
}

// Whether a height key names a row: after blanks, the digits it starts with give a row of the sheet.
bool namesRow(std::string_view key) {
  std::size_t i = 0;
  while (i < key.size() && (key[i] == ' ' || key[i] == '\t')) ++i;
  // Digits are added only while the value is within the row limit, so a very long run of digits
  // ends the loop early and cannot overflow.
  std::int64_t row = 0;
  const std::size_t start = i;
  while (i < key.size() && isDigit(key[i]) && row <= core::kMaxRows) row = row * 10 + (key[i++] - '0');
  // Text after the digits does not matter: " 12abc" names row 12. A key without digits, or whose
  // number is 0, names none.
  return i > start && row >= 1 && row <= core::kMaxRows;
}

model::AxisSizes sizesFromJson(const Json& value, std::string_view key, bool rows, DocumentNotes* notes) {
  if (!expect(value, Kind::Object, key, DocumentNotes::kObject, notes)) return {};
  model::AxisSizes map = sizeMapFromJson(value);
  // At first this counts both the entries that sizeMapFromJson refused and the repeats of a key,
  // which the map holds once. The repeats are taken off again further down.
  std::uint64_t dropped = value.size() - map.size();
  bool adjusted = false;
  for (auto entry = map.begin(); entry != map.end();) {
    if (!(rows ? namesRow(entry->first) : namesColumn(entry->first))) {
      // erase returns the next entry, so the loop must not advance on this path.
      entry = map.erase(entry);
      ++dropped;
      continue;
    }
    const double kept = std::clamp(entry->second, 0.0, kMaxSizePixels);
    // Remembers whether some size was changed, so that the sheet reports the key once however many
    // sizes were clamped.
    adjusted = adjusted || kept != entry->second;
    entry->second = kept;
    ++entry;
  }
  if (notes != nullptr) {
    // Repeated keys count once in the map: only what the document held beyond them was dropped.
    std::set<std::string_view> keys;
    for (const auto& [name, size] : value.members()) keys.insert(name);
    // For widths {"A":10, "A":20, "B":"x", "0":5} the map first holds A and 0, so 2 are missing;
    // "0" names no column, which makes 3; four members with three distinct keys take 1 off. The 2
    // reported are "B" and "0".
    dropped -= value.size() - keys.size();
    notes->droppedElements(key, dropped);
    if (adjusted) notes->adjustedInSheet(key);
  }
  return map;
}

std::vector<std::string> stringsFromJson(const Json& value, std::string_view key, DocumentNotes* notes) {
  if (!expect(value, Kind::Array, key, DocumentNotes::kArray, notes)) return {};
  std::vector<std::string> list = stringList(value);
  // What stringList skipped is the difference in length: ["A1", 5, "B2"] keeps two texts and
  // reports one dropped.
  if (notes != nullptr) notes->droppedElements(key, value.size() - list.size());
  return list;
}

std::set<std::int32_t> indexesFromJson(const Json& value, std::string_view key, DocumentNotes* notes) {
  if (!expect(value, Kind::Array, key, DocumentNotes::kArray, notes)) return {};
  std::set<std::int32_t> set;
  // Counted apart because the set merges equal indexes and its size would mistake a repeat for a
  // loss: [3, "3", 0] gives {3} with one dropped, the 0.
  std::uint64_t dropped = 0;
  for (const Json& element : value.elements()) {
    if (const auto index = hiddenIndex(element)) {
      set.insert(*index);
    } else {
      ++dropped;
    }
  }
  if (notes != nullptr) notes->droppedElements(key, dropped);
  return set;
}

Json selectionsToJson(const std::vector<std::string>& list) { return Json::fromStrings(list); }

Json freezeToJson(const model::FrozenPanes& freeze) { return Json{{"rows", freeze.rows}, {"cols", freeze.cols}}; }

Json defaultsToJson(const model::Sheet& sheet) {
  return Json{{"colWidth", sheet.defaultColWidth}, {"rowHeight", sheet.defaultRowHeight}};
}

// `whole`: with the sheet's conditional formats, validations and extra members; else empty arrays in
// the place of the first two, and none of the others.
Json sheetObject(const model::Sheet& sheet, Json cells, bool whole) {
  Json out = Json::object();
  auto& members = out.objectMembers();
  // With `whole` false the extra members are not appended here, so no room is made for them.
  members.reserve(kSheetKeyCount + (whole ? sheet.extra.size() : 0));
  members.emplace_back("id", Json(sheet.id));
  members.emplace_back("name", Json(sheet.name));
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
  members.emplace_back("conditionalFormatting", whole ? arrayOrEmpty(sheet.conditionalFormatting) : Json::array());
  members.emplace_back("dataValidations", whole ? arrayOrEmpty(sheet.dataValidations) : Json::array());
  members.emplace_back("pageSetup", sheet.pageSetup);
  members.emplace_back("tables", arrayOrEmpty(sheet.tables));
  // The model holds a single filter but the document has a list, so it is written with one element
  // or none; sheetFromJson takes the first one back.
  Json filters = Json::array();
  if (sheet.autofilter.kind() != Kind::Null) filters.pushBack(sheet.autofilter);
  members.emplace_back("autofilters", std::move(filters));
  members.emplace_back("definedNames", objectOrEmpty(sheet.definedNames));
  members.emplace_back("comments", objectOrEmpty(sheet.comments));
  // Only where there are some, so that the documents of other sheets stay as they were.
  if (sheet.arrayFormulas.kind() == Kind::Object && !sheet.arrayFormulas.empty()) {
    members.emplace_back("arrayFormulas", sheet.arrayFormulas);
  }
  // Comes after all the known members so that these keep their places and win over an extra member
  // of the same name.
  if (whole) appendMissingMembers(out, sheet.extra);
  return out;
}

}  // namespace

core::Result<void> validateSheetJson(const Json& sheet, std::size_t position) {
  using R = core::Result<void>;
  if (sheet.kind() != Kind::Object && sheet.kind() != Kind::Array) {
    return R::failure(sheetMessage(position, " no es un objeto"));
  }
  // The order of the checks decides which message a sheet with several problems gets: the id
  // first, then the name, then the cells.
  if (!isNonEmptyString(sheet.find("id"))) return R::failure(sheetMessage(position, " no tiene \"id\""));
  if (!isNonEmptyString(sheet.find("name"))) return R::failure(sheetMessage(position, " no tiene \"name\""));
  const Json* cells = sheet.find("cells");
  if (cells != nullptr && cells->kind() == Kind::Object) return R::success();
  if (cells != nullptr && cells->kind() == Kind::Array) {
    // An empty array is accepted in place of an empty object, since it loses nothing; one with
    // elements has no addresses to put its cells at and is refused.
    if (cells->empty()) return R::success();
    return R::failure("\"cells\" de la hoja " + std::to_string(position) + " debe ser un objeto dirección → celda");
  }
  return R::failure(sheetMessage(position, " no tiene \"cells\" (objeto)"));
}

model::Sheet sheetFromJson(Json source, DocumentNotes* notes) {
  // Passes an empty store, which tells the other overload to keep the cells it finds in the
  // object's own "cells" member.
  return sheetFromJson(std::move(source), model::CellStore(), notes);
}

model::Sheet sheetFromJson(Json source, model::CellStore&& cells, DocumentNotes* notes) {
  model::Sheet sheet;
  // One pass sorts the members into the known ones and the extra ones (moved, in document order).
  std::array<Json*, kSheetKeyCount> known{};
  if (source.kind() == Kind::Object) {
    // The pointers collected here lead into `source`, which this function owns and whose member
    // list it leaves in place until it returns. Of a repeated known key, the later member counts.
    for (Json::Member& member : source.objectMembers()) {
      const std::size_t key = sheetKeyOf(member.first);
      if (key < kSheetKeyCount) {
        known[key] = &member.second;
      } else {
        sheet.extra.objectMembers().emplace_back(std::move(member.first), std::move(member.second));
      }
    }
  }
  static const Json kNull;
  const auto at = [&](SheetKey key) -> const Json& { return known[key] != nullptr ? *known[key] : kNull; };

  if (at(kId).kind() == Kind::String) sheet.id = at(kId).stringValue();
  sheet.name = stringOr(at(kName), "Hoja1");
  if (expect(at(kTabColor), Kind::String, "tabColor", DocumentNotes::kText, notes)) {
    sheet.tabColor = at(kTabColor).stringValue();
  }
  if (expect(at(kState), Kind::String, "state", DocumentNotes::kText, notes)) {
    // A text that names no state leaves the sheet's initial state. This note and the one for a
    // wrong kind exclude each other, so a sheet counts once under "state".
    if (const auto state = model::parseSheetState(at(kState).stringValue())) {
      sheet.state = *state;
    } else if (notes != nullptr) {
      notes->ignoredInSheet("state", "\"visible\", \"hidden\" ni \"veryHidden\"");
    }
  }
  if (expect(at(kActiveCell), Kind::String, "activeCell", DocumentNotes::kText, notes)) {
    sheet.activeCell = at(kActiveCell).stringValue();
  }
  // An empty result, whether from a missing member or from a list without texts, keeps the
  // selection a new sheet starts with.
  if (auto selections = stringsFromJson(at(kSelections), "selections", notes); !selections.empty()) {
    sheet.selections = std::move(selections);
  }

  if (expect(at(kFreeze), Kind::Object, "freeze", DocumentNotes::kObject, notes)) {
    // A "freeze" object without "rows" or "cols" gives 0 for the missing one, with no note.
    sheet.freeze.rows = countIn(at(kFreeze)["rows"], core::kMaxRows, "freeze.rows", notes);
    sheet.freeze.cols = countIn(at(kFreeze)["cols"], core::kMaxColumns, "freeze.cols", notes);
  }
  sheet.zoom = numberIn(at(kZoom), 1.0, kMinZoom, kMaxZoom, "zoom", notes);
  if (expect(at(kGridlines), Kind::Bool, "gridlines", DocumentNotes::kBoolean, notes)) {
    sheet.gridlines = at(kGridlines).asBool(true);
  }
  if (expect(at(kDefaults), Kind::Object, "defaults", DocumentNotes::kObject, notes)) {
    sheet.defaultColWidth = numberIn(at(kDefaults)["colWidth"], 64.0, 0, kMaxSizePixels, "defaults.colWidth", notes);
    sheet.defaultRowHeight = numberIn(at(kDefaults)["rowHeight"], 20.0, 0, kMaxSizePixels, "defaults.rowHeight", notes);
  }

  sheet.colWidths = sizesFromJson(at(kColWidths), "colWidths", false, notes);
  sheet.rowHeights = sizesFromJson(at(kRowHeights), "rowHeights", true, notes);
  sheet.hiddenCols = indexesFromJson(at(kHiddenCols), "hiddenCols", notes);
  sheet.hiddenRows = indexesFromJson(at(kHiddenRows), "hiddenRows", notes);
  sheet.merged = stringsFromJson(at(kMerged), "merged", notes);

  // An empty list is not applied, so the sheet keeps the style table it was created with.
  if (expect(at(kStyles), Kind::Array, "styles", DocumentNotes::kArray, notes) && !at(kStyles).empty()) {
    sheet.setStyles(model::StyleTable(at(kStyles).elements()));
  }
  if (known[kCells] != nullptr) readCells(sheet, *known[kCells], notes);
  // Cells read by the streaming pass replace whatever the object held. An empty store is not moved
  // in, as it would wipe the cells that readCells has just set.
  if (!cells.empty()) sheet.cells = std::move(cells);
  // Runs after both sources of cells and after the styles, so one check covers cells from either
  // route.
  dropMissingStyles(sheet, notes);

  const auto take = [&](SheetKey key) -> Json { return known[key] != nullptr ? std::move(*known[key]) : Json(); };
  const auto takeIf = [&](SheetKey key, Kind kind, std::string_view expected) -> Json {
    // The kind is checked before the value is moved. A member of another kind gives null, which
    // the arrayOrEmpty and objectOrEmpty calls below turn into an empty value of the right kind.
    return expect(at(key), kind, kSheetKeys[key], expected, notes) ? take(key) : Json();
  };
  sheet.conditionalFormatting = arrayOrEmpty(takeIf(kConditionalFormatting, Kind::Array, DocumentNotes::kArray));
  sheet.dataValidations = arrayOrEmpty(takeIf(kDataValidations, Kind::Array, DocumentNotes::kArray));
  sheet.tables = arrayOrEmpty(takeIf(kTables, Kind::Array, DocumentNotes::kArray));
  if (at(kPageSetup).truthy()) sheet.pageSetup = take(kPageSetup);

  if (at(kAutofilters).kind() == Kind::Array && !at(kAutofilters).empty()) {
    // Only the front element is moved out, since the model has room for one filter.
    sheet.autofilter = std::move(known[kAutofilters]->arrayElements().front());
  } else {
    // Called only for its note, and its result is not needed. An empty array also comes this way:
    // it gives no note and lets the legacy key supply the filter.
    expect(at(kAutofilters), Kind::Array, "autofilters", DocumentNotes::kArray, notes);
    if (known[kAutofilter] != nullptr) sheet.autofilter = take(kAutofilter);
  }
  // Placed after both branches because a filter from either key may hold its range as coordinates.
  rewriteLegacyFilterRange(sheet.autofilter);

  sheet.definedNames = objectOrEmpty(takeIf(kDefinedNames, Kind::Object, DocumentNotes::kObject));
  sheet.comments = objectOrEmpty(takeIf(kComments, Kind::Object, DocumentNotes::kObject));
  sheet.arrayFormulas = objectOrEmpty(takeIf(kArrayFormulas, Kind::Object, DocumentNotes::kObject));
  return sheet;
}

Json cellsToJson(const model::Sheet& sheet) {
  Json cells = Json::object();
  auto& members = cells.objectMembers();
  members.reserve(sheet.cellCount());
  sheet.peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    // The address is rebuilt from the cell's position in the form that readCells parses, so a
    // document written here can be read back.
    members.emplace_back(core::columnLetters(col) + std::to_string(row), model::cellToJson(cell));
  });
  return cells;
}

Json sheetToJson(const model::Sheet& sheet) { return sheetObject(sheet, cellsToJson(sheet), true); }

// Leaves an empty "cells" object in its usual place among the members, for a writer that supplies
// the cells itself.
Json sheetToJsonWithoutCells(const model::Sheet& sheet) { return sheetObject(sheet, Json::object(), false); }

std::vector<std::string> stringList(const Json& value) {
  std::vector<std::string> out;
  for (const Json& element : value.elements()) {
    // Skips other kinds silently; a caller that reports losses compares the lengths, as
    // stringsFromJson does.
    if (element.kind() == Kind::String) out.push_back(element.stringValue());
  }
  return out;
}

model::AxisSizes sizeMapFromJson(const Json& value) {
  model::AxisSizes map;
  for (const auto& [key, size] : value.members()) {
    // The last of several equal keys wins. An infinite size is dropped here, not clamped, so
    // sizesFromJson counts it among the dropped elements, while numberIn brings an infinity to its
    // limit.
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

Json indexSetToJson(const std::set<std::int32_t>& set) {
  Json out = Json::array();
  auto& elements = out.arrayElements();
  elements.reserve(set.size());
  // A std::set is walked in ascending order, so the same hidden rows or columns always give the
  // same text.
  for (const std::int32_t index : set) elements.emplace_back(index);
  return out;
}

std::optional<core::Range> filterRangeFromJson(const Json& filter) {
  const Json& range = filter["range"];
  if (range.kind() != Kind::Object) return std::nullopt;
  const Json* corners[] = {range.find("r1"), range.find("c1"), range.find("r2"), range.find("c2")};
  for (const Json* corner : corners) {
    // All four corners must be numbers; a single missing one gives no range. The zeros passed to
    // asNumber below are therefore not used as fallbacks.
    if (corner == nullptr || corner->kind() != Kind::Number) return std::nullopt;
  }
  auto built = core::rangeFromCoordinates(corners[0]->asNumber(0), corners[1]->asNumber(0), corners[2]->asNumber(0),
                                          corners[3]->asNumber(0));
  // Coordinates that rangeFromCoordinates refuses also give no range, so callers have just one
  // failure case to handle.
  if (!built.ok()) return std::nullopt;
  return built.value();
}

}  // namespace brivane::io
