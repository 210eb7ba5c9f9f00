/*
 * Converts between the A1 texts and the row and column numbers behind them, and fills row numbers
 * into formula templates. Input is upper-cased before the core parsers see it, and addresses are
 * rebuilt from the parsed numbers, which gives one spelling per cell. addressAt and columnRange
 * only join their arguments and check nothing, so they suit letters already known to be valid.
 */
#include "templates/template_addresses.h"

#include <stdexcept>

#include "core/ascii.h"

namespace brivane::templates {
namespace {

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = core::asciiUpper(c);
  return upper;
}

}  // namespace

std::string normalizeAddress(std::string_view text) {
  const auto ref = core::tryParseCellRef(upperAscii(text));
  if (!ref) return {};
  return cellAddress(ref->row, ref->col);
}

std::string parseAddress(std::string_view text) {
  std::string address = normalizeAddress(text);
  if (address.empty()) throw std::invalid_argument("Dirección inválida: " + std::string(text));
  return address;
}

core::CellRef parseCellAddress(std::string_view text) {
  const auto ref = core::tryParseCellRef(upperAscii(text));
  if (!ref) throw std::invalid_argument("Dirección inválida: " + std::string(text));
  return *ref;
}

std::string cellAddress(std::int32_t row, std::int32_t column) {
  return core::columnLetters(column) + std::to_string(row);
}

std::int32_t columnIndex(std::string_view letters) {
  auto parsed = core::parseColumnLetters(upperAscii(letters));
  if (!parsed.ok()) throw std::invalid_argument("Columna inválida: " + std::string(letters));
  return parsed.value();
}

std::string replaceAll(std::string text, std::string_view from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  std::size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    // Skipping the inserted text keeps a replacement that contains the search text from being
    // expanded again.
    position += to.size();
  }
  return text;
}

std::string expandRowPlaceholders(std::string_view formula, std::int32_t row, std::int32_t firstRow,
                                  std::int32_t lastRow) {
  // For row 7 of a table on rows 5 to 9, "=SUMA(D{r1}:D{r})" becomes "=SUMA(D5:D7)".
  std::string text = replaceAll(std::string(formula), "{r1}", std::to_string(firstRow));
  text = replaceAll(std::move(text), "{r2}", std::to_string(lastRow));
  return replaceAll(std::move(text), "{r}", std::to_string(row));
}

std::string addressAt(std::string_view letters, std::int32_t row) { return std::string(letters) + std::to_string(row); }

std::string columnRange(std::string_view letters, std::int32_t firstRow, std::int32_t lastRow) {
  return addressAt(letters, firstRow) + ":" + addressAt(letters, lastRow);
}

}  // namespace brivane::templates
