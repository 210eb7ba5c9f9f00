// Readers work on views of their argument and allocate only for results and messages; row digits stop
// accumulating once past the last row, so long digit runs cannot overflow.
#include "model/a1.h"

#include <array>
#include <cmath>

#include "core/ascii.h"
#include "core/json.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "core/utf.h"

namespace brivane::core {
namespace {

// The number in this text is written by hand, so it has to be changed together with kMaxRows.
// parseCellRef and parseRange both append it to their row errors.
constexpr std::string_view kRowBoundsNote = " (debe estar entre 1 y 1048576)";

// TAB..CR, SPACE, NBSP, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF.
constexpr std::array<std::string_view, 25> kSpaces = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF"};

// Returns the byte length of the single space sequence at the front, or 0 when there is none,
// which is what ends the loop in trimSpaces. No entry of kSpaces is the beginning of another, so
// the order of the table does not affect the result.
std::size_t spaceAtFront(std::string_view text) {
  for (std::string_view space : kSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t spaceAtBack(std::string_view text) {
  for (std::string_view space : kSpaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

// The text goes in as it stands: a quote inside it is not escaped.
std::string quoteForMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

// Empty text passes, so callers that need at least one character have to check for that
// themselves, as splitCellRef and parseRange do.
bool allOf(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// Decimal digits read with an early stop: any value above the last row reads as last row + 1.
std::int64_t readRowDigits(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Stopping here keeps value at or below 1048576 before the next multiplication, so it never
    // grows past 10485769. For example, "10485760" reaches 1048576 after seven digits, exceeds the
    // limit on the eighth and comes back as 1048577. Leading zeros are harmless: "007" reads as 7.
    // The caller must already have checked that the text holds only digits.
    if (value > kMaxRows) return std::int64_t{kMaxRows} + 1;
  }
  return value;
}

// The finiteness test is needed because an infinity equals its own floor and would otherwise count
// as whole.
bool isIntegral(double x) { return std::isfinite(x) && std::floor(x) == x; }

// Drops one "$" at most, so "$$A" keeps a "$" and then fails the letter or digit test in
// parseRange.
std::string_view dropDollar(std::string_view part) {
  if (!part.empty() && part.front() == '$') part.remove_prefix(1);
  return part;
}

}  // namespace

// The result is a view into the argument and lives no longer than the argument's storage. Each
// pass removes one whole sequence, so a multi-byte space is never cut in half. Text made only of
// spaces is already empty after the first loop.
std::string_view trimSpaces(std::string_view text) {
  while (const std::size_t n = spaceAtFront(text)) text.remove_prefix(n);
  while (const std::size_t n = spaceAtBack(text)) text.remove_suffix(n);
  return text;
}

// Letters come out last one first, so they are written from the end of the buffer backwards. For
// 28, (28 - 1) % 26 = 1 gives "B" and n becomes 27 / 26 = 1, which gives "A", so the text is "AB".
std::string columnLettersUnbounded(int column) {
  char buffer[8];  // 2^31 needs 7 letters
  std::size_t start = sizeof buffer;
  // Unsigned arithmetic so that the largest int cannot overflow in (n - 1).
  unsigned n = column > 0 ? static_cast<unsigned>(column) : 0u;
  while (n > 0) {
    // Letters run from 1 to 26 with no zero digit, hence the n - 1 here and in the next step.
    // Column 26 gives 25, which is "Z", and then n is 0 and the loop ends; without the shift it
    // would carry into a second letter.
    buffer[--start] = static_cast<char>('A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  return std::string(buffer + start, sizeof buffer - start);
}

std::string columnLetters(int column) {
  if (column < 1 || column > kMaxColumns) return {};
  return columnLettersUnbounded(column);
}

Result<std::string> columnLettersChecked(double column) {
  // Fractions, NaN and infinities are refused along with numbers outside the sheet. The test must
  // come before the cast below, because converting a double that does not fit an int is undefined.
  if (!isIntegral(column) || column < 1 || column > kMaxColumns) {
    return Result<std::string>::failure("Número de columna inválido: " + numberToString(column) +
                                        " (debe ser un entero entre 1 y 16384)");
  }
  return Result<std::string>::success(columnLettersUnbounded(static_cast<int>(column)));
}

Result<std::int32_t> parseColumnLetters(std::string_view text) {
  // The limit of three letters also bounds the arithmetic below: "ZZZ" is 18278, far from
  // overflowing.
  if (text.empty() || text.size() > 3 || !allOf(text, isAsciiLetter)) {
    return Result<std::int32_t>::failure("Letra de columna inválida: " + Json(text).dump(-1));
  }
  std::int32_t value = 0;
  for (char c : text) {
    // Each letter counts 1 to 26, in either case. "XFD" goes 24, then 24 * 26 + 6 = 630, then 630
    // * 26 + 4 = 16384, the last column.
    value = value * 26 + (asciiUpper(c) - 'A' + 1);
  }
  // Three letters can still name a column past the sheet: "XFE" gives 16385. By this point the
  // text is known to be letters only, so plain quotes are enough for the message.
  if (value > kMaxColumns) {
    return Result<std::int32_t>::failure("Columna fuera de límites: " + quoteForMessage(text) +
                                         " (la última columna es XFD = 16384)");
  }
  return Result<std::int32_t>::success(value);
}

// Checks only the shape of a cell text, without trimming it or testing bounds. "$B$7" gives
// letters "B" and digits "7" with both flags set. "A0" and "XFE1" also split, which lets
// parseRange tell a malformed text from a cell that lies outside the sheet.
std::optional<CellRefParts> splitCellRef(std::string_view text) {
  CellRefParts parts;
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '$') {
    parts.colAbsolute = true;
    ++pos;
  }
  const std::size_t lettersStart = pos;
  while (pos < text.size() && isAsciiLetter(text[pos])) ++pos;
  const std::size_t letterCount = pos - lettersStart;
  // The loop above takes the whole run of letters, so "ABCD1" is refused here instead of being cut
  // after three. Texts without letters, such as "12" or "$5", stop here too.
  if (letterCount < 1 || letterCount > 3) return std::nullopt;
  parts.letters = text.substr(lettersStart, letterCount);
  if (pos < text.size() && text[pos] == '$') {
    parts.rowAbsolute = true;
    ++pos;
  }
  parts.digits = text.substr(pos);
  // Everything after the optional "$" must be digits, so trailing characters make the split fail.
  // A bare "A" fails as well, which leaves "A:C" for the whole-column branch of parseRange.
  if (parts.digits.empty() || !allOf(parts.digits, isAsciiDigit)) return std::nullopt;
  return parts;
}

// Takes the text exactly as given; tryParseCellRef is the variant that trims. The column is
// checked before the row, so "XFE0" is reported as a column error.
Result<CellRef> parseCellRef(std::string_view text) {
  const auto parts = splitCellRef(text);
  if (!parts) return Result<CellRef>::failure("Dirección inválida: " + quoteForMessage(text));
  auto col = parseColumnLetters(parts->letters);
  if (!col.ok()) return Result<CellRef>::failure(std::move(col).message());
  const std::int64_t row = readRowDigits(parts->digits);
  // Catches row 0 as well as the capped value that readRowDigits returns for rows past the end.
  // What passes fits the 32-bit cast below.
  if (row < 1 || row > kMaxRows) {
    return Result<CellRef>::failure("Fila fuera de límites en " + quoteForMessage(text) + std::string(kRowBoundsNote));
  }
  return Result<CellRef>::success(
      CellRef{static_cast<std::int32_t>(row), col.value(), parts->rowAbsolute, parts->colAbsolute});
}

std::optional<CellRef> tryParseCellRef(std::string_view text) {
  auto parsed = parseCellRef(trimSpaces(text));
  if (!parsed.ok()) return std::nullopt;
  return parsed.value();
}

// Tries the forms in a fixed order: a single cell, a pair of cells, whole columns, whole rows.
// Text matching none of them gets the generic message. Only the outer ends are trimmed, so "A1 :
// B2" is refused because of the spaces around the colon.
Result<Range> parseRange(std::string_view text) {
  const std::string_view trimmed = trimSpaces(text);
  if (trimmed.empty()) return Result<Range>::failure("Rango inválido: cadena vacía");
  const auto generic = [&] { return Result<Range>::failure("Rango inválido: " + quoteForMessage(text)); };

  const std::size_t colon = trimmed.find(':');
  // A second colon gets its own message, so "A1:B2:C3" does not end in the generic one.
  if (colon != std::string_view::npos && colon + 1 < trimmed.size() &&
      trimmed.find(':', colon + 1) != std::string_view::npos) {
    return Result<Range>::failure("Rango inválido: " + quoteForMessage(text) + " (demasiados \":\")");
  }

  if (colon == std::string_view::npos) {
    // The shape is tested first so that "hola" gets the generic range message, while "A0" goes on
    // to parseCellRef and gets its more precise row message.
    if (!splitCellRef(trimmed)) return generic();
    auto cell = parseCellRef(trimmed);
    if (!cell.ok()) return Result<Range>::failure(std::move(cell).message());
    const CellRef& c = cell.value();
    return Result<Range>::success(Range{c.row, c.col, c.row, c.col});
  }

  const std::string_view left = trimmed.substr(0, colon);
  const std::string_view right = trimmed.substr(colon + 1);

  // Both sides must look like cells. A mixed text such as "A1:C" skips this branch, fits neither
  // of the next two and ends in the generic message.
  if (splitCellRef(left) && splitCellRef(right)) {
    auto a = parseCellRef(left);
    if (!a.ok()) return Result<Range>::failure(std::move(a).message());
    auto b = parseCellRef(right);
    if (!b.ok()) return Result<Range>::failure(std::move(b).message());
    // The corners may be written in any order: "C5:A1" gives rows 1 to 5 and columns 1 to 3.
    return Result<Range>::success(
        Range{a.value().row, a.value().col, b.value().row, b.value().col}.normalized());
  }

  // "$A:$C" and "$2:$5" are accepted, but Range has no place for the signs, so they are lost.
  const std::string_view leftBare = dropDollar(left);
  const std::string_view rightBare = dropDollar(right);
  const auto isLetters = [](std::string_view p) { return !p.empty() && p.size() <= 3 && allOf(p, isAsciiLetter); };
  // The test already limits the length and the characters, so parseColumnLetters can fail here
  // only for a column past the last one. "C:A" becomes columns 1 to 3 over every row.
  if (isLetters(leftBare) && isLetters(rightBare)) {
    auto a = parseColumnLetters(leftBare);
    if (!a.ok()) return Result<Range>::failure(std::move(a).message());
    auto b = parseColumnLetters(rightBare);
    if (!b.ok()) return Result<Range>::failure(std::move(b).message());
    return Result<Range>::success(
        Range{1, std::min(a.value(), b.value()), kMaxRows, std::max(a.value(), b.value())});
  }

  const auto isDigits = [](std::string_view p) { return !p.empty() && allOf(p, isAsciiDigit); };
  if (isDigits(leftBare) && isDigits(rightBare)) {
    const std::int64_t a = readRowDigits(leftBare);
    const std::int64_t b = readRowDigits(rightBare);
    // Digit runs of any length arrive capped at the last row + 1, so this test refuses them and
    // the casts below cannot overflow. "5:2" passes and is ordered to rows 2 to 5 across all
    // columns.
    if (a < 1 || a > kMaxRows || b < 1 || b > kMaxRows) {
      return Result<Range>::failure("Fila fuera de límites en el rango " + quoteForMessage(text) +
                                    std::string(kRowBoundsNote));
    }
    return Result<Range>::success(Range{static_cast<std::int32_t>(std::min(a, b)), 1,
                                        static_cast<std::int32_t>(std::max(a, b)), kMaxColumns});
  }
  return generic();
}

std::optional<Range> tryParseRange(std::string_view text) {
  auto parsed = parseRange(text);
  if (!parsed.ok()) return std::nullopt;
  return parsed.value();
}

// An unquoted sheet name ends at the first "!" and must pass isValidDefinedName. A quoted one may
// hold any characters, "!" included, with a quote written twice. Whatever follows the "!" goes to
// parseRange, whose failure message is passed on unchanged.
Result<SheetReference> parseSheetReference(std::string_view text) {
  using R = Result<SheetReference>;
  const std::string_view trimmed = trimSpaces(text);
  if (trimmed.empty()) return R::failure("Referencia inválida: cadena vacía");

  const auto withRange = [](std::optional<std::string> sheet, std::string_view rangeText) {
    auto range = parseRange(rangeText);
    if (!range.ok()) return R::failure(std::move(range).message());
    return R::success(SheetReference{std::move(sheet), range.value()});
  };

  if (trimmed.front() != '\'') {
    const std::size_t bang = trimmed.find('!');
    // Without a "!" the sheet is left absent, which callers can tell apart from a name.
    if (bang == std::string_view::npos) return withRange(std::nullopt, trimmed);
    const std::string_view name = trimmed.substr(0, bang);
    // An empty name, as in "!A1", is refused here too, since isValidDefinedName rejects empty
    // text.
    if (!isValidDefinedName(name)) {
      return R::failure("Nombre de hoja inválido: " + quoteForMessage(name) +
                        " (use comillas simples si contiene espacios o símbolos)");
    }
    return withRange(std::string(name), trimmed.substr(bang + 1));
  }

  std::string name;
  std::size_t pos = 1;
  bool closed = false;
  while (pos < trimmed.size()) {
    const char c = trimmed[pos];
    if (c == '\'') {
      // Two quotes in a row stand for one quote inside the name: 'it''s'!A1 names the sheet it's.
      // The pair has to be tested before the closing quote, or the name would end at its first
      // half.
      if (pos + 1 < trimmed.size() && trimmed[pos + 1] == '\'') {
        name += '\'';
        pos += 2;
        continue;
      }
      closed = true;
      ++pos;
      break;
    }
    name += c;
    ++pos;
  }
  // Reached also by text such as 'ab'', where the last two quotes are read as an escaped one and
  // nothing closes the name.
  if (!closed) return R::failure("Referencia inválida: comilla simple sin cerrar en " + quoteForMessage(text));
  if (name.empty()) return R::failure("Referencia inválida: nombre de hoja vacío en " + quoteForMessage(text));
  // The length test comes first because the closing quote may be the last character, which leaves
  // nothing to index.
  if (pos >= trimmed.size() || trimmed[pos] != '!') {
    return R::failure("Referencia inválida: falta \"!\" tras el nombre de hoja en " + quoteForMessage(text));
  }
  return withRange(std::move(name), trimmed.substr(pos + 1));
}

// Both corners are tested as given and ordered only on success, so swapped corners are accepted.
// When rows and columns are both outside, the row message wins.
Result<Range> checkRangeBounds(const Range& range) {
  const auto rowOut = [](std::int32_t r) { return r < 1 || r > kMaxRows; };
  const auto colOut = [](std::int32_t c) { return c < 1 || c > kMaxColumns; };
  if (rowOut(range.r1) || rowOut(range.r2)) {
    return Result<Range>::failure("Rango inválido: filas fuera de límites (1..1048576)");
  }
  if (colOut(range.c1) || colOut(range.c2)) {
    return Result<Range>::failure("Rango inválido: columnas fuera de límites (1..16384)");
  }
  return Result<Range>::success(range.normalized());
}

// Row 7 and column 2 with both flags set give "$B$7". The row is validated before the column, and
// before the cast that prints it.
Result<std::string> cellRefText(double row, double col, bool rowAbsolute, bool colAbsolute) {
  if (!isIntegral(row) || row < 1 || row > kMaxRows) {
    return Result<std::string>::failure("Fila inválida: " + numberToString(row) +
                                        " (debe ser un entero entre 1 y 1048576)");
  }
  auto letters = columnLettersChecked(col);
  if (!letters.ok()) return letters;
  std::string out;
  if (colAbsolute) out += '$';
  out += letters.value();
  if (rowAbsolute) out += '$';
  out += std::to_string(static_cast<std::int32_t>(row));
  return Result<std::string>::success(std::move(out));
}

// Writes the shortest form that parseRange reads back as the same rectangle. With cellsOnly set,
// whole columns and rows are spelled out as cell pairs, such as "A1:A1048576" instead of "A:A".
Result<std::string> rangeToA1(const Range& range, bool cellsOnly) {
  auto checked = checkRangeBounds(range);
  if (!checked.ok()) return Result<std::string>::failure(std::move(checked).message());
  const Range r = checked.value();
  if (!cellsOnly) {
    // Columns are tested before rows, so the whole sheet is written "A:XFD" and not "1:1048576".
    if (r.r1 == 1 && r.r2 == kMaxRows) {
      return Result<std::string>::success(columnLetters(r.c1) + ":" + columnLetters(r.c2));
    }
    if (r.c1 == 1 && r.c2 == kMaxColumns) {
      return Result<std::string>::success(std::to_string(r.r1) + ":" + std::to_string(r.r2));
    }
  }
  std::string out = columnLetters(r.c1) + std::to_string(r.r1);
  if (r.r1 != r.r2 || r.c1 != r.c2) {
    out += ':';
    out += columnLetters(r.c2);
    out += std::to_string(r.r2);
  }
  return Result<std::string>::success(std::move(out));
}

std::optional<std::string> tryRangeToA1(const Range& range) {
  auto text = rangeToA1(range, false);
  if (!text.ok()) return std::nullopt;
  return std::move(text).value();
}

std::string rangeText(const Range& range) {
  if (auto text = tryRangeToA1(range)) return std::move(*text);
  const Range r = range.normalized();
  std::string out = "{";
  for (std::int32_t v : {r.r1, r.c1, r.r2, r.c2}) {
    out += std::to_string(v);
    out += ',';
  }
  // The loop leaves a comma after the last number, and the closing brace takes its place.
  out.back() = '}';
  return out;
}

// Clamping keeps the order, so the result is still ordered. A range wholly outside collapses onto
// the edge: rows 2000000 to 3000000 become row 1048576 alone.
Range normalizeRange(const Range& range) {
  const Range r = range.normalized();
  return Range{std::clamp(r.r1, 1, kMaxRows), std::clamp(r.c1, 1, kMaxColumns), std::clamp(r.r2, 1, kMaxRows),
               std::clamp(r.c2, 1, kMaxColumns)};
}

// Accepts any whole coordinates that fit 32 bits, including 0 and negatives. Sheet limits are not
// tested here; that is the work of checkRangeBounds or normalizeRange.
Result<Range> rangeFromCoordinates(double r1, double c1, double r2, double c2) {
  const double values[4] = {r1, c1, r2, c2};
  const char* names[4] = {"r1", "c1", "r2", "c2"};
  for (int i = 0; i < 4; ++i) {
    const double v = values[i];
    // These are the limits of a 32-bit integer, both exact as doubles, and they must hold before
    // the casts below.
    if (!isIntegral(v) || v < -2147483648.0 || v > 2147483647.0) {
      return Result<Range>::failure(std::string("Rango inválido: la coordenada \"") + names[i] +
                                    "\" no es un entero (" + numberToString(v) + ")");
    }
  }
  return Result<Range>::success(Range{static_cast<std::int32_t>(r1), static_cast<std::int32_t>(c1),
                                      static_cast<std::int32_t>(r2), static_cast<std::int32_t>(c2)}
                                    .normalized());
}

// Gives the smallest rectangle around both ranges, which may take in cells that belong to neither:
// A1 and C3 give A1:C3.
Range unionRange(const Range& a, const Range& b) {
  const Range x = a.normalized();
  const Range y = b.normalized();
  return Range{std::min(x.r1, y.r1), std::min(x.c1, y.c1), std::max(x.r2, y.r2), std::max(x.c2, y.c2)};
}

bool isValidDefinedName(std::string_view text) {
  // The bytes are validated before decoding, and the tests below then run on whole code points, so
  // a multi-byte letter is judged as one character.
  if (text.empty() || !isValidUtf8(text)) return false;
  const std::u32string points = utf8ToUtf32(text);
  if (points.empty()) return false;
  if (points.front() != U'_' && !isLetter(points.front())) return false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const char32_t p = points[i];
    if (p != U'_' && p != U'.' && !isAlnum(p)) return false;
  }
  return true;
}

}  // namespace brivane::core
