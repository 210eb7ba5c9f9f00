/*
 * Checks the conversions between A1 text and numeric columns, cells and ranges in both directions,
 * with tables of literal cases and one randomised round trip. A table row pairs an input with its
 * expected value or its exact error message, and the input is streamed into the assertion so that
 * a failing row can be identified. Functions that return a Result are tested for their Spanish
 * message, while the try variants just come back empty on failure. The tests share no state and
 * can run in any order, but error texts are compared whole, so a change of wording breaks them.
 */
#include "model/a1.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace brivane::core {
namespace {

// Lets one EXPECT_EQ cover both outcomes: an unexpected success turns into "<success>", which
// matches none of the expected messages, and message() is read only when there is an error.
template <class T>
std::string messageOf(const Result<T>& r) {
  return r.ok() ? std::string("<success>") : r.message();
}

// Letters count in base 26 without a zero digit, so the table sits on the points where the length
// or the first letter changes: "ZZ" is 26 * 26 + 26 = 702, and "AAA" follows at 703. The last
// column, "XFD", is 24 * 676 + 6 * 26 + 4 = 16384.
TEST(A1Columns, LettersBothWays) {
  struct Case {
    int column;
    const char* letters;
  };
  const Case cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(columnLetters(c.column), c.letters) << c.column;
    auto parsed = parseColumnLetters(c.letters);
    // ASSERT rather than EXPECT, so that value() on the next line is not reached after a failed
    // parse.
    ASSERT_TRUE(parsed.ok()) << c.letters;
    EXPECT_EQ(parsed.value(), c.column);
  }
  // This direction has no error channel: a number outside 1 to 16384 gives no letters, and
  // columnLettersChecked below is the variant that explains the failure.
  for (int outside : {0, 16385, -3}) EXPECT_EQ(columnLetters(outside), "") << outside;
  // Lower and mixed case read like capitals: "aB" is 1 * 26 + 2 = 28.
  EXPECT_EQ(parseColumnLetters("xfd").value(), 16384);
  EXPECT_EQ(parseColumnLetters("aB").value(), 28);
}

// The unbounded variant goes on past the sheet's last column, so 16385 becomes "XFE" where
// columnLetters gives nothing. Zero and negative numbers still have no letters; INT_MIN is
// included because negating it would overflow an int.
TEST(A1Columns, LettersWithoutUpperBound) {
  struct Case {
    int column;
    const char* letters;
  };
  // Bijective base 26: 18278 = 26 + 26^2 + 26^3 is "ZZZ"; the letters of INT_MAX were worked out with python3.
  const Case cases[] = {{1, "A"},       {26, "Z"},     {27, "AA"},   {702, "ZZ"}, {703, "AAA"},
                        {16384, "XFD"}, {16385, "XFE"}, {18278, "ZZZ"}, {18279, "AAAA"},
                        {INT_MAX, "FXSHRXW"}, {0, ""},   {-5, ""},     {INT_MIN, ""}};
  for (const auto& c : cases) EXPECT_EQ(columnLettersUnbounded(c.column), c.letters) << c.column;
}

TEST(A1Columns, Failures) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Two kinds of failure are kept apart. Text that is not one to three letters is an invalid
  // column, while three letters past "XFD" are well formed but out of bounds, so "AAAA" and "ZZZ"
  // get different messages.
  const Case cases[] = {
      {"AAAA", "Letra de columna inválida: \"AAAA\""},
      {"A1", "Letra de columna inválida: \"A1\""},
      {"", "Letra de columna inválida: \"\""},
      {"a\"b", "Letra de columna inválida: \"a\\\"b\""},  // written as a JSON literal
      {"XFE", "Columna fuera de límites: \"XFE\" (la última columna es XFD = 16384)"},
      {"ZZZ", "Columna fuera de límites: \"ZZZ\" (la última columna es XFD = 16384)"},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(parseColumnLetters(c.text)), c.message) << c.text;

  EXPECT_EQ(columnLettersChecked(28).value(), "AB");
  // The argument may be fractional or NaN, and both must be rejected with the number as written
  // instead of being truncated to a valid column.
  EXPECT_EQ(messageOf(columnLettersChecked(2.5)), "Número de columna inválido: 2.5 (debe ser un entero entre 1 y 16384)");
  EXPECT_EQ(messageOf(columnLettersChecked(0)), "Número de columna inválido: 0 (debe ser un entero entre 1 y 16384)");
  EXPECT_EQ(messageOf(columnLettersChecked(16385)),
            "Número de columna inválido: 16385 (debe ser un entero entre 1 y 16384)");
  EXPECT_EQ(messageOf(columnLettersChecked(std::nan(""))),
            "Número de columna inválido: NaN (debe ser un entero entre 1 y 16384)");
}

TEST(A1Cells, SplitShapes) {
  // Splitting judges the shape alone: "ABC0" passes although row 0 does not exist, since bounds
  // are left to parseCellRef. The shape is one to three letters and then digits, each part with at
  // most one "$" before it and no spaces around them.
  for (const char* good : {"B7", "$B$7", "b$7", "XFD1048576", "$A1", "ABC0"}) EXPECT_TRUE(splitCellRef(good)) << good;
  for (const char* bad : {"$$A1", "ABCD1", "A", "1", "A1 ", "A-1", "", "$", "A$", "A$$1", " A1"}) {
    EXPECT_FALSE(splitCellRef(bad)) << bad;
  }
  // The parts keep the text as written: letters stay in lower case and digits stay a string, with
  // each "$" moved into its flag.
  const auto parts = splitCellRef("$ab$12");
  ASSERT_TRUE(parts);
  EXPECT_TRUE(parts->colAbsolute);
  EXPECT_EQ(parts->letters, "ab");
  EXPECT_TRUE(parts->rowAbsolute);
  EXPECT_EQ(parts->digits, "12");
}

TEST(A1Cells, Parse) {
  EXPECT_EQ(parseCellRef("B7").value(), (CellRef{7, 2, false, false}));
  EXPECT_EQ(parseCellRef("$B$7").value(), (CellRef{7, 2, true, true}));
  // This case fixes the order of the two flags in CellRef: row first, then column. "b$7" pins the
  // row alone and gives true, false, although the column comes first in the text.
  EXPECT_EQ(parseCellRef("b$7").value(), (CellRef{7, 2, true, false}));
  // Leading zeros do not count, so "A007" is row 7.
  EXPECT_EQ(parseCellRef("A007").value(), (CellRef{7, 1, false, false}));
  EXPECT_EQ(parseCellRef("XFD1048576").value(), (CellRef{1048576, 16384, false, false}));

  struct Case {
    const char* text;
    const char* message;
  };
  // A row with more digits than a 64-bit integer can hold must still be reported as out of bounds,
  // not wrap round to some valid row. parseCellRef does not trim, so " A1" is an invalid address
  // here.
  const Case cases[] = {
      {"A0", "Fila fuera de límites en \"A0\" (debe estar entre 1 y 1048576)"},
      {"A1048577", "Fila fuera de límites en \"A1048577\" (debe estar entre 1 y 1048576)"},
      {"A99999999999999999999999", "Fila fuera de límites en \"A99999999999999999999999\" (debe estar entre 1 y 1048576)"},
      {" A1", "Dirección inválida: \" A1\""},
      {"ABCD1", "Dirección inválida: \"ABCD1\""},
      {"XFE1", "Columna fuera de límites: \"XFE\" (la última columna es XFD = 16384)"},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(parseCellRef(c.text)), c.message) << c.text;

  // Unlike parseCellRef, the try variant trims the ends first, including U+3000, the ideographic
  // space written here as three bytes. A space inside the address still fails.
  EXPECT_EQ(tryParseCellRef(" A1"), (CellRef{1, 1, false, false}));
  EXPECT_EQ(tryParseCellRef("\xE3\x80\x80$c$3\t"), (CellRef{3, 3, true, true}));
  EXPECT_FALSE(tryParseCellRef("A0"));
  EXPECT_FALSE(tryParseCellRef("A 1"));
}

TEST(A1Ranges, Parse) {
  struct Case {
    const char* text;
    Range range;
  };
  // Ranges are written as first row, first column, last row, last column, and come out ordered
  // whatever the order of the corners: "B3:A1" is rows 1 to 3 and columns 1 to 2. Whole columns
  // take in rows 1 to 1048576 and whole rows take in columns 1 to 16384, and "$" is accepted but
  // leaves no trace in the result.
  const Case cases[] = {
      {"B3:A1", {1, 1, 3, 2}},
      {"$B:$D", {1, 2, 1048576, 4}},
      {"D:b", {1, 2, 1048576, 4}},
      {"3:3", {3, 1, 3, 16384}},
      {"$10:2", {2, 1, 10, 16384}},
      {"C5", {5, 3, 5, 3}},
      {" A1:$B$2 ", {1, 1, 2, 2}},
      {"A1:A1", {1, 1, 1, 1}},
      {"XFD1048576:A1", {1, 1, 1048576, 16384}},
      {"0005:7", {5, 1, 7, 16384}},
  };
  for (const auto& c : cases) {
    auto parsed = parseRange(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << messageOf(parsed);
    EXPECT_EQ(parsed.value(), c.range) << c.text;
    EXPECT_EQ(tryParseRange(c.text), c.range) << c.text;
  }
}

TEST(A1Ranges, Failures) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A lone column or row is not a range; it needs both ends, as in "3:3". The ends must also be of
  // one kind, so "A:B2" and "A1:3" fail. Bounds errors quote the offending corner for cells ("B0"
  // in "A1:B0") but the entire text for row ranges.
  const Case cases[] = {
      {"", "Rango inválido: cadena vacía"},
      {" \t ", "Rango inválido: cadena vacía"},
      {"A", "Rango inválido: \"A\""},
      {"7", "Rango inválido: \"7\""},
      {"A1:B2:C3", "Rango inválido: \"A1:B2:C3\" (demasiados \":\")"},
      {"::", "Rango inválido: \"::\" (demasiados \":\")"},
      {" A1:B2:C3 ", "Rango inválido: \" A1:B2:C3 \" (demasiados \":\")"},
      {"A1:", "Rango inválido: \"A1:\""},
      {":A1", "Rango inválido: \":A1\""},
      {"A:B2", "Rango inválido: \"A:B2\""},
      {"A1:3", "Rango inválido: \"A1:3\""},
      {"ABCD:A", "Rango inválido: \"ABCD:A\""},
      {"$:$", "Rango inválido: \"$:$\""},
      {"A0", "Fila fuera de límites en \"A0\" (debe estar entre 1 y 1048576)"},
      {"A1:B0", "Fila fuera de límites en \"B0\" (debe estar entre 1 y 1048576)"},
      {"A1:XFE2", "Columna fuera de límites: \"XFE\" (la última columna es XFD = 16384)"},
      {"A:XFE", "Columna fuera de límites: \"XFE\" (la última columna es XFD = 16384)"},
      {"0:3", "Fila fuera de límites en el rango \"0:3\" (debe estar entre 1 y 1048576)"},
      {"1:99999999999999999999", "Fila fuera de límites en el rango \"1:99999999999999999999\" (debe estar entre 1 y 1048576)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(parseRange(c.text)), c.message) << c.text;
    EXPECT_FALSE(tryParseRange(c.text)) << c.text;
  }
}

TEST(A1SheetReferences, Parse) {
  // Inside quotes a doubled apostrophe stands for one, so 'It''s' names the sheet It's.
  auto quoted = parseSheetReference("'It''s'!A1");
  ASSERT_TRUE(quoted.ok()) << messageOf(quoted);
  EXPECT_EQ(quoted.value().sheet, "It's");
  EXPECT_EQ(quoted.value().range, (Range{1, 1, 1, 1}));

  // Between quotes, ":" and "!" belong to the name; the separator is the "!" after the closing
  // quote. Spaces around the whole reference are dropped.
  auto spaced = parseSheetReference("  'Mi hoja: 1!'!B2:A1 ");
  ASSERT_TRUE(spaced.ok()) << messageOf(spaced);
  EXPECT_EQ(spaced.value().sheet, "Mi hoja: 1!");
  EXPECT_EQ(spaced.value().range, (Range{1, 1, 2, 2}));

  auto plain = parseSheetReference("Año_2.x!C:C");
  ASSERT_TRUE(plain.ok()) << messageOf(plain);
  EXPECT_EQ(plain.value().sheet, "Año_2.x");
  EXPECT_EQ(plain.value().range, (Range{1, 3, 1048576, 3}));

  // Without a sheet part the name is absent rather than empty, which keeps a bare range distinct
  // from the rejected "!A1".
  auto bare = parseSheetReference("A1:B2");
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare.value().sheet.has_value());
  EXPECT_EQ(bare.value().range, (Range{1, 1, 2, 2}));

  struct Case {
    const char* text;
    const char* message;
  };
  // In " 'a'' " the last two quotes read as one apostrophe, so the name never closes. "'a'''" has
  // one quote more, which closes the name a' and leaves the "!" missing. Once the sheet part is
  // accepted, errors come from the range parser and quote the range alone.
  const Case cases[] = {
      {"", "Referencia inválida: cadena vacía"},
      {"\xEF\xBB\xBF ", "Referencia inválida: cadena vacía"},
      {"Mi hoja!A1", "Nombre de hoja inválido: \"Mi hoja\" (use comillas simples si contiene espacios o símbolos)"},
      {"!A1", "Nombre de hoja inválido: \"\" (use comillas simples si contiene espacios o símbolos)"},
      {"1a!A1", "Nombre de hoja inválido: \"1a\" (use comillas simples si contiene espacios o símbolos)"},
      {"'Hoja1'A1", "Referencia inválida: falta \"!\" tras el nombre de hoja en \"'Hoja1'A1\""},
      {"'Hoja1", "Referencia inválida: comilla simple sin cerrar en \"'Hoja1\""},
      {"'", "Referencia inválida: comilla simple sin cerrar en \"'\""},
      {" 'a'' ", "Referencia inválida: comilla simple sin cerrar en \" 'a'' \""},
      {"'a'''", "Referencia inválida: falta \"!\" tras el nombre de hoja en \"'a'''\""},
      {"''!A1", "Referencia inválida: nombre de hoja vacío en \"''!A1\""},
      {"Hoja1!", "Rango inválido: cadena vacía"},
      {"'Hoja 1'!A1:B2:C3", "Rango inválido: \"A1:B2:C3\" (demasiados \":\")"},
      {"Hoja1!ZZ", "Rango inválido: \"ZZ\""},
      {"A1:", "Rango inválido: \"A1:\""},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(parseSheetReference(c.text)), c.message) << c.text;
}

TEST(A1Text, CellRefText) {
  EXPECT_EQ(cellRefText(3, 28, false, false).value(), "AB3");
  EXPECT_EQ(cellRefText(3, 28, true, true).value(), "$AB$3");
  // Arguments go row first, and so do the absolute flags: true, false puts the "$" before the row
  // number.
  EXPECT_EQ(cellRefText(1048576, 16384, true, false).value(), "XFD$1048576");
  EXPECT_EQ(messageOf(cellRefText(0, 1, false, false)), "Fila inválida: 0 (debe ser un entero entre 1 y 1048576)");
  EXPECT_EQ(messageOf(cellRefText(1.5, 1, false, false)), "Fila inválida: 1.5 (debe ser un entero entre 1 y 1048576)");
  EXPECT_EQ(messageOf(cellRefText(std::numeric_limits<double>::infinity(), 1, false, false)),
            "Fila inválida: Infinity (debe ser un entero entre 1 y 1048576)");
  EXPECT_EQ(messageOf(cellRefText(1, 0, false, false)),
            "Número de columna inválido: 0 (debe ser un entero entre 1 y 16384)");
}

TEST(A1Text, RangeToA1) {
  EXPECT_EQ(rangeToA1({1, 2, 1048576, 2}, false).value(), "B:B");
  // The second argument asks for explicit cell corners even when the range spans whole columns.
  EXPECT_EQ(rangeToA1({1, 2, 1048576, 2}, true).value(), "B1:B1048576");
  EXPECT_EQ(rangeToA1({4, 1, 4, 16384}, false).value(), "4:4");
  // The whole sheet fits both the column form and the row form; the column form wins.
  EXPECT_EQ(rangeToA1({1, 1, 1048576, 16384}, false).value(), "A:XFD");
  EXPECT_EQ(rangeToA1({5, 4, 2, 1}, false).value(), "A2:D5");
  EXPECT_EQ(rangeToA1({7, 3, 7, 3}, false).value(), "C7");
  EXPECT_EQ(messageOf(rangeToA1({0, 1, 1, 1}, false)), "Rango inválido: filas fuera de límites (1..1048576)");
  // Both the column 0 and the row 1048577 are outside the sheet; rows are checked first, so theirs
  // is the message.
  EXPECT_EQ(messageOf(rangeToA1({1, 0, 1048577, 1}, false)), "Rango inválido: filas fuera de límites (1..1048576)");
  EXPECT_EQ(messageOf(rangeToA1({1, 1, 1, 16385}, false)), "Rango inválido: columnas fuera de límites (1..16384)");
  EXPECT_EQ(tryRangeToA1({1, 1, 2, 2}), "A1:B2");
  EXPECT_FALSE(tryRangeToA1({0, 1, 1, 1}));
  // rangeText cannot fail: a range outside the sheet is written as its four numbers in braces,
  // ordered first, so {5,3,0,1} prints as {0,1,5,3}.
  EXPECT_EQ(rangeText({0, 1, 1, 1}), "{0,1,1,1}");
  EXPECT_EQ(rangeText({5, 3, 0, 1}), "{0,1,5,3}");
  EXPECT_EQ(rangeText({3, 1, 3, 16384}), "3:3");
}

TEST(A1Ranges, Helpers) {
  EXPECT_EQ(checkRangeBounds({5, 4, 2, 1}).value(), (Range{2, 1, 5, 4}));
  // normalizeRange orders and also clamps to the sheet: rows 0 and -5 both become 1, and column
  // 20000 becomes 16384. The normalized() member below only orders, so values outside the sheet
  // survive it.
  EXPECT_EQ(normalizeRange({0, 20000, -5, 3}), (Range{1, 3, 1, 16384}));
  EXPECT_EQ(normalizeRange({2000000, 1, 5, 2}), (Range{5, 1, 1048576, 2}));
  EXPECT_EQ((Range{5, 4, 2, 1}.normalized()), (Range{2, 1, 5, 4}));
  EXPECT_EQ((Range{0, -3, -9, 0}.normalized()), (Range{-9, -3, 0, 0}));
  // Both ranges arrive with swapped corners and must be ordered before joining: rows 1 to 3 with 4
  // to 5, and columns 1 to 3 with 2.
  EXPECT_EQ(unionRange({3, 3, 1, 1}, {5, 2, 4, 2}), (Range{1, 1, 5, 3}));

  EXPECT_EQ(rangeFromCoordinates(5, 1, 2, 1).value(), (Range{2, 1, 5, 1}));
  // Zeros are accepted because this function asks for integers that fit 32 bits, not for cells of
  // the sheet; checkRangeBounds covers the sheet's limits.
  EXPECT_EQ(rangeFromCoordinates(0, 0, 0, 0).value(), (Range{0, 0, 0, 0}));
  EXPECT_EQ(messageOf(rangeFromCoordinates(1, 2.5, 3, 4)), "Rango inválido: la coordenada \"c1\" no es un entero (2.5)");
  // Coordinates are checked in the order r1, c1, r2, c2, so the 3e9 in r2 is reported before the
  // NaN in c2. A whole number too large for 32 bits gets the same message as a fraction.
  EXPECT_EQ(messageOf(rangeFromCoordinates(1, 1, 3e9, std::nan(""))),
            "Rango inválido: la coordenada \"r2\" no es un entero (3000000000)");
  EXPECT_EQ(messageOf(rangeFromCoordinates(1, 1, 1, -std::numeric_limits<double>::infinity())),
            "Rango inválido: la coordenada \"c2\" no es un entero (-Infinity)");
  EXPECT_TRUE(rangeFromCoordinates(-2147483648.0, 2147483647.0, 1, 1).ok());
}

// Every range inside the sheet reads back from its text, also through a quoted sheet name.
TEST(A1Text, RoundTripsThroughText) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> row(1, kMaxRows);
  std::uniform_int_distribution<std::int32_t> col(1, kMaxColumns);
  std::uniform_int_distribution<int> shape(0, 3);
  for (int i = 0; i < 5000; ++i) {
    Range r{row(random), col(random), row(random), col(random)};
    // Random corners almost never span whole columns or rows, so those forms are forced. The two
    // draws are independent: about one range in sixteen gets both and becomes the whole sheet.
    if (shape(random) == 0) r = Range{1, r.c1, kMaxRows, r.c2};
    if (shape(random) == 1) r = Range{r.r1, 1, r.r2, kMaxColumns};
    const std::string text = rangeText(r);
    auto back = parseRange(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(back.value(), r.normalized()) << text;
    // The space between the closing quote and the "!" makes this reference invalid, even with a
    // good range behind it.
    auto qualified = parseSheetReference("'It''s ' ! '!" + text);
    ASSERT_FALSE(qualified.ok());
    qualified = parseSheetReference("'It''s !'!" + text);
    ASSERT_TRUE(qualified.ok()) << text;
    EXPECT_EQ(qualified.value().sheet, "It's !");
    EXPECT_EQ(qualified.value().range, r.normalized());
  }
}

TEST(A1Names, DefinedNamesAndTrimming) {
  // "A1" is a valid name by this check, which does not look for clashes with cell addresses.
  // Letters outside ASCII are accepted, but broken UTF-8 is not: a lone lead byte or an 0xFF
  // fails.
  for (const char* good : {"_x.1", "Año", "A1", "Hoja_2", "Ñu", "数据"}) EXPECT_TRUE(isValidDefinedName(good)) << good;
  for (const char* bad : {"1a", "a b", "", ".a", "a-b", "\xC3", "a\xFF"}) EXPECT_FALSE(isValidDefinedName(bad)) << bad;

  EXPECT_EQ(trimSpaces("\xEF\xBB\xBF\xC2\xA0 a b\xE2\x80\x8A\r\n"), "a b");
  // The literal is split because a hex escape takes as many hex digits as follow it, and the "a"
  // would be read as part of \x8B.
  EXPECT_EQ(trimSpaces("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");  // U+200B is not a space
  EXPECT_EQ(trimSpaces("  "), "");
}

}  // namespace
}  // namespace brivane::core
