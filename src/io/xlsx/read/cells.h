// One worksheet cell of an XLSX package as a model cell: its value by type, its cell format interned
// into the sheet's own style table, and its formula in the model's Spanish form (shared formulas
// shifted from their master). Also the unit conversions of sizes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/xlsx/import_limits.h"
#include "io/xlsx/read/shared_strings.h"
#include "io/xlsx/read/styles.h"
#include "io/xlsx/read/theme.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/cell.h"
#include "model/sheet.h"

namespace brivane::io {

// Days from the 1900 date system's serial of a day to the 1904 system's.
inline constexpr double kDate1904Offset = 1462.0;

// What every worksheet of one import shares.
struct XlsxReadContext {
  SharedStrings sharedStrings;
  XlsxStyleSheet styles = defaultXlsxStyleSheet();
  ThemeColors theme = defaultThemeColors();
  bool date1904 = false;
  std::int64_t maxCells = kDefaultXlsxMaxCells;
  // What is left of kMaxCopiedTextBytes for the sheets still to be read.
  std::uint64_t copiedTextBudget = kMaxCopiedTextBytes;
};

// A sheet's cell formats (the `s` of a cell) to positions in its style table, interned on first use. The
// sheet's table must hold the default style at 0, as a new sheet's does: a format whose style is the
// default maps there without being built and interned again for every sheet, which in a workbook of many
// small sheets was much of each sheet's cost.
class XlsxStyleMapper {
 public:
  XlsxStyleMapper(model::Sheet& sheet, const XlsxStyleSheet& styles) : sheet_(&sheet), styles_(&styles) {}
  std::int32_t styleIndex(std::int32_t xf);
  // The same format with the model code `look` in place of a General number format: a cell the file
  // dates shows its date or time whatever format it was given.
  std::int32_t styleIndex(std::int32_t xf, const std::string& look);

 private:
  model::Sheet* sheet_;
  const XlsxStyleSheet* styles_;
  std::unordered_map<std::int32_t, std::int32_t> indexes_;
  std::map<std::pair<std::int32_t, std::string>, std::int32_t> lookIndexes_;
};

// Cells of a sheet whose value text could not be taken as it stands, by what was made of them; each
// kind met gives one warning that names the sheet, counts the cells and names the first of them.
class CellValueNotes {
 public:
  enum Kind : std::size_t {
    kClamped,     // a number past the double's range, read as the largest double of its sign
    kNotANumber,  // NaN, read as the error #NUM!
    kNumberText,  // no number in a number cell, kept as a text
    kDateText,    // no date of the years 1 to 9999 in a dated cell, kept as a text
    kKinds,
  };
  void note(Kind kind, std::int32_t row, std::int32_t col);
  void addWarnings(std::string_view sheetName, XlsxWarningList& warnings) const;

 private:
  std::array<std::int64_t, kKinds> counts_{};
  std::array<std::vector<std::string>, kKinds> named_;  // the first cells, by address
};

// A shared formula's master: its Spanish text without "=", its position, and the import's warnings of
// its text (the functions it names that the engine lacks), which hold for every cell that shares it.
struct SharedFormula {
  std::string text;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::vector<std::string> warnings;
};
using SharedFormulaMap = std::unordered_map<std::string, SharedFormula>;

// What of a `c` element its cell is made from: its `s` and `t`, the text of its first `v`, the text and
// the `t`, `si` and `ref` of its first `f`, and its first `is`; null for what it lacks.
struct XlsxCellParts {
  const std::string* style = nullptr;
  const std::string* type = nullptr;
  const std::string* value = nullptr;
  const std::string* formula = nullptr;
  const std::string* formulaType = nullptr;
  const std::string* sharedIndex = nullptr;
  const std::string* formulaRef = nullptr;  // the `ref` of `f`: an array's range
  const XmlNode* inlineString = nullptr;
};

// The cell of a `c` element at (row, col), or none when it holds no value, no formula and only the
// default style. A formula cell without a `v` (or an inline string), or with an empty `v`, holds no
// value. formulaWarnings collects the formula import's warnings for cells without a value, and is
// merged into warnings. Values the reader could not take as they stand are noted in valueNotes.
std::optional<model::Cell> readXlsxCell(const XlsxCellParts& c, std::int32_t row, std::int32_t col,
                                        const XlsxReadContext& context, XlsxStyleMapper& mapper,
                                        SharedFormulaMap& sharedFormulas, std::vector<std::string>& formulaWarnings,
                                        XlsxWarningList& warnings, CellValueNotes& valueNotes);

// Array formulas keep the values the file holds: the engine does not compute arrays.
inline constexpr std::string_view kArrayFormulasKeptWarning =
    "Fórmulas de matriz conservadas con el valor que tenían en el archivo, sin recalcular";

// The range of an array formula at (row, col) as the model keeps it: the `ref` of its `f` in A1 form,
// or the cell itself when that is missing or no range.
std::string arrayFormulaRange(const std::string* ref, std::int32_t row, std::int32_t col);

// A dependent cell's formula: the master's text with "=" in front, its relative references moved.
std::string shiftSharedFormula(std::string_view masterText, std::int64_t rowDelta, std::int64_t columnDelta);

// The nearest integer (halves away from zero) held to 32 bits; 0 for NaN and infinities.
double toPixels(double x);
// A width in characters as pixels: (w + 0.71) * 7, rounded.
double columnWidthPixels(double width);
// Decimal digits in groups of three joined by ".": 3000000 is "3.000.000".
std::string groupThousands(std::int64_t n);
// The failure of a sheet with more cells than the limit.
std::string cellLimitMessage(std::string_view sheetName, std::int64_t maxCells);
// The failure of a workbook whose cells copy more than kMaxCopiedTextBytes, reached in that sheet.
std::string copiedTextLimitMessage(std::string_view sheetName);

}  // namespace brivane::io
