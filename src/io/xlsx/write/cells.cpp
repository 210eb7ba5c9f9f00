// One `c` element of a worksheet: the cell's type in the file, its formula and its value.
#include <cmath>

#include "formula/xlsx_formula.h"
#include "io/common/text_keys.h"
#include "io/xlsx/write/text.h"
#include "io/xlsx/write/worksheet.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

// Text written where a reader decodes _xHHHH_ escapes: escaped, then its escape patterns protected.
void appendXstring(std::string& out, std::string_view text) {
  out += protectXstringEscapes(xmlEscape(text, false));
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
          hasValue = !value.empty();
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
    if (hasFormula) {
      type = "str";
    } else if (!text.empty()) {
      type = "s";
    }
  }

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
  const bool writesValue = asText ? (hasFormula || !text.empty()) : hasValue;
  if (!hasFormula && !writesValue) {
    out_ += "/>";
    return;
  }
  out_ += '>';
  if (hasFormula) {
    std::string_view formula = *cell.formula;
    if (formula.front() == '=') formula.remove_prefix(1);
    out_ += "<f>";
    out_ += xmlEscape(formula::localFormulaToXlsx(formula), false);
    out_ += "</f>";
  }
  if (asText) {
    out_ += "<v>";
    if (type == "s") {
      out_ += std::to_string(strings_.add(text));
    } else {
      appendXstring(out_, text);
    }
    out_ += "</v>";
  } else if (hasValue) {
    out_ += "<v>";
    out_ += xmlEscape(value, false);
    out_ += "</v>";
  }
  out_ += "</c>";
}

}  // namespace brivane::io
