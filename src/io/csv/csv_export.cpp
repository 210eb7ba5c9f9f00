// CSV and TSV export. The sheet's stored cells are walked in row order (once to find where content
// ends, once to write it) and the gaps between them are filled with delimiters and empty lines, so the
// cost follows the cells and the output, not lookups over the whole used rectangle. Cells are written as
// they are shown (formula/display.h), except that numbers shown in General form keep the digits that read
// back as the same number. A save streams the lines to its file as they are made: a sheet whose text
// runs to gigabytes (a value in A1 and one in XFD1048576) takes no more memory than a small one.
#include "io/csv/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "core/number_text.h"
#include "formula/display.h"
#include "io/common/import_helpers.h"
#include "io/csv/text_sniff.h"
#include "model/date_serial.h"
#include "model/numfmt/format_code.h"
#include "model/numfmt/format_value.h"

namespace brivane::io {
namespace {

constexpr const char* kOtherSheetsWarning = "El archivo CSV solo contiene la hoja activa; las demás hojas no se exportan";
constexpr const char* kFormulasWarning = "Las fórmulas se exportan como valores: un archivo CSV no guarda fórmulas";
constexpr std::string_view kNulWarning = " el carácter NUL, que un archivo de texto delimitado no admite, y se ha quitado";
// What gathers before it is handed to the file: few writes, little memory.
constexpr std::size_t kHandOnBytes = 1'048'576;

// The truth of a boolean cell whatever value it ended up holding.
bool truthOf(const model::CellValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const double* number = std::get_if<double>(&value)) return *number != 0 && !std::isnan(*number);
  if (const std::string* text = std::get_if<std::string>(&value)) return !text->empty();
  return false;
}

// The shortest digits that read back as a finite, nonzero number (without the point or the sign), and
// its decimal exponent: the digits numberToString starts from.
struct ShortestDigits {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

bool shortestDigits(double value, ShortestDigits& out) {
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  if (written.ec != std::errc()) return false;
  const char* const e = std::find(buffer, written.ptr, 'e');
  if (e == written.ptr || std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, out.exponent).ec != std::errc()) {
    return false;
  }
  out.count = 0;
  for (const char* p = buffer; p != e; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  return true;
}

// Plain digits with a decimal comma, laid out as numberToString lays them out, for a decimal exponent
// from -6 to 14; false for any other, which the general path writes. The common case of a CSV export,
// written without a temporary string.
bool plainDigits(bool negative, const ShortestDigits& number, std::string& out) {
  if (number.exponent < -6 || number.exponent > 14) return false;
  const char* const digits = number.digits;
  const int count = number.count;
  char text[48];
  char* t = text;
  if (negative) *t++ = '-';
  const int whole = number.exponent + 1;  // digits before the decimal comma
  if (whole <= 0) {
    *t++ = '0';
    *t++ = ',';
    t = std::fill_n(t, -whole, '0');
    t = std::copy_n(digits, count, t);
  } else if (count <= whole) {
    t = std::copy_n(digits, count, t);
    t = std::fill_n(t, whole - count, '0');
  } else {
    t = std::copy_n(digits, whole, t);
    *t++ = ',';
    t = std::copy_n(digits + whole, count - whole, t);
  }
  out.assign(text, static_cast<std::size_t>(t - text));
  return true;
}

// A number under General with up to 15 significant digits, the precision the engine computes with,
// so that reading the file back gives the number again; the General text a cell shows keeps about ten
// and would cut it. Plain digits with a decimal comma, and "1,5E-07" below 1e-6 and from 1e15 up, where
// plain digits would run past 15. The few numbers whose 15 digits would round past the largest double
// keep their shortest digits (16 or 17), which the reader takes back as they are.
void generalNumberText(double x, std::string& out) {
  if (x == 0) {
    out = "0";
    return;
  }
  // A number whose shortest digits are 15 or fewer is its own rounding to 15 digits: it lies within half
  // a unit in the last place of those digits, far inside half a step of the 15th digit.
  ShortestDigits number;
  const bool known = std::isfinite(x) && shortestDigits(x, number) && number.count <= 15;
  double value = x;
  if (!known) {
    value = core::roundToFifteenDigits(x);
    if (!std::isfinite(value)) value = x;  // past the largest double once rounded: its shortest digits
    if (value == 0) {
      out = "0";
      return;
    }
  }
  if ((known || (std::isfinite(value) && shortestDigits(value, number))) && plainDigits(value < 0, number, out)) return;
  std::string text = core::numberToString(value);
  if (std::fabs(value) >= 1e15 && text.find('e') == std::string::npos) text = core::numberToPrecision(value, 15);
  const std::size_t e = text.find('e');
  out = text.substr(0, e);
  if (e != std::string::npos && out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);  // numberToPrecision pads the digits with zeros
    if (out.back() == '.') out.pop_back();
  }
  if (const std::size_t point = out.find('.'); point != std::string::npos) out[point] = ',';
  if (e == std::string::npos) return;
  out += 'E';
  std::size_t at = e + 1;
  out += at < text.size() && text[at] == '-' ? '-' : '+';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  if (text.size() - at < 2) out += '0';
  out.append(text, at);
}

// Whether the section of the format that a number takes shows it as a date or time that no reader would
// take back for that number: "#####" for a negative value or one past the year 9999, or a calendar date
// before 1900-01-01 or on the 1900-02-29 that the serials count and no calendar has.
bool dateLookLosesValue(double value, std::string_view format) {
  // Most values are days of 1900-01-01 .. 9999-12-30 that every look shows: no format is looked at for them.
  if (value >= 1 && value < 2958465 && std::floor(value) != 60) return false;
  const auto parsed = model::numfmt::cachedFormat(format, model::numfmt::defaultLocale());
  if (parsed->general || parsed->sections.empty()) return false;
  const model::numfmt::Section& section =
      parsed->sections[model::numfmt::chooseSection(value, parsed->sections).index];
  if (!section.hasDateTime) return false;
  if (value < 0 || value > 1e11 || core::dateTimeFromSerial(value).year > 9999) return true;
  const bool calendar = std::any_of(section.tokens.begin(), section.tokens.end(), [](const model::numfmt::Token& t) {
    return t.kind == model::numfmt::TokenKind::dateTime && (t.ch == 'd' || t.ch == 'y' || t.ch == 'a' ||
                                                            (t.ch == 'm' && !t.minute));
  });
  return calendar && (value < 1 || std::floor(value) == 60);
}

// The code to write a date with when its look shows the day or the month but not the year ("dd/mm"): such
// a text could not be read back as the date it was. It is written with its year (and its time to the
// second when the look shows a time); none when the look shows the year or no calendar date.
std::optional<std::string_view> yearlessDateCode(double value, std::string_view format) {
  // Cells of one look follow each other: the last code's parse is kept at hand, which spares the shared
  // cache's lock and hash for each cell of a column of dates.
  thread_local std::string lastCode;
  thread_local std::shared_ptr<const model::numfmt::ParsedFormat> lastParsed;
  if (lastParsed == nullptr || lastCode != format) {
    lastParsed = model::numfmt::cachedFormat(format, model::numfmt::defaultLocale());
    lastCode.assign(format);
  }
  const model::numfmt::ParsedFormat* parsed = lastParsed.get();
  if (parsed->general || parsed->sections.empty()) return std::nullopt;
  const model::numfmt::Section& section =
      parsed->sections[model::numfmt::chooseSection(value, parsed->sections).index];
  if (!section.hasDateTime) return std::nullopt;
  bool calendar = false;
  bool year = false;
  bool time = false;
  for (const model::numfmt::Token& t : section.tokens) {
    if (t.kind != model::numfmt::TokenKind::dateTime) continue;
    calendar |= t.ch == 'd' || (t.ch == 'm' && !t.minute);
    year |= t.ch == 'y' || t.ch == 'a';
    time |= t.ch == 'h' || t.ch == 's' || t.minute;
  }
  if (!calendar || year) return std::nullopt;
  return time ? std::string_view("dd/mm/aaaa hh:mm:ss") : std::string_view("dd/mm/aaaa");
}

// The text a cell shows: a view of the cell's own text, or of `scratch`, which holds any other. A number
// its date or time look cannot show is written as General writes it, so that the file keeps the value.
std::string_view shownText(const model::Cell& cell, const model::StyleTable& styles, std::string& scratch) {
  const model::CellLook& look = styles.look(cell.styleIndex > 0 ? static_cast<std::size_t>(cell.styleIndex) : 0);
  const double* number = std::get_if<double>(&cell.value);
  const bool formatted = cell.type == model::CellType::Number || cell.type == model::CellType::Date;
  if (number != nullptr && std::isfinite(*number) && cell.type != model::CellType::Boolean &&
      (!formatted || model::numfmt::isGeneral(look.numFmt) || dateLookLosesValue(*number, look.numFmt))) {
    generalNumberText(*number, scratch);
    return scratch;
  }
  // Only a code with a day or month letter can show a date; the others are not looked into.
  if (number != nullptr && formatted && std::isfinite(*number) &&
      look.numFmt.find_first_of("dDmM") != std::string::npos) {
    if (const auto code = yearlessDateCode(*number, look.numFmt)) {
      scratch = model::numfmt::formatNumber(*number, *code, model::numfmt::defaultLocale()).text;
      return scratch;
    }
  }
  const std::string_view shown = formula::shownText(cell, look, scratch);
  // The blanks a format sets around a number (" 3/4" of "# ?/?", the room "_)" keeps) only align it; the
  // field leaves them out, so that it reads back as that number rather than as a quoted text.
  return number != nullptr && formatted ? trimWhitespace(shown) : shown;
}

// The cell's stored value as text, likewise.
std::string_view storedText(const model::Cell& cell, char delimiter, std::string& scratch) {
  if (std::holds_alternative<std::monostate>(cell.value)) return {};
  if (cell.type == model::CellType::Boolean || std::holds_alternative<bool>(cell.value)) {
    return truthOf(cell.value) ? "TRUE" : "FALSE";
  }
  if (const double* number = std::get_if<double>(&cell.value)) {
    scratch = core::numberToString(*number);
    if (delimiter != ',') std::replace(scratch.begin(), scratch.end(), '.', ',');
    return scratch;
  }
  return std::get<std::string>(cell.value);
}

// Besides the delimiter, a "," or ";" is always quoted: a reader that has to guess the delimiter (the
// decimal comma of "1,5;2" against the ";") then sees only the real ones. A text that begins or ends with
// a blank is quoted too: a reader keeps a quoted field's blanks and trims an unquoted one's.
bool needsQuotes(std::string_view text, char delimiter) {
  if (text.empty()) return false;
  if (isImportBlank(text.front()) || isImportBlank(text.back())) return true;
  return std::any_of(text.begin(), text.end(), [delimiter](char c) {
    return c == delimiter || c == ',' || c == ';' || c == '"' || c == '\n' || c == '\r';
  });
}

void appendField(std::string& out, std::string_view text, char delimiter) {
  // Room for the field at once, with some to spare for what follows it, so that a huge field is not
  // copied again while the output grows around it.
  const std::size_t needed = out.size() + text.size() + 2;
  if (needed > out.capacity()) out.reserve(std::max(needed + text.size() / 8 + 64, out.capacity() * 2));
  if (!needsQuotes(text, delimiter)) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (;;) {  // each quote doubled; the runs between them copied whole
    const std::size_t quote = text.find('"');
    if (quote == std::string_view::npos) break;
    out.append(text.substr(0, quote + 1));
    out.push_back('"');
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out.push_back('"');
}

// A first line that reads "sep=X" once trimmed would be taken for a delimiter declaration when the file is
// read back, losing the value and changing how every other line splits. Such a line holds one bare field
// with that text (blanks and blank delimiters aside); quoting the field keeps it a value.
void quoteDeclarationLikeFirstLine(std::string& out, std::size_t start, char delimiter) {
  const std::size_t end = std::min(out.find_first_of("\r\n", start), out.size());
  if (parseSepLine(std::string_view(out).substr(start, end - start)) == 0) return;
  std::size_t first = start;
  while (isImportBlank(out[first])) ++first;
  std::size_t fieldStart = first;
  while (fieldStart > start && out[fieldStart - 1] != delimiter) --fieldStart;
  std::size_t fieldEnd = first;
  while (fieldEnd < end && out[fieldEnd] != delimiter) ++fieldEnd;
  out.insert(fieldEnd, 1, '"');
  out.insert(fieldStart, 1, '"');
}

// Whether the cell writes anything: a value or a formula. A cell that only carries a format does not.
bool holdsContent(const model::Cell& cell) {
  return cell.formula.has_value() || !std::holds_alternative<std::monostate>(cell.value);
}

// The last row and column that hold content. Lines and fields end there: a sheet formatted far beyond
// its data (a styled cell in its last row and column, say) would otherwise write millions of empty
// lines of thousands of delimiters each.
std::optional<core::Range> contentExtent(const model::Sheet& sheet) {
  std::optional<core::Range> extent;
  sheet.peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (!holdsContent(cell)) return;
    if (!extent) extent = core::Range{1, 1, row, col};
    extent->r2 = row;
    extent->c2 = std::max(extent->c2, col);
  });
  return extent;
}

// Where the lines go: a text that keeps them all, or one that hands them on to a sink once enough have
// gathered. The first line stays until it is complete, as it may still need its quotes
// (quoteDeclarationLikeFirstLine).
class LineOutput {
 public:
  LineOutput(std::string& text, ByteSink* sink, char delimiter)
      : text_(text), sink_(sink), delimiter_(delimiter), start_(text.size()) {}

  std::string& text() { return text_; }
  bool failed() const { return failed_; }

  // After each line end.
  void lineEnded() {
    if (!firstChecked_) {
      quoteDeclarationLikeFirstLine(text_, start_, delimiter_);
      firstChecked_ = true;
    }
    if (sink_ != nullptr && text_.size() >= kHandOnBytes) handOn();
  }
  // Hands on what is left.
  void finish() {
    if (sink_ != nullptr) handOn();
  }

 private:
  void handOn() {
    if (!failed_ && !text_.empty() && !sink_->write(text_)) failed_ = true;
    text_.clear();
  }

  std::string& text_;
  ByteSink* sink_;
  char delimiter_;
  std::size_t start_;
  bool firstChecked_ = false;
  bool failed_ = false;
};

// A NUL marks a file as binary data to a reader of delimited text (this program's among them), so no
// field holds one: the character is left out, and the cells that held it are counted for a warning.
std::string_view withoutNul(std::string_view text, std::string& scratch, std::uint64_t& cells) {
  if (text.find('\0') == std::string_view::npos) return text;
  std::string kept(text);
  std::erase(kept, '\0');
  scratch = std::move(kept);
  ++cells;
  return scratch;
}

struct SheetLines {
  bool formulas = false;       // some cell holds a formula
  std::uint64_t nulCells = 0;  // cells whose text lost its NUL characters
};

// Appends the sheet's lines.
SheetLines appendSheetLines(LineOutput& output, const model::Sheet& sheet, const CsvWriteOptions& options) {
  SheetLines lines;
  const auto extent = contentExtent(sheet);
  if (!extent) return lines;
  std::string& out = output.text();
  const std::int32_t lastRow = extent->r2;
  const std::int32_t lastCol = extent->c2;
  const char delimiter = options.delimiter;
  const std::string_view lineEnd = options.crlf ? "\r\n" : "\n";

  // Output position of every column; -1 for a hidden column left out.
  std::vector<std::int32_t> slotOf(static_cast<std::size_t>(lastCol) + 1, -1);
  std::int32_t fields = 0;
  for (std::int32_t c = 1; c <= lastCol; ++c) {
    if (!(options.skipHidden && sheet.hiddenCols.contains(c))) slotOf[static_cast<std::size_t>(c)] = fields++;
  }
  const auto rowWritten = [&](std::int32_t r) { return !(options.skipHidden && sheet.hiddenRows.contains(r)); };
  std::string emptyLine(static_cast<std::size_t>(std::max(fields - 1, 0)), delimiter);
  emptyLine.append(lineEnd);

  std::int32_t lineRow = 0;  // the row whose line is open; 0 before the first
  std::int32_t slot = 0;     // fields begun on the open line
  std::string scratch;
  std::string kept;
  const auto closeLine = [&]() {
    if (lineRow == 0) return;
    for (; slot < fields; ++slot) {
      if (slot > 0) out.push_back(delimiter);
    }
    out.append(lineEnd);
    output.lineEnded();
  };
  const auto emptyLines = [&](std::int32_t from, std::int32_t to) {  // rows from..to, when written
    for (std::int32_t r = from; r <= to && !output.failed(); ++r) {
      if (!rowWritten(r)) continue;
      out.append(emptyLine);
      output.lineEnded();
    }
  };
  const auto openLine = [&](std::int32_t row) {  // closes the open line and writes the empty rows between
    closeLine();
    emptyLines(lineRow + 1, row - 1);
    lineRow = row;
    slot = 0;
  };

  sheet.peekEachCellIn(*extent, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (cell.formula) lines.formulas = true;
    if (!rowWritten(row) || output.failed()) return;
    const std::int32_t position = slotOf[static_cast<std::size_t>(col)];
    if (position < 0) return;
    if (row != lineRow) openLine(row);
    for (; slot <= position; ++slot) {
      if (slot > 0) out.push_back(delimiter);
    }
    const std::string_view text =
        options.rawValues != 0 ? storedText(cell, delimiter, scratch) : shownText(cell, sheet.styles, scratch);
    appendField(out, withoutNul(text, kept, lines.nulCells), delimiter);
  });
  closeLine();
  emptyLines(lineRow + 1, lastRow);
  return lines;
}

// The file's bytes into `text`, handed on to `sink` as they gather when there is one; the warnings, and
// the records of what the file leaves out in `leftOut` when given.
core::Result<std::vector<std::string>> writeCsvTo(const model::Workbook& workbook, const CsvWriteOptions& options,
                                                  std::string& text, ByteSink* sink, std::vector<LeftOut>* leftOut) {
  using WriteResult = core::Result<std::vector<std::string>>;
  if (workbook.sheetCount() == 0) return WriteResult::failure("El libro no tiene ninguna hoja para exportar");
  const model::Sheet* sheet = options.sheet ? workbook.findSheetById(*options.sheet) : workbook.activeSheet();
  if (sheet == nullptr) return WriteResult::failure("No existe la hoja: " + options.sheet.value_or(""));

  if (options.utf8Bom) text.append("\xEF\xBB\xBF");
  LineOutput output(text, sink, options.delimiter);
  const SheetLines lines = appendSheetLines(output, *sheet, options);
  output.finish();
  if (output.failed()) return WriteResult::failure(std::string(kCsvOutputFailed));

  std::vector<std::string> warnings;
  std::vector<LeftOut> records;
  for (const model::Sheet* other : workbook.sheets()) {
    if (other == sheet || other->cellCount() == 0) continue;
    if (records.empty()) warnings.emplace_back(kOtherSheetsWarning);
    records.push_back(LeftOut::sheet(other->name));
  }
  if (lines.formulas) {
    warnings.emplace_back(kFormulasWarning);
    records.push_back(LeftOut::inSheet(LeftOut::Kind::Formulas, sheet->name));
  }
  if (lines.nulCells > 0) {
    warnings.push_back(strippedTextsWarning(lines.nulCells, kNulWarning));
    records.push_back(LeftOut::inSheet(LeftOut::Kind::Characters, sheet->name));
  }
  if (leftOut != nullptr) *leftOut = std::move(records);
  return WriteResult::success(std::move(warnings));
}

}  // namespace

std::string formattedCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  if (cell == nullptr) return {};
  std::string text;
  return std::string(shownText(*cell, sheet.styles, text));
}

std::string rawCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col, char delimiter) {
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  std::string text;
  return cell == nullptr ? std::string() : std::string(storedText(*cell, delimiter, text));
}

std::string quoteCsvField(std::string_view text, char delimiter) {
  std::string out;
  appendField(out, text, delimiter);
  return out;
}

core::Result<CsvWriteResult> writeCsv(const model::Workbook& workbook, const CsvWriteOptions& options) {
  using WriteResult = core::Result<CsvWriteResult>;
  CsvWriteResult result;
  if (const model::Sheet* sheet = options.sheet ? workbook.findSheetById(*options.sheet) : workbook.activeSheet()) {
    // Generous: pages never written are never touched, while each regrowth copies the whole text.
    result.bytes.reserve(std::min<std::size_t>(sheet->cellCount() * 16 + 64, std::size_t{1} << 30));
  }
  auto written = writeCsvTo(workbook, options, result.bytes, nullptr, &result.leftOut);
  if (!written.ok()) return WriteResult::failure(std::move(written).message());
  result.warnings = std::move(written.value());
  return WriteResult::success(std::move(result));
}

core::Result<std::vector<std::string>> writeCsv(const model::Workbook& workbook, const CsvWriteOptions& options,
                                                ByteSink& sink, std::vector<LeftOut>* leftOut) {
  std::string pending;
  pending.reserve(kHandOnBytes + 65'536);
  return writeCsvTo(workbook, options, pending, &sink, leftOut);
}

}  // namespace brivane::io
