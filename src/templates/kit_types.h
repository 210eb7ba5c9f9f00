// The arguments and results of the kit's writing operations: values to write, row and column layouts,
// tables, title rows, the document header of a customer block and the prompt of a drop-down list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "templates/style_ref.h"

namespace brivane::templates {

// One value to write into a cell.
struct CellSpec {
  enum Kind : std::int32_t { None = 0, Blank = 1, Text = 2, Number = 3, Boolean = 4, Formula = 5, Raw = 6 };

  std::int32_t kind = None;
  std::string text;  // Text: the text; Formula: the formula; Raw: the cell type ("" means "s")
  double number = 0;
  bool flag = false;
  StyleRef style;  // Formula and Raw: the cell's own style, overriding the one the operation passes
  core::Json value;
  core::Json formula;  // Raw: a formula text, or null

  static CellSpec blank() { return CellSpec{Blank, {}, 0, false, {}, {}, {}}; }
  static CellSpec ofText(std::string text) { return CellSpec{Text, std::move(text), 0, false, {}, {}, {}}; }
  static CellSpec ofNumber(double number) { return CellSpec{Number, {}, number, false, {}, {}, {}}; }
  static CellSpec ofFormula(std::string text, StyleRef style = {}) {
    return CellSpec{Formula, std::move(text), 0, false, std::move(style), {}, {}};
  }
};

struct RowOptions {
  std::string firstColumn = "A";
  StyleRef style = StyleRef::named("cabecera");
  std::int32_t height = 22;  // 0 leaves the row's height alone
};

struct ColumnWidth {
  std::string letters;
  double width = 0;
};

struct TitleRow {
  std::int32_t row = 1;
  std::int32_t height = 0;
};

struct TableColumn {
  std::string header;
  std::string kind = "text";  // picks the data and total styles; "" counts as "text"
  double width = 0;           // 0 leaves the column's width alone
  std::string defaultFormula;  // written into data cells given no value; "{r}", "{r1}", "{r2}" follow the row
  std::string total;           // "" none, "sum", or a formula template for the total row
  StyleRef cellStyle;          // kind 0: by the column kind
  StyleRef headerStyle;        // kind 0: "cabecera"

  static TableColumn of(std::string header, std::string kind, double width, std::string defaultFormula = {},
                        std::string total = {}) {
    return TableColumn{std::move(header), std::move(kind), width, std::move(defaultFormula), std::move(total), {}, {}};
  }
};

struct TableOptions {
  std::string startColumn = "A";
  std::int32_t extraRows = 0;  // empty data rows after the given ones
  std::string totalLabel;      // "" writes no total row
  std::string totalLabelColumn;  // "" the first column
  std::int32_t headerHeight = 22;  // 0 leaves the header row's height alone
};

struct TableResult {
  std::int32_t firstRow = 0;
  std::int32_t lastRow = 0;  // equals the header row when the table has no data rows
  std::optional<std::int32_t> totalRow;
  std::int32_t nextRow = 0;  // the first row below the table, total row included

  friend bool operator==(const TableResult&, const TableResult&) = default;
};

// The document side of a customer block: the number's label, the due date's label and distance, and
// the two columns of labels and values.
struct DocumentHeader {
  std::string numberLabel;
  std::string dueLabel;
  std::int32_t dueDays = 0;
  std::string labelColumn;
  std::string valueColumn;
};

struct InputPrompt {
  std::string title;
  std::string message;
};

}  // namespace brivane::templates
