// The larger pieces most templates share: title and subtitle bands, tables with typed columns, row
// formulas and a total row, the VAT totals of an invoice, the customer block and signature lines. They
// write only through the cell and range members, so every template lays them out the same way.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "templates/template_addresses.h"
#include "templates/template_book.h"

namespace brivane::templates {
namespace {

using core::Json;

using KindPreset = std::pair<std::string_view, std::string_view>;

// Maps a column's kind to the preset of its data cells. Kinds not listed fall back to "texto" in
// addTable. The preset names must exist in the preset list, since StyleRef::named is only resolved
// when a cell is written.
constexpr std::array<KindPreset, 11> kColumnKindPresets = {{{"text", "texto"},
                                                            {"center", "centro"},
                                                            {"money", "moneda"},
                                                            {"money0", "moneda0"},
                                                            {"int", "entero"},
                                                            {"num", "numero"},
                                                            {"nota", "nota1"},
                                                            {"pct", "pct"},
                                                            {"pct0", "pct0"},
                                                            {"date", "fecha"},
                                                            {"general", "texto"}}};

// Kinds without an entry, such as "text" or "date", take the plain "total" preset. "pct0" shares
// "totalPct", so its total shows two decimals although its rows show none.
constexpr std::array<KindPreset, 6> kTotalPresets = {{{"money", "totalMoneda"},
                                                      {"money0", "totalMoneda0"},
                                                      {"int", "totalEntero"},
                                                      {"num", "totalNumero"},
                                                      {"pct", "totalPct"},
                                                      {"pct0", "totalPct"}}};

// N is a template parameter because the two tables differ in length. The returned view points at a
// string literal or at the caller's fallback, so it needs no copy.
template <std::size_t N>
std::string_view presetFor(const std::array<KindPreset, N>& table, std::string_view kind, std::string_view fallback) {
  for (const auto& [key, preset] : table) {
    if (key == kind) return preset;
  }
  return fallback;
}

// The spec a data cell receives: the given value, or the column's formula, with row placeholders filled.
CellSpec dataSpec(const TableColumn& column, const CellSpec* given, std::int32_t row, std::int32_t firstRow,
                  std::int32_t lastRow) {
  CellSpec spec = given != nullptr ? *given : CellSpec{};
  // The column's formula only fills a cell that has no value. A given number, even 0, wins over
  // it, and an empty text suppresses it and ends up blank below.
  if (spec.kind == CellSpec::None && !column.defaultFormula.empty()) spec = CellSpec::ofFormula(column.defaultFormula);
  if (spec.kind == CellSpec::Formula) {
    spec = CellSpec::ofFormula(expandRowPlaceholders(spec.text, row, firstRow, lastRow));
  } else if (spec.kind == CellSpec::Raw && spec.formula.kind() == Json::Kind::String) {
    spec = CellSpec::ofFormula(expandRowPlaceholders(spec.formula.stringValue(), row, firstRow, lastRow));
  }
  // A cell left without a value, or with an empty text, becomes an explicit blank, so addTable
  // never passes a None spec on to setValue.
  if (spec.kind == CellSpec::None || (spec.kind == CellSpec::Text && spec.text.empty())) spec = CellSpec::blank();
  return spec;
}

}  // namespace

// The text goes into column A first, then the row is merged up to lastColumn. The same preset is
// given to both steps so that the whole band has the fill, not just its first cell.
TemplateSheet& TemplateSheet::addTitle(std::string text, std::string_view lastColumn, const TitleRow& placement) {
  setText(addressAt("A", placement.row), std::move(text), StyleRef::named("titulo"));
  mergeRow(placement.row, "A", lastColumn, StyleRef::named("titulo"));
  return setRowHeight(placement.row, placement.height);
}

// Works like addTitle, but only the row of the placement is used; its height is not read.
TemplateSheet& TemplateSheet::addSubtitle(std::string text, std::string_view lastColumn, const TitleRow& placement) {
  setText(addressAt("A", placement.row), std::move(text), StyleRef::named("subtitulo"));
  return mergeRow(placement.row, "A", lastColumn, StyleRef::named("subtitulo"));
}

// Writes the header, then the data rows, then an optional total row, and returns where they ended
// up so the caller can place what follows. In the monthly budget, header row 4 with three data
// rows gives firstRow 5, lastRow 7, totalRow 8 and nextRow 9.
TableResult TemplateSheet::addTable(std::int32_t headerRow, const std::vector<TableColumn>& columns,
                                    const std::vector<std::vector<CellSpec>>& rows, const TableOptions& options) {
  // An invalid start column throws here, before anything has been written.
  const std::int32_t c0 = columnIndex(options.startColumn);
  const auto columnAt = [c0](std::size_t i) { return c0 + static_cast<std::int32_t>(i); };

  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TableColumn& column = columns[i];
    setValue(cellAddress(headerRow, columnAt(i)), CellSpec::ofText(column.header),
             column.headerStyle.kind != 0 ? column.headerStyle : StyleRef::named("cabecera"));
    // Width 0 leaves the column as it is. A second table below the first passes 0 to keep the
    // widths the first one set, since widths belong to the sheet's columns and not to a table.
    if (!(column.width == 0)) colWidths.set(core::columnLetters(columnAt(i)), column.width);
  }
  if (options.headerHeight != 0) setRowHeight(headerRow, options.headerHeight);

  const std::int32_t firstRow = headerRow + 1;
  // Extra rows come after the given ones and hold only column formulas or blanks, ready to be
  // filled in. They count towards lastRow, so {r2} and the sums include them. A negative count is
  // taken as 0.
  const std::int32_t dataRows = static_cast<std::int32_t>(rows.size()) + std::max(options.extraRows, 0);
  const std::int32_t lastRow = headerRow + dataRows;
  for (std::int32_t k = 0; k < dataRows; ++k) {
    const std::int32_t row = firstRow + k;
    const std::vector<CellSpec>* values = static_cast<std::size_t>(k) < rows.size() ? &rows[k] : nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TableColumn& column = columns[i];
      const StyleRef style = column.cellStyle.kind != 0
                                 ? column.cellStyle
                                 : StyleRef::named(presetFor(kColumnKindPresets, column.kind, "texto"));
      // A row may hold fewer specs than there are columns; the missing ones count as no value. The
      // budget lines give three specs for five columns, so in row 5 the fourth becomes "=C5-B5"
      // from "=C{r}-B{r}" and the fifth stays blank until the caller writes its share formula.
      const CellSpec* given = values != nullptr && i < values->size() ? &(*values)[i] : nullptr;
      setValue(cellAddress(row, columnAt(i)), dataSpec(column, given, row, firstRow, lastRow), style);
    }
  }

  // Without a total row, totalRow stays empty and nextRow is the row right below the data.
  TableResult result{firstRow, lastRow, std::nullopt, lastRow + 1};
  if (options.totalLabel.empty()) return result;

  const std::int32_t totalRow = lastRow + 1;
  // The label column is a column of the sheet, not a position within the table. If it lies outside
  // the table's columns, no cell matches it and the label is not written.
  const std::int32_t labelColumn = options.totalLabelColumn.empty() ? c0 : columnIndex(options.totalLabelColumn);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TableColumn& column = columns[i];
    const std::string address = cellAddress(totalRow, columnAt(i));
    const StyleRef totalStyle = StyleRef::named(presetFor(kTotalPresets, column.kind, "total"));
    // The label is tested first, so a total declared for that column is ignored.
    if (columnAt(i) == labelColumn) {
      setText(address, options.totalLabel, StyleRef::named("total"));
    } else if (column.total == "sum") {
      const std::string letters = core::columnLetters(columnAt(i));
      // The sum stops at lastRow and so leaves out its own cell: for column B of rows 5 to 7 it is
      // "=SUMA(B5:B7)" in B8.
      setFormula(address, "=SUMA(" + columnRange(letters, firstRow, lastRow) + ")", totalStyle);
    } else if (!column.total.empty()) {
      // Here {r} stands for the total row, so a ratio can be taken from the totals themselves:
      // "=C{r}/B{r}" becomes "=C8/B8" when the total is on row 8.
      setFormula(address, expandRowPlaceholders(column.total, totalRow, firstRow, lastRow), totalStyle);
    } else {
      // Columns without a total still get the style, which keeps the total row's band unbroken.
      setValue(address, CellSpec::blank(), StyleRef::named("total"));
    }
  }
  result.totalRow = totalRow;
  result.nextRow = lastRow + 2;
  return result;
}

// The three formulas build on each other. With firstRow 20, value column "F" and range "F11:F16",
// F20 is "=SUMA(F11:F16)", F21 is "=F20*19%", F22 is "=F20+F21", and the result is 23.
std::int32_t TemplateSheet::addTotalsWithVat(std::int32_t firstRow, std::string_view valueColumn,
                                             std::string_view sumRange, std::string_view labelColumn) {
  // Without a label column the labels go just left of the values, so the value column must then be
  // B or later.
  const std::string label =
      labelColumn.empty() ? core::columnLetters(columnIndex(valueColumn) - 1) : std::string(labelColumn);
  const std::string subtotal = addressAt(valueColumn, firstRow);
  const std::string vat = addressAt(valueColumn, firstRow + 1);
  setText(addressAt(label, firstRow), "Subtotal", StyleRef::named("etiquetaDer"));
  setFormula(subtotal, "=SUMA(" + std::string(sumRange) + ")", StyleRef::named("monedaLibre"));
  setText(addressAt(label, firstRow + 1), "IVA (19 %)", StyleRef::named("etiquetaDer"));
  // The rate is part of the formula and is repeated in the label text above; the two have to
  // change together.
  setFormula(vat, "=" + subtotal + "*19%", StyleRef::named("monedaLibre"));
  setText(addressAt(label, firstRow + 2), "TOTAL", StyleRef::named("total"));
  setFormula(addressAt(valueColumn, firstRow + 2), "=" + subtotal + "+" + vat, StyleRef::named("totalMoneda"));
  return firstRow + 3;
}

// The rows are fixed: customer data in A4 to A8, document data in rows 4 to 7 of the header's two
// columns. The number on row 4 is written to the column after the label, the other values to
// valueColumn, so the two columns must be adjacent for the values to line up.
void TemplateSheet::addCustomerBlock(double issueDate, const DocumentHeader& header) {
  const std::string& l = header.labelColumn;
  const std::string& v = header.valueColumn;
  const StyleRef labelStyle = StyleRef::named("etiquetaDer");
  setText("A4", "Datos del cliente", StyleRef::named("etiqueta"));
  setText("A5", "[Nombre o razón social]");
  setText("A6", "[NIF / CIF]");
  setText("A7", "[Dirección · Ciudad]");
  setText("A8", "[Teléfono · cliente@correo.example]");
  setLabeledValue(addressAt(l, 4), header.numberLabel, CellSpec::ofText("[2026-001]"), StyleRef::named("centro"),
                  labelStyle);
  setText(addressAt(l, 5), "Fecha", labelStyle);
  setCell(addressAt(v, 5), "d", Json(issueDate), Json(), StyleRef::named("fecha"));
  setText(addressAt(l, 6), header.dueLabel, labelStyle);
  // The due date is a formula on the issue date cell, so it follows when that date is edited. With
  // value column "F" and 30 days it is "=F5+30".
  setFormula(addressAt(v, 6), "=" + v + "5+" + std::to_string(header.dueDays), StyleRef::named("fecha"));
  setText(addressAt(l, 7), "Forma de pago", labelStyle);
  setText(addressAt(v, 7), "Transferencia", StyleRef::named("centro"));
}

// The signature line itself is the top border of the "firma" preset. Each column takes two rows:
// row for the name and row + 1 for the position.
void TemplateSheet::addSignatureBlock(std::int32_t row, const std::vector<std::string>& columns) {
  for (const std::string& column : columns) {
    setText(addressAt(column, row), "[Nombre y firma]", StyleRef::named("firma"));
    setText(addressAt(column, row + 1), "[Cargo · NIF]", StyleRef::named("nota"));
  }
}

}  // namespace brivane::templates
