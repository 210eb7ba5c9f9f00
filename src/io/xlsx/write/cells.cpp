// One `c` element of a worksheet: the cell's type in the file, its formula and its value.
#include <cmath>

#include "core/utf.h"
#include "formula/xlsx_formula.h"
#include "io/common/text_keys.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/write/text.h"
#include "io/xlsx/write/worksheet.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

// The most UTF-16 units a cell text may have in the file form; readers refuse or cut longer ones.
constexpr std::size_t kMaxCellTextUnits = 32'767;

// The bytes of the longest start of the text that takes at most `units` UTF-16 units; no character
// is cut.
std::size_t prefixBytesForUnits(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  std::size_t used = 0;
  while (at < text.size()) {
    char32_t codePoint = 0;
    const std::size_t length = core::nextCodePoint(text, at, codePoint);
    used += codePoint > 0xFFFF ? 2 : 1;
    if (used > units) break;
    at += length;
  }
  return at;
}

std::string textOfPayload(const model::CellValue& value) {
  switch (value.index()) {
    case 1: return std::get<bool>(value) ? "1" : "";
    case 2: return cellNumberText(std::get<double>(value));
    case 3: return std::get<std::string>(value);
    default: return {};
  }
}

bool truthOfPayload(const model::CellValue& value) {
  switch (value.index()) {
    case 1: return std::get<bool>(value);
    case 2: {
      const double x = std::get<double>(value);
      return x != 0 && !std::isnan(x);
    }
    case 3: return !std::get<std::string>(value).empty() && std::get<std::string>(value) != "0";
    default: return false;
  }
}

}  // namespace

void XlsxSheetWriter::writeCell(const model::Cell& cell, std::int32_t row, std::int32_t col) {
  const bool hasFormula = cell.formula && !cell.formula->empty();
  std::string_view type;
  std::string value;  // the content of `v`, ready to append
  bool hasValue = false;
  // A cell whose value the file form cannot hold as its kind is written as a text: shared, or with
  // its formula as a formula text.
  bool asText = false;

  switch (cell.type) {
    case model::CellType::Text: asText = true; break;
    case model::CellType::Boolean:
      type = "b";
      value = truthOfPayload(cell.value) ? "1" : "0";
      hasValue = true;
      break;
    case model::CellType::Error: {
      const std::string* text = std::get_if<std::string>(&cell.value);
      const std::string error = text != nullptr && !text->empty() ? *text : std::string("#VALUE!");
      if (isXlsxErrorText(error)) {
        type = "e";
        value = error;
        hasValue = true;
      } else if (!hasFormula) {
        // An error the file form lacks: its text survives as a text cell; a formula recalculates it.
        asText = true;
      }
      break;
    }
    default:
      switch (cell.value.index()) {
        case 1:
          value = std::get<bool>(cell.value) ? "1" : "0";
          hasValue = true;
          break;
        case 2:
          value = cellNumberText(std::get<double>(cell.value));
          hasValue = true;
          if (value.empty()) {
            // Infinities and NaN have no number text: the error they stand for keeps the cell's value.
            type = "e";
            value = "#NUM!";
          }
          break;
        case 3: asText = true; break;  // a text in a number cell would make readers repair the sheet
        default: break;
      }
      break;
  }

  std::string text;
  if (asText) {
    text = cell.type == model::CellType::Error && cell.value.index() != 3 ? std::string("#VALUE!")
                                                                          : textOfPayload(cell.value);
    // A UTF-8 text has at least as many bytes as UTF-16 units, so only long ones need counting.
    if (text.size() > kMaxCellTextUnits && core::utf16LengthOfUtf8(text) > kMaxCellTextUnits) {
      text.resize(prefixBytesForUnits(text, kMaxCellTextUnits));
      ++cutTexts_;
    }
    if (escapingDropsCharacters(text, kXmlCellTextEscaping)) ++strippedTexts_;
    if (hasFormula) {
      type = "str";
    } else if (!text.empty() || cell.value.index() == 3) {
      // An empty text is a text still (ESBLANCO is FALSO for it): only a cell with no value goes blank.
      type = "s";
    }
  }

  ++cellsWritten_;
  out_ += "<c r=\"";
  out_ += columnLetters(col);
  out_ += std::to_string(row);
  out_ += '"';
  if (const std::int32_t style = cellXfIndex(cell); style != 0) {
    out_ += " s=\"";
    out_ += std::to_string(style);
    out_ += '"';
  }
  if (!type.empty()) {
    out_ += " t=\"";
    out_ += type;
    out_ += '"';
  }
  const bool writesValue = asText ? !type.empty() : hasValue;
  if (!hasFormula && !writesValue) {
    out_ += "/>";
    return;
  }
  out_ += '>';
  if (hasFormula) {
    std::string_view formula = *cell.formula;
    if (formula.front() == '=') formula.remove_prefix(1);
    const auto array = arrayRanges_.empty() ? arrayRanges_.end() : arrayRanges_.find(model::CellKey{row, col});
    if (array != arrayRanges_.end()) {
      out_ += "<f t=\"array\" ref=\"";
      out_ += xmlAttribute(array->second);
      out_ += "\">";
    } else {
      out_ += "<f>";
    }
    out_ += xmlText(xlsxFormulaText(formula, {renames_, &sheet_}));
    out_ += "</f>";
  }
  if (asText) {
    out_ += "<v>";
    if (type == "s") {
      sharedTextBytes_ += text.size();
      out_ += std::to_string(strings_.add(text));
    } else {
      appendXmlEscaped(out_, text, kXmlCellTextEscaping);
    }
    out_ += "</v>";
  } else if (hasValue) {
    out_ += "<v>";
    appendXmlEscaped(out_, value, kXmlTextEscaping);
    out_ += "</v>";
  }
  out_ += "</c>";
}

}  // namespace brivane::io
