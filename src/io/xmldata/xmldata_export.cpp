// XML data export: names from texts, the text of each cell, and the document assembly.
#include "io/xmldata/xmldata_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_set>

#include "core/ascii.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "io/common/import_helpers.h"
#include "io/common/iso_datetime.h"
#include "io/common/text_keys.h"
#include "io/xml/writer.h"
#include "model/numfmt/date_render.h"

namespace brivane::io {
namespace {

constexpr std::string_view kEmptyWorkbookWarning =
    "El libro no tiene ninguna celda con datos: el XML generado está vacío";

bool isNameTrimByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == '\0';
}

using core::asciiLower;

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (asciiLower(tail[i]) != suffix[i]) return false;
  }
  return true;
}

// XML names take every letter from U+00C0 on, but of the letters below it only the ASCII ones:
// ª, µ and º would make the document unreadable.
bool isNameLetter(char32_t c) { return core::isLetter(c) && (c >= 0xC0 || c < 0x80); }

// exportValueText, viewing a text value where it is.
std::string_view valueText(const model::CellValue& value, std::string& scratch) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return scratch = exportValueText(value);
}

// Names compared as their upperCaseKey, without building it: a name can be as long as a header text.
struct NameKeyHash {
  std::size_t operator()(std::string_view name) const { return upperCaseKeyHash(name); }
};
struct NameKeyEqual {
  bool operator()(std::string_view a, std::string_view b) const { return sameUpperCaseKey(a, b); }
};

bool isWrittenValue(const model::Cell& cell) {
  if (std::holds_alternative<std::monostate>(cell.value)) return false;
  const auto* text = std::get_if<std::string>(&cell.value);
  return text == nullptr || !text->empty();
}

// Whether a cell's style shows dates, asked once per style of a sheet.
class DateStyles {
 public:
  explicit DateStyles(const model::Sheet& sheet) : sheet_(sheet), known_(sheet.styles.size(), -1) {}

  bool isDate(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= known_.size()) return false;
    signed char& flag = known_[static_cast<std::size_t>(index)];
    if (flag < 0) {
      const core::Json* code = sheet_.styles.at(static_cast<std::size_t>(index)).find("numFmt");
      flag = code != nullptr && code->kind() == core::Json::Kind::String &&
                     model::numfmt::isDateTimeFormat(code->stringValue())
                 ? 1
                 : 0;
    }
    return flag == 1;
  }

 private:
  const model::Sheet& sheet_;
  std::vector<signed char> known_;  // -1 not asked yet
};

// The text written for a cell: a view of the cell's own text, or of `scratch`, which holds any other.
std::string_view cellText(const model::Cell& cell, DateStyles& dates, std::string& scratch) {
  const model::CellValue& value = cell.value;
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (cell.type == model::CellType::Boolean || std::holds_alternative<bool>(value)) {
    bool truth = false;
    if (const bool* flag = std::get_if<bool>(&value)) {
      truth = *flag;
    } else if (const double* number = std::get_if<double>(&value)) {
      truth = !(*number == 0);
    } else {
      const std::string& text = std::get<std::string>(value);
      truth = !text.empty() && text != "0";
    }
    return truth ? "true" : "false";
  }
  if (cell.type == model::CellType::Error) return valueText(value, scratch);
  // A text cell keeps its characters whatever its format says: "1e3" in a date-formatted text cell
  // is the text 1e3, not a date. Only numbers, and numeric texts of number or date cells, are dates.
  std::optional<double> number;
  if (const double* stored = std::get_if<double>(&value)) {
    number = *stored;
  } else if (cell.type == model::CellType::Number || cell.type == model::CellType::Date) {
    number = parseExportNumber(std::get<std::string>(value));
  }
  if (number && (cell.type == model::CellType::Date || dates.isDate(cell.styleIndex))) {
    return scratch = exportDateText(*number);
  }
  return valueText(value, scratch);
}

// Cell texts drop DEL besides the other control bytes, and write a CR as a character reference: a
// reader turns a raw CR into a line feed, so the value would not come back as it was.
constexpr XmlEscaping kCellEscaping{true, true};

struct CollectedCell {
  std::int32_t row;
  std::int32_t col;
  const model::Cell* cell;
};

// The warning for cells whose texts lost characters XML cannot hold, which the escaping leaves out.
constexpr std::string_view kStrippedWarning = " caracteres que XML no admite (de control, U+FFFE o U+FFFF), y se han quitado";

// The rows of one sheet, each on lines of its own around one line per written cell; the number of cells
// whose text lost characters.
std::uint64_t writeSheetRows(XmlWriter& xml, const model::Sheet& sheet) {
  std::vector<CollectedCell> cells;
  cells.reserve(sheet.cellCount());
  // The store walks its cells row by row, columns ascending.
  sheet.forEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (isWrittenValue(cell)) cells.push_back({row, col, &cell});
  });
  if (cells.empty()) return 0;

  const std::string rowName = xmlElementName(sheet.name, "fila", false);
  const std::int32_t firstRow = cells.front().row;
  std::size_t bodyStart = 0;
  while (bodyStart < cells.size() && cells[bodyStart].row == firstRow) ++bodyStart;
  bool hasHeader = true;
  for (std::size_t i = 0; i < bodyStart; ++i) {
    const model::CellType type = cells[i].cell->type;
    if (type != model::CellType::Empty && type != model::CellType::Text) hasHeader = false;
  }
  if (!hasHeader) bodyStart = 0;

  // Column names in ascending column order, unique within the sheet regardless of letter case.
  std::map<std::int32_t, std::string> names;
  for (const CollectedCell& collected : cells) names.emplace(collected.col, std::string());
  std::map<std::int32_t, const model::Cell*> headerCells;
  if (hasHeader) {
    for (std::size_t i = 0; i < bodyStart; ++i) headerCells.emplace(cells[i].col, cells[i].cell);
  }
  std::unordered_set<std::string_view, NameKeyHash, NameKeyEqual> taken;  // views of the names below
  std::string scratch;
  for (auto& [col, name] : names) {
    const auto header = headerCells.find(col);
    const std::string_view headerText =
        header == headerCells.end() ? std::string_view() : valueText(header->second->value, scratch);
    name = xmlElementName(headerText, "columna" + columnLetters(col), false);
    if (taken.insert(name).second) continue;
    const std::string base = std::move(name);
    for (int n = 2;; ++n) {
      name = base + "_" + std::to_string(n);
      if (taken.insert(name).second) break;
    }
  }

  DateStyles dates(sheet);
  std::uint64_t stripped = 0;
  for (std::size_t i = bodyStart; i < cells.size();) {
    const std::int32_t row = cells[i].row;
    bool rowOpen = false;  // opened at its first written cell, so that a row of empty texts is left out
    for (; i < cells.size() && cells[i].row == row; ++i) {
      const std::string_view text = cellText(*cells[i].cell, dates, scratch);
      if (text.empty()) continue;
      if (escapingDropsCharacters(text, kCellEscaping)) ++stripped;
      if (!rowOpen) {
        xml.raw("  ");
        xml.startElement(rowName);
        xml.raw("\n");
        rowOpen = true;
      }
      xml.raw("    ");
      xml.textElement(names[cells[i].col], text);
      xml.raw("\n");
    }
    if (rowOpen) {
      xml.raw("  ");
      xml.endElement(rowName);
      xml.raw("\n");
    }
  }
  return stripped;
}

}  // namespace

std::string exportValueText(const model::CellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<double>(&value)) {
    return std::isfinite(*number) ? core::numberToString(*number) : std::string();
  }
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "1" : "";
  return {};
}

std::string exportDateText(double serial) {
  if (auto text = serialToIsoText(serial)) return std::move(*text);
  if (!std::isfinite(serial)) return {};
  return core::numberToString(serial);
}

std::optional<double> parseExportNumber(std::string_view text) {
  text = core::trimAsciiSpace(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (body.empty() || !(core::isAsciiDigit(body[0]) || body[0] == '.')) return std::nullopt;
  if (body.size() > 1 && (body[1] == 'x' || body[1] == 'X')) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  double parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return parsed;
}

std::string xmlElementName(std::string_view text, std::string_view fallback, bool stripExtension) {
  while (!text.empty() && isNameTrimByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && isNameTrimByte(text.back())) text.remove_suffix(1);
  if (stripExtension) {
    static constexpr std::array<std::string_view, 8> extensions = {".xlsx", ".xls", ".xml",  ".json",
                                                                   ".csv",  ".tsv", ".txt", ".brivane"};
    for (const std::string_view extension : extensions) {
      if (endsWithIgnoreCase(text, extension)) {
        text.remove_suffix(extension.size());
        break;
      }
    }
  }
  if (text.empty()) return std::string(fallback);
  // One pass over the text, writing the name as it goes: a header can be a cell's text of any size.
  std::string name;
  name.reserve(text.size() + 2);
  bool onlyUnderscores = true;
  char32_t first[3] = {};
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // The usual byte, classified without decoding: ASCII letters and digits are the only ones there.
      ++i;
      const char byte = static_cast<char>(c);
      if (byte != '-' && byte != '.' && !core::isAsciiLetter(byte) && !core::isAsciiDigit(byte)) c = U'_';
    } else {
      i += core::nextCodePoint(text, i, c);
      if (!isNameLetter(c) && !core::isDigit(c)) c = U'_';
    }
    if (c != U'_') onlyUnderscores = false;
    if (count < 3) first[count] = c;
    ++count;
    if (c < 0x80) {
      name.push_back(static_cast<char>(c));
    } else {
      core::appendUtf8(name, c);
    }
  }
  if (onlyUnderscores) return std::string(fallback);
  std::size_t prefix = 0;  // underscores put in front
  if (first[0] != U'_' && !isNameLetter(first[0])) {
    prefix = 1;
    first[2] = first[1];
    first[1] = first[0];
    first[0] = U'_';
    ++count;
  }
  if (count >= 3 && core::toLowerCodePoint(first[0]) == U'x' && core::toLowerCodePoint(first[1]) == U'm' &&
      core::toLowerCodePoint(first[2]) == U'l') {
    ++prefix;
  }
  if (prefix > 0) name.insert(0, prefix, '_');
  return name;
}

std::string cellXmlText(const model::Cell& cell, const model::Sheet& sheet) {
  DateStyles dates(sheet);
  std::string scratch;
  return std::string(cellText(cell, dates, scratch));
}

XmlExport exportXml(const model::Workbook& workbook, const std::optional<std::string>& sheetId) {
  XmlExport result;
  const std::string root = xmlElementName(workbook.name, "libro", true);
  XmlWriter xml(kCellEscaping);
  const std::vector<model::Sheet*> all = workbook.sheets();
  std::vector<const model::Sheet*> sheets(all.begin(), all.end());
  if (sheetId) {
    for (const model::Sheet* sheet : sheets) {
      if (sheet->id != *sheetId && sheet->cellCount() > 0) result.leftOut.push_back(LeftOut::sheet(sheet->name));
    }
    std::erase_if(sheets, [&](const model::Sheet* sheet) { return sheet->id != *sheetId; });
  }
  // Generous: pages never written are never touched, while each regrowth copies the whole text.
  std::size_t cells = 0;
  for (const model::Sheet* sheet : sheets) cells += sheet->cellCount();
  xml.reserve(std::min<std::size_t>(cells * 48 + 2 * root.size() + 64, std::size_t{1} << 30));
  xml.declaration(false);
  xml.startElement(root);
  xml.raw("\n");
  const std::size_t bodyStart = xml.size();
  std::uint64_t stripped = 0;
  for (const model::Sheet* sheet : sheets) {
    const std::uint64_t lost = writeSheetRows(xml, *sheet);
    if (lost > 0) result.leftOut.push_back(LeftOut::inSheet(LeftOut::Kind::Characters, sheet->name));
    stripped += lost;
    // Only values are written: a formula goes as its value.
    bool formulas = false;
    sheet->peekEachFormulaCell([&](std::int32_t, std::int32_t, const model::Cell&) { formulas = true; });
    if (formulas) result.leftOut.push_back(LeftOut::inSheet(LeftOut::Kind::Formulas, sheet->name));
  }
  if (xml.size() == bodyStart) result.warnings.emplace_back(kEmptyWorkbookWarning);
  if (stripped > 0) result.warnings.push_back(strippedTextsWarning(stripped, kStrippedWarning));
  xml.endElement(root);
  xml.raw("\n");
  result.xml = xml.take();
  return result;
}

}  // namespace brivane::io
