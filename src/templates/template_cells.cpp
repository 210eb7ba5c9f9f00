// The sheet members that write single cells, rows, styles over ranges, merges and sizes.
#include <algorithm>
#include <stdexcept>

#include "templates/template_addresses.h"
#include "templates/template_book.h"

namespace brivane::templates {
namespace {

using core::Json;

// A bounded cell range ("B2:C3" or one cell). Whole rows and columns would reach every cell of the
// sheet's limits, so they are refused like any other text that is not a range.
core::Range parseCellRange(std::string_view text) {
  // Each corner has to read as a cell before the general range parser sees the text. Without a
  // colon the whole text is the single corner; with one, the parts on both sides are trimmed and
  // tested separately, so "B2 : C3" passes this test while "B:C" does not. The error message
  // quotes the text as given, untrimmed.
  const std::string_view trimmed = core::trimSpaces(text);
  const std::size_t colon = trimmed.find(':');
  const bool cellCorners = colon == std::string_view::npos
                               ? core::splitCellRef(trimmed).has_value()
                               : core::splitCellRef(core::trimSpaces(trimmed.substr(0, colon))).has_value() &&
                                     core::splitCellRef(core::trimSpaces(trimmed.substr(colon + 1))).has_value();
  const auto range = cellCorners ? core::tryParseRange(trimmed) : std::nullopt;
  if (!range) throw std::invalid_argument("Rango inválido: " + std::string(text));
  return *range;
}

}  // namespace

// The address and the style are settled before ensureCell, so an exception from either leaves no
// half-written cell behind. All four fields are overwritten: writing to an address again replaces
// its content, its formula and its style.
TemplateSheet& TemplateSheet::setCell(std::string_view address, std::string type, Json value, Json formula,
                                      const StyleRef& style) {
  const std::string canonical = parseAddress(address);
  const std::int32_t index = resolveStyle(style);
  TemplateCell& cell = ensureCell(canonical);
  cell.type = std::move(type);
  cell.value = std::move(value);
  cell.formula = std::move(formula);
  cell.style = index;
  return *this;
}

TemplateSheet& TemplateSheet::setText(std::string_view address, std::string text, const StyleRef& style) {
  return setCell(address, "s", Json(std::move(text)), Json(), style);
}

TemplateSheet& TemplateSheet::setNumber(std::string_view address, double number, const StyleRef& style) {
  return setCell(address, "n", Json(number), Json(), style);
}

TemplateSheet& TemplateSheet::setDate(std::string_view address, double serial, const StyleRef& style) {
  return setCell(address, "d", Json(serial), Json(), style);
}

// The value stays null because no result is computed here; the cell carries the type "n" whatever
// the formula would return.
TemplateSheet& TemplateSheet::setFormula(std::string_view address, std::string formula, const StyleRef& style) {
  return setCell(address, "n", Json(), Json(std::move(formula)), style);
}

TemplateSheet& TemplateSheet::addNote(std::string_view address, std::string text) {
  return setText(address, std::move(text), StyleRef::named("nota"));
}

TemplateSheet& TemplateSheet::setValue(std::string_view address, const CellSpec& spec, const StyleRef& style) {
  // Formulas and raw cells may bring a style of their own.
  const StyleRef& own = spec.style.kind != 0 ? spec.style : style;
  switch (spec.kind) {
    case CellSpec::None:
    case CellSpec::Blank:
    case CellSpec::Text:
      // An empty text counts as a blank. A blank with a style other than index 0 becomes an empty
      // styled cell, so that borders and fills show; a blank without one writes nothing and leaves
      // whatever the address already held.
      if (spec.kind == CellSpec::Text && !spec.text.empty()) return setText(address, spec.text, style);
      if (resolveStyle(style) != 0) setCell(address, "s", Json(), Json(), style);
      return *this;
    case CellSpec::Number:
      return setCell(address, "n", Json(spec.number), Json(), style);
    case CellSpec::Boolean:
      return setCell(address, "b", Json(spec.flag), Json(), style);
    case CellSpec::Formula:
      return setFormula(address, spec.text, own);
    case CellSpec::Raw:
      // A raw spec that carries nothing but a formula text goes through setFormula and so gets the
      // type "n". Without this branch the missing type would fall back to "s" below.
      if (spec.formula.kind() == Json::Kind::String && spec.value.kind() == Json::Kind::Null && spec.text.empty()) {
        return setFormula(address, spec.formula.stringValue(), own);
      }
      return setCell(address, spec.text.empty() ? "s" : spec.text, spec.value, spec.formula, own);
    default:
      return *this;
  }
}

TemplateSheet& TemplateSheet::setLabeledValue(std::string_view address, std::string label, const CellSpec& spec,
                                              const StyleRef& valueStyle, const StyleRef& labelStyle) {
  // The value goes one column to the right of the label: a label at B4 puts its value in C4.
  const core::CellRef at = parseCellAddress(address);
  setText(address, std::move(label), labelStyle);
  return setValue(cellAddress(at.row, at.col + 1), spec, valueStyle);
}

TemplateSheet& TemplateSheet::setRow(std::int32_t row, const std::vector<CellSpec>& specs,
                                     const RowOptions& options) {
  // The position in the list decides the column: with firstColumn "B", three specs land in B, C
  // and D. A blank spec still uses up its column, which is how a row leaves a gap.
  const std::int32_t first = columnIndex(options.firstColumn);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    setValue(cellAddress(row, first + static_cast<std::int32_t>(i)), specs[i], options.style);
  }
  // Height 0 means "not given" and keeps any height set earlier for the row.
  if (options.height != 0) setRowHeight(row, options.height);
  return *this;
}

// Changes the style of an existing cell only and throws for a missing one, unlike styleRange,
// which creates the cells it needs.
TemplateSheet& TemplateSheet::setStyle(std::string_view address, const StyleRef& style) {
  TemplateCell* cell = findCell(address);
  if (cell == nullptr) throw std::invalid_argument("La celda no existe: " + std::string(address));
  // Resolving may register a style, but never moves the cells.
  cell->style = resolveStyle(style);
  return *this;
}

TemplateSheet& TemplateSheet::styleRange(std::string_view text, const StyleRef& style) {
  const core::Range range = parseCellRange(text);
  // Resolved once for the whole range; new cells receive the finished index through
  // StyleRef::ofIndex.
  const std::int32_t index = resolveStyle(style);
  for (std::int32_t row = range.r1; row <= range.r2; ++row) {
    for (std::int32_t col = range.c1; col <= range.c2; ++col) {
      const std::string address = cellAddress(row, col);
      // cellIndex maps an address to a position in cells. A cell found there keeps its type, value
      // and formula and only changes style; a missing one is created blank.
      if (const auto found = cellIndex.find(address); found != cellIndex.end()) {
        cells[found->second].style = index;
      } else {
        setCell(address, "s", Json(), Json(), StyleRef::ofIndex(index));
      }
    }
  }
  return *this;
}

TemplateSheet& TemplateSheet::mergeRange(std::string_view text, const StyleRef& style) {
  const core::Range range = parseCellRange(text);
  const std::string topLeft = cellAddress(range.r1, range.c1);
  // The top-left cell holds the content of the merged area, so it must exist. If it is already
  // there its content stays, and its style changes only when one was passed.
  if (const auto found = cellIndex.find(topLeft); found != cellIndex.end()) {
    if (style.kind != 0) cells[found->second].style = resolveStyle(style);
  } else {
    setCell(topLeft, "s", Json(), Json(), style.kind != 0 ? style : StyleRef::ofIndex(0));
  }
  // Fills the rest of the area with blank styled cells: for "B2:C3" over an otherwise empty sheet
  // these are C2, B3 and C3, since B2 was made above. Cells that already exist are not restyled
  // here.
  if (style.kind != 0) {
    for (std::int32_t row = range.r1; row <= range.r2; ++row) {
      for (std::int32_t col = range.c1; col <= range.c2; ++col) {
        const std::string address = cellAddress(row, col);
        if (!cellIndex.contains(address)) setCell(address, "s", Json(), Json(), style);
      }
    }
  }
  // The text is rebuilt from the parsed corners, not copied from the argument, so the same range
  // written with extra spaces compares equal and is stored once.
  std::string merge = topLeft + ":" + cellAddress(range.r2, range.c2);
  if (std::find(merges.begin(), merges.end(), merge) == merges.end()) merges.push_back(std::move(merge));
  return *this;
}

TemplateSheet& TemplateSheet::mergeRow(std::int32_t row, std::string_view firstColumn, std::string_view lastColumn,
                                       const StyleRef& style) {
  // Equal or reversed columns are no error: the call does nothing, and the style is not applied
  // either.
  if (columnIndex(firstColumn) >= columnIndex(lastColumn)) return *this;
  return mergeRange(addressAt(firstColumn, row) + ":" + addressAt(lastColumn, row), style);
}

TemplateSheet& TemplateSheet::setRowHeight(std::int32_t row, double height) {
  rowHeights[row] = height;
  return *this;
}

TemplateSheet& TemplateSheet::setColumnWidths(const std::vector<ColumnWidth>& widths) {
  for (const ColumnWidth& width : widths) colWidths.set(width.letters, width.width);
  return *this;
}

TemplateSheet& TemplateSheet::setFreeze(std::int32_t rows, std::int32_t columns) {
  freezeRows = rows;
  freezeCols = columns;
  return *this;
}

}  // namespace brivane::templates
