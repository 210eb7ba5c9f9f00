/*
 * Builds one model cell at a time from the pieces of a `c` element: its format first, then its
 * formula, then its value by type. The style mapper and the shared formula map carry state from
 * cell to cell, so a shared formula's master has to be read before the cells that depend on it.
 * Values that had to be changed or kept as text are tallied during reading and turned into a few
 * warnings per sheet by addWarnings, which belongs after the sheet's last cell. Size conversions
 * and the texts of limit failures complete the set.
 */
#include "io/xlsx/read/cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/translate.h"
#include "io/common/import_helpers.h"
#include "io/common/iso_datetime.h"
#include "io/xlsx/text_helpers.h"
#include "model/a1.h"
#include "model/numfmt/format_code.h"

namespace brivane::io {

using model::Cell;
using model::CellType;

// Negative, out-of-range and default formats all give 0, the default style's position. Those
// results are remembered as well, so each format is worked out once per mapper.
std::int32_t XlsxStyleMapper::styleIndex(std::int32_t xf) {
  const auto found = indexes_.find(xf);
  if (found != indexes_.end()) return found->second;
  std::int32_t index = 0;
  if (xf >= 0 && static_cast<std::size_t>(xf) < styles_->cellFormatCount() &&
      !styles_->isDefaultStyle(static_cast<std::size_t>(xf))) {
    index = static_cast<std::int32_t>(sheet_->styles.intern(styles_->cellStyle(static_cast<std::size_t>(xf))));
  }
  indexes_.emplace(xf, index);
  return index;
}

// The key includes the look because cells of one format can need different ones: a date alone and
// a date with a time under the same `xf` intern two styles.
std::int32_t XlsxStyleMapper::styleIndex(std::int32_t xf, const std::string& look) {
  auto key = std::make_pair(xf, look);
  if (const auto found = lookIndexes_.find(key); found != lookIndexes_.end()) return found->second;
  // A negative `xf` is passed as one past the last format; a plain cast would turn it into a huge
  // index.
  core::Json style = styles_->cellStyle(xf >= 0 ? static_cast<std::size_t>(xf) : styles_->cellFormatCount());
  const core::Json* code = style.find("numFmt");
  std::int32_t index = 0;
  // Only a missing or General code gives way to the look. A format with a number code of its own
  // keeps it and takes the plain path.
  if (code == nullptr || (code->kind() == core::Json::Kind::String && model::numfmt::isGeneral(code->stringValue()))) {
    style.set("numFmt", look);
    index = static_cast<std::int32_t>(sheet_->styles.intern(style));
  } else {
    index = styleIndex(xf);
  }
  lookIndexes_.emplace(std::move(key), index);
  return index;
}

namespace {

// The most cells a value warning names.
constexpr std::size_t kNamedCells = 5;

// What each kind of note says was read, by CellValueNotes::Kind.
constexpr std::array<std::string_view, CellValueNotes::kKinds> kNoteTexts = {
    "números fuera del alcance de la doble precisión, leídos como el mayor número de su signo",
    "valores NaN (que no son números), leídos como el error #NUM!",
    "valores de celdas numéricas que no son números, conservados como texto",
    "fechas que no se leen como una fecha de los años 1 a 9999, conservadas como texto",
};

// Dated cells hold days of the years 1 to 9999: the serials of 0001-01-01 and 10000-01-01 bound them.
constexpr double kFirstDateSerial = -693'593;
// Exclusive bound: 2958465.75, six in the evening of the last day of year 9999, still passes as a
// date.
constexpr double kEndDateSerial = 2'958'466;

// The model code that shows what an ISO text holds, to the precision it was written with.
std::string isoLook(const IsoDateTime& iso) {
  std::string time = iso.hasSeconds ? "hh:mm:ss" : "hh:mm";
  // The fraction shows at most three digits, after the Spanish decimal comma: a time with seconds
  // and two fraction digits gives "hh:mm:ss,00", and one with six gives "hh:mm:ss,000".
  if (iso.fractionDigits > 0) time += ',' + std::string(static_cast<std::size_t>(std::min(iso.fractionDigits, 3)), '0');
  if (!iso.hasDate) return time;
  return iso.hasTime ? "dd/mm/aaaa " + time : "dd/mm/aaaa";
}

}  // namespace

// Addresses stop at kNamedCells while the count goes on, which bounds the memory used however many
// cells are noted. The row is printed as given, so it counts from 1.
void CellValueNotes::note(Kind kind, std::int32_t row, std::int32_t col) {
  if (named_[kind].size() < kNamedCells) named_[kind].push_back(core::columnLetters(col) + std::to_string(row));
  ++counts_[kind];
}

void CellValueNotes::addWarnings(std::string_view sheetName, XlsxWarningList& warnings) const {
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    const std::int64_t count = counts_[kind];
    if (count == 0) continue;
    std::string text = "Hoja \"" + std::string(sheetName) + "\": " + std::string(kNoteTexts[kind]) + ", en " +
                       cellCount(static_cast<std::uint64_t>(count)) + ": ";
    for (std::size_t i = 0; i < named_[kind].size(); ++i) text += (i > 0 ? ", " : "") + named_[kind][i];
    const auto named = static_cast<std::int64_t>(named_[kind].size());
    // With 8 cells noted, five are named and the text ends in " y 3 más".
    if (count > named) text += " y " + formatGroupedInteger(count - named) + " más";
    warnings.add(std::move(text));
  }
}

// A master "=A1*2" with a row delta of 2 and no column delta gives "=A3*2". A zero shift returns
// the text without going through the formula translator.
std::string shiftSharedFormula(std::string_view masterText, std::int64_t rowDelta, std::int64_t columnDelta) {
  std::string text = masterText.starts_with('=') ? std::string(masterText) : "=" + std::string(masterText);
  if (rowDelta == 0 && columnDelta == 0) return text;
  return formula::translateFormula(text, rowDelta, columnDelta, formula::FormulaLocale::Spanish);
}

// The corners are put in order before the range is written. A reference that does not parse, or
// cannot be written back, falls to the cell's own address, so the result is never empty.
std::string arrayFormulaRange(const std::string* ref, std::int32_t row, std::int32_t col) {
  if (ref != nullptr) {
    if (const std::optional<core::Range> range = core::tryParseRange(trimXmlSpace(*ref))) {
      if (auto text = core::rangeToA1(range->normalized(), true); text.ok()) return std::move(text).value();
    }
  }
  return core::columnLetters(col) + std::to_string(row);
}

// A formula and a value are read independently, so a cell can hold both. A formula without a
// stored value skips the value branches whatever the type says and leaves the cell's type Empty.
std::optional<Cell> readXlsxCell(const XlsxCellParts& c, std::int32_t row, std::int32_t col,
                                 const XlsxReadContext& context, XlsxStyleMapper& mapper,
                                 SharedFormulaMap& sharedFormulas, std::vector<std::string>& formulaWarnings,
                                 XlsxWarningList& warnings, CellValueNotes& valueNotes) {
  const std::int32_t xf = c.style != nullptr ? parseLooseInt(*c.style) : 0;
  Cell cell;
  cell.styleIndex = mapper.styleIndex(xf);

  const std::string* value = c.value;
  const std::string_view type = c.type != nullptr ? std::string_view(*c.type) : std::string_view();
  // The value the file computed for a formula; a formula cell without one (no <v>, or an empty <v/>)
  // holds no value, whatever its type says.
  const bool valued = (value != nullptr && !value->empty()) || (type == "inlineStr" && c.inlineString != nullptr);

  if (c.formula != nullptr) {
    const std::string& ftext = *c.formula;
    const std::string_view ftype = c.formulaType != nullptr ? std::string_view(*c.formulaType) : std::string_view();
    // What a formula names that the engine lacks matters only where the file holds no value: the
    // engine keeps a value it cannot compute, and says so when the workbook opens.
    std::vector<std::string> unknown;
    if (ftype == "shared") {
      const std::string si = c.sharedIndex != nullptr ? *c.sharedIndex : std::string();
      // Text marks the master: it is stored with its position for later cells, and a later master
      // with the same `si` replaces it from there on. A cell without text takes the stored formula
      // moved by its distance, so a master in row 2 read from row 5 shifts by 3 rows.
      if (!ftext.empty()) {
        std::string translated = importXlsxFormula(ftext, unknown);
        cell.formula = "=" + translated;
        sharedFormulas.insert_or_assign(si, SharedFormula{std::move(translated), row, col, unknown});
      } else if (const auto master = sharedFormulas.find(si); master != sharedFormulas.end()) {
        cell.formula = shiftSharedFormula(master->second.text, std::int64_t{row} - master->second.row,
                                          std::int64_t{col} - master->second.col);
        // The dependent's text never passes through importXlsxFormula, so the unknown names found
        // in the master are carried over.
        unknown = master->second.warnings;
      } else {
        // Its master comes later or not at all: the cell keeps only its value, which a save would fix.
        warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::SharedFormulas, {}),
                          "Fórmula compartida sin maestro: celda importada solo con su valor");
      }
    } else if (ftype == "dataTable") {
      // A what-if table's cells keep the values the file computed; the table is not written back.
      warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::DataTables, {}),
                        "Tablas de datos (análisis de hipótesis) importadas solo con sus valores");
    } else {
      // Array formulas share the path of ordinary ones; the warning about kept values applies only
      // when there is a value to keep.
      if (ftype == "array" && valued) warnings.add(std::string(kArrayFormulasKeptWarning));
      if (!ftext.empty()) cell.formula = "=" + importXlsxFormula(ftext, unknown);
    }
    if (!valued) formulaWarnings.insert(formulaWarnings.end(), unknown.begin(), unknown.end());
    warnings.addAll(formulaWarnings);
  }

  if (cell.formula && !valued) {
    // No value to read.
  } else if (type == "s") {
    std::string text;
    if (value != nullptr) {
      // An index outside the table leaves an empty text, but the cell is still typed Text and
      // therefore not dropped as empty.
      const std::int32_t index = parseLooseInt(*value);
      if (index >= 0 && static_cast<std::size_t>(index) < context.sharedStrings.size()) {
        text = context.sharedStrings.at(static_cast<std::size_t>(index));
      }
    }
    cell.type = CellType::Text;
    cell.value = std::move(text);
  } else if (type == "str") {
    cell.type = CellType::Text;
    cell.value = value != nullptr ? decodeXstringEscapes(*value) : std::string();
  } else if (type == "inlineStr") {
    cell.type = CellType::Text;
    cell.value = c.inlineString != nullptr ? readRichText(*c.inlineString) : std::string();
    if (c.inlineString != nullptr) addRichTextWarnings(richTextExtras(*c.inlineString), warnings);
  } else if (type == "b") {
    cell.type = CellType::Boolean;
    cell.value = value != nullptr && (*value == "1" || *value == "true");
  } else if (type == "e") {
    cell.type = CellType::Error;
    cell.value = value != nullptr ? *value : std::string("#VALUE!");
  } else if (type == "d") {
    const std::optional<IsoDateTime> iso = value != nullptr ? readIsoDateTime(*value) : std::nullopt;
    if (value == nullptr) {
      // A dated cell without a `v` keeps its Date type and holds no value.
      cell.type = CellType::Date;
    } else if (iso && iso->serial >= kFirstDateSerial && iso->serial < kEndDateSerial) {
      cell.type = CellType::Date;
      cell.value = iso->serial;
      // Replaces the style chosen at the top, since under a General format the date would show as
      // a bare serial number.
      cell.styleIndex = mapper.styleIndex(xf, isoLook(*iso));
    } else {
      cell.type = CellType::Text;
      cell.value = *value;
      valueNotes.note(CellValueNotes::kDateText, row, col);
    }
  } else if (value != nullptr) {
    // Reached by cells without a type, by "n" and by any type not matched above. A Blank result
    // matches no branch below and leaves the cell Empty.
    const CellNumber number = readCellNumber(*value);
    if (number.kind == CellNumber::Kind::Text) {
      cell.type = CellType::Text;
      cell.value = *value;
      valueNotes.note(CellValueNotes::kNumberText, row, col);
    } else if (number.kind == CellNumber::Kind::NotANumber) {
      cell.type = CellType::Error;
      cell.value = std::string("#NUM!");
      valueNotes.note(CellValueNotes::kNotANumber, row, col);
    } else if (number.kind != CellNumber::Kind::Blank) {
      if (number.kind == CellNumber::Kind::Clamped) valueNotes.note(CellValueNotes::kClamped, row, col);
      // The sign test comes first because a negative `xf` cast to an unsigned index would be huge;
      // the later cast relies on `date` already being true.
      const bool date = xf >= 0 && context.styles.isDate(static_cast<std::size_t>(xf));
      double serial = number.value;
      // Only days move between the date systems: a time of day or a duration is the same fraction in both.
      if (date && context.date1904 && context.styles.isCalendarDate(static_cast<std::size_t>(xf))) {
        // Serial 0 of the 1904 system becomes 1462, the first day of 1904 in the 1900 system.
        serial += kDate1904Offset;
      }
      cell.type = date ? CellType::Date : CellType::Number;
      cell.value = serial;
    }
  }

  // An empty cell with a style of its own is kept, so that its formatting survives.
  if (cell.type == CellType::Empty && !cell.formula && cell.styleIndex == 0) return std::nullopt;
  return cell;
}

// Clamping comes after rounding, and both limits are exact as doubles, so the result always fits a
// 32-bit integer: 1e12 gives 2147483647.
double toPixels(double x) {
  if (!std::isfinite(x)) return 0.0;
  const double rounded = std::round(x);
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  return rounded > kMax ? kMax : rounded < kMin ? kMin : rounded;
}

// A width of 8.43 gives 9.14 * 7 = 63.98, which rounds to 64 pixels.
double columnWidthPixels(double width) { return toPixels((width + 0.71) * 7.0); }

// The sign is cut from the text instead of negating `n`, which would overflow for the smallest
// 64-bit value. A point goes in wherever the digits left are a multiple of three: -1234567 gets
// one before the second and the fifth digit, giving "-1.234.567".
std::string groupThousands(std::int64_t n) {
  const bool negative = n < 0;
  std::string digits = std::to_string(n);
  if (negative) digits.erase(0, 1);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string cellLimitMessage(std::string_view sheetName, std::int64_t maxCells) {
  return "La hoja \"" + std::string(sheetName) + "\" supera el límite de " + groupThousands(maxCells) +
         " celdas; importación abortada";
}

std::string copiedTextLimitMessage(std::string_view sheetName) {
  // Ties the figure written in the message to the constant: changing the limit stops the build
  // until both agree.
  static_assert(kMaxCopiedTextBytes == std::uint64_t{256} << 20, "the message says 256 MiB");
  return "Las celdas del libro repiten más de 256 MiB de textos y fórmulas compartidos (límite alcanzado en la hoja \"" +
         std::string(sheetName) + "\"); importación abortada";
}

}  // namespace brivane::io
