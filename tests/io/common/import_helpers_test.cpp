/*
 * Pins the rules that turn imported text into sheet names, column widths, styles and typed cells.
 * Inference trims the text, then yields a boolean, number, date or text, or no value at all for a
 * blank. The result carries a look rather than a style index; ImportStyles turns that look into an
 * index and adds it to the style table if it is new. Text that could not be kept faithfully as a
 * number, such as an account number, has to stay text.
 */
#include "io/common/import_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

namespace brivane::io {
namespace {

using model::CellType;

// The comparison is exact, so "aviso" is a second entry, and the order of first appearance is
// kept.
TEST(ImportHelpers, AppendUnique) {
  std::vector<std::string> list;
  appendUnique(list, "Aviso");
  appendUnique(list, "Aviso");
  appendUnique(list, "aviso");
  EXPECT_EQ(list, (std::vector<std::string>{"Aviso", "aviso"}));
}

TEST(ImportHelpers, TrimWhitespace) {
  // The explicit length of 11 lets the view run past its zero bytes, which are trimmed like
  // whitespace; the space between x and y stays.
  EXPECT_EQ(trimWhitespace(std::string_view(" \t\r\n\v\0x y\0 ", 11)), "x y");
  EXPECT_EQ(trimWhitespace("\fx\f"), "\fx\f");  // form feed is not trimmed
  EXPECT_EQ(trimWhitespace(" \n "), "");
}

TEST(ImportHelpers, DecodeOoxmlEscapes) {
  EXPECT_EQ(decodeOoxmlEscapes("_x0041_BC"), "ABC");
  // Hex digits may be in either case. The expected literal is split because the b would otherwise
  // be read as another digit of \xB1.
  EXPECT_EQ(decodeOoxmlEscapes("a_x00f1_b_x00F1_"), "a\xC3\xB1" "b\xC3\xB1");
  // Zero and, on the next line, a lone surrogate are not decoded, since neither could stand as a
  // usable character in the UTF-8 text.
  EXPECT_EQ(decodeOoxmlEscapes("_x0000_"), "_x0000_");
  EXPECT_EQ(decodeOoxmlEscapes("_xD800_"), "_xD800_");
  // Both stay as written: G is no hex digit, and the second escape lacks its closing underscore.
  EXPECT_EQ(decodeOoxmlEscapes("_x004G_ _x0041"), "_x004G_ _x0041");
  // The first underscore opens no escape and is copied; the scan must resume at the very next
  // character to find the real one.
  EXPECT_EQ(decodeOoxmlEscapes("__x0041_"), "_A");
  EXPECT_EQ(decodeOoxmlEscapes("_"), "_");
}

TEST(ImportHelpers, UniqueSheetName) {
  // The set is shared by all the calls below, so their order matters: each name returned is taken
  // for the calls after it.
  std::unordered_set<std::string> used;
  const std::string forty(40, 'a');
  const std::string thirtyOne = std::string(30, 'b') + "c";
  EXPECT_EQ(uniqueSheetName(used, "Ventas/2024"), "Ventas_2024");
  EXPECT_EQ(uniqueSheetName(used, "'Resumen'"), "Resumen");
  EXPECT_EQ(uniqueSheetName(used, "a[b]*c:d?e\\"), "a_b__c_d_e_");
  EXPECT_EQ(uniqueSheetName(used, forty), std::string(31, 'a'));
  // "History" is refused even though nothing has used it yet, so it gets a number like a
  // duplicate.
  EXPECT_EQ(uniqueSheetName(used, "History"), "History2");
  EXPECT_EQ(uniqueSheetName(used, "  "), "Datos");
  EXPECT_EQ(uniqueSheetName(used, "Datos"), "Datos2");
  // Names clash regardless of letter case. "Datos" and "Datos2" are taken, so the next free number
  // is 3, while the caller's capitals are kept.
  EXPECT_EQ(uniqueSheetName(used, "DATOS"), "DATOS3");
  EXPECT_EQ(uniqueSheetName(used, thirtyOne), thirtyOne);
  // The name already fills 31 units, so the number replaces its last character instead of being
  // appended.
  EXPECT_EQ(uniqueSheetName(used, thirtyOne), std::string(30, 'b') + "2");
  EXPECT_EQ(uniqueSheetName(used, "_x0041_BC"), "ABC");
  EXPECT_EQ(uniqueSheetName(used, "' 'x' '"), "x");
  // Nothing is left once the apostrophes go, so the fallback "Datos" applies, and with 2 and 3
  // used it becomes "Datos4".
  EXPECT_EQ(uniqueSheetName(used, "''"), "Datos4");
  // The cut to 31 UTF-16 units counts a character beyond U+FFFF as two and never splits it.
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string longEmoji;
  for (int i = 0; i < 16; ++i) longEmoji += emoji;
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += emoji;
  // Sixteen emoji take 32 units. A cut at 31 would split the last pair, so 15 of them, 30 units,
  // remain.
  EXPECT_EQ(uniqueSheetName(used, longEmoji), fifteen);
  // An apostrophe exposed by the cut is removed too.
  EXPECT_EQ(uniqueSheetName(used, std::string(30, 'd') + "'e"), std::string(30, 'd'));
  // The set holds lower-case forms, which is how names differing only in case are found.
  EXPECT_TRUE(used.contains("ventas_2024"));
  EXPECT_TRUE(used.contains("history2"));
}

TEST(ImportHelpers, ImportHeaderStyle) {
  const model::StyleTable table = importHeaderStyle();
  // Index 0 is the default style, followed by the header, date and date-time styles; importers
  // refer to them by constant index.
  ASSERT_EQ(table.size(), 4u);
  const core::Json& header = table.at(kImportHeaderStyle);
  EXPECT_TRUE(header["font"]["bold"].asBool(false));
  EXPECT_EQ(header["fill"].dump(-1), R"({"type":"solid","color":"#E7E6E6"})");
  EXPECT_EQ(header["numFmt"].stringValue(), "General");
  EXPECT_EQ(table.at(kImportDateStyle)["numFmt"].stringValue(), "dd/mm/aaaa");
  EXPECT_EQ(table.at(kImportDateTimeStyle)["numFmt"].stringValue(), "dd/mm/aaaa hh:mm");
  EXPECT_FALSE(table.at(kImportDateStyle)["font"]["bold"].asBool(true));
  EXPECT_EQ(table.at(0).dump(-1), model::defaultCellStyle().dump(-1));
}

TEST(ImportHelpers, AutoColumnWidth) {
  struct Case {
    std::string text;
    std::int32_t width;
  };
  // The widths fit 7 per character plus 16, held between 64 and 300: 7 characters give 65, 40 give
  // 296, and 41 would give 303 but stop at 300. Characters are counted, not bytes: the last case
  // has 7 letters in 14 bytes and still gives 65.
  const Case cases[] = {
      {"", 64},
      {"abcdef", 64},
      {"abcdefg", 65},
      {std::string(40, 'x'), 296},
      {std::string(41, 'x'), 300},
      {std::string(5000, 'x'), 300},
      {"Le\xC3\xB3n\xC3\xA9", 64},  // five letters, two of them accented
      {"\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", 65},
  };
  for (const auto& c : cases) EXPECT_EQ(autoColumnWidth(c.text), c.width) << c.text;
}

struct Inferred {
  const char* text;
  CellType type;
  double number;       // for numbers and dates
  const char* format;  // the look's number format; empty for General
};

TEST(ImportHelpers, InferCellValueTyped) {
  // Days from 1899-12-30 to 2024-01-15. A time adds a fraction of a day, and a zone offset is
  // taken off first: 10:30+02:00 is 08:30 UTC, hence 8.5 / 24.
  const double jan15 = 45306;
  const Inferred cases[] = {
      {" 42 ", CellType::Number, 42, ""},
      {"+5", CellType::Number, 5, ""},
      {".5", CellType::Number, 0.5, ""},
      {"-.5", CellType::Number, -0.5, ""},
      {"1e3", CellType::Number, 1000, ""},
      {"1E+3", CellType::Number, 1000, ""},
      {"2.5e-3", CellType::Number, 0.0025, ""},
      {"0.5", CellType::Number, 0.5, ""},
      {"0", CellType::Number, 0, ""},
      {"-12.75", CellType::Number, -12.75, ""},
      {"123456789012345", CellType::Number, 123456789012345.0, ""},
      {"0.1", CellType::Number, 0.1, ""},
      // At most 15 significant digits; leading zeros and the exponent are not counted.
      {"1.23456789012345e1", CellType::Number, 12.3456789012345, ""},
      {"0.000123456789012346", CellType::Number, 0.000123456789012346, ""},
      {"1.23456789012346E+17", CellType::Number, 1.23456789012346e17, ""},
      {"-1E-300", CellType::Number, -1e-300, ""},
      {"2024-01-15", CellType::Date, jan15, "dd/mm/aaaa"},
      {"2024-01-15T10:30:00+02:00", CellType::Date, jan15 + 8.5 / 24, "dd/mm/aaaa hh:mm:ss"},
      {"2024-01-15 10:30", CellType::Date, jan15 + 10.5 / 24, "dd/mm/aaaa hh:mm"},
      // Seconds, and the fraction of a second, are kept in the value and shown (up to thousandths).
      // Python: (datetime(2024, 1, 15, 10, 30, 45, 250000) - datetime(1899, 12, 30)) / timedelta(days=1)
      {"2024-01-15T10:30:45", CellType::Date, 45306.43802083333, "dd/mm/aaaa hh:mm:ss"},
      {"2024-01-15 10:30:45.25", CellType::Date, 45306.43802372685, "dd/mm/aaaa hh:mm:ss,00"},
      {"2024-01-15T10:30:45.123456Z", CellType::Date, 45306.43802226222, "dd/mm/aaaa hh:mm:ss,000"},
  };
  model::StyleTable table = importHeaderStyle();
  ImportStyles styles(table);
  for (const auto& c : cases) {
    auto value = inferCellValue(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->cell.type, c.type) << c.text;
    ASSERT_TRUE(std::holds_alternative<double>(value->cell.value)) << c.text;
    // In days, 1e-11 is just under a microsecond, and a little more than the gap between
    // neighbouring doubles near 45306.
    EXPECT_NEAR(std::get<double>(value->cell.value), c.number, 1e-11) << c.text;
    // This moves the value out, so the checks on its type and number have to come first.
    const model::Cell cell = styles.styled(std::move(*value));
    EXPECT_EQ(table.look(static_cast<std::size_t>(cell.styleIndex)).numFmt, *c.format ? c.format : "General")
        << c.text;
  }
  // The looks of the imported table are used where they fit; every other look is added once.
  EXPECT_EQ(styles.indexOf(dateLook(DateText{0, false, false, 0})), kImportDateStyle);
  EXPECT_EQ(styles.indexOf(dateLook(DateText{0, true, false, 0})), kImportDateTimeStyle);
  // Four styles to begin with, plus three new looks: seconds, hundredths and thousandths. Two
  // cases share the seconds look, which is added once.
  EXPECT_EQ(table.size(), 7u);
}

// Zero and minus zero compare equal, so only signbit can tell them apart: "-0" loses its sign,
// while "-0.0" keeps it.
TEST(ImportHelpers, InferCellValueZeroSign) {
  const auto minusZero = inferCellValue("-0");
  ASSERT_TRUE(minusZero.has_value());
  EXPECT_FALSE(std::signbit(std::get<double>(minusZero->cell.value)));
  const auto minusZeroPoint = inferCellValue("-0.0");
  ASSERT_TRUE(minusZeroPoint.has_value());
  EXPECT_TRUE(std::signbit(std::get<double>(minusZeroPoint->cell.value)));
}

TEST(ImportHelpers, InferCellValueBooleans) {
  // Only the English words count, in any letter case and after trimming; the next test keeps
  // "VERDADERO" and "FALSO" as text.
  for (const char* text : {"true", "TRUE", " True\t"}) {
    const auto value = inferCellValue(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->cell.type, CellType::Boolean) << text;
    EXPECT_EQ(value->cell.value, model::CellValue(true)) << text;
  }
  const auto no = inferCellValue("FALSE");
  ASSERT_TRUE(no.has_value());
  EXPECT_EQ(no->cell.type, CellType::Boolean);
  EXPECT_EQ(no->cell.value, model::CellValue(false));
}

TEST(ImportHelpers, InferCellValueStaysText) {
  // Each text breaks one rule: a leading zero as in "007", more than 15 significant digits
  // (trailing zeros count, as in "1.50000000000000000"), an exponent a double cannot hold, a
  // decimal comma, an impossible day or hour, or a day-first date.
  for (const char* text :
       {"VERDADERO", "FALSO", "truth", "007", "00.5", "5.", ".", "-", "+", "e3", "1e", "1e+",
        "1234567890123456", "0.0000000000000001234567890123456", "3.141592653589793",
        "1.50000000000000000", "1e400", "1e-400",
        "1e1000", "1,5", "1.234,5", "0x10", "Infinity",
        "NaN", "1 000", "--1", "1899-12-31", "2024-02-30", "2024-01-15T24:00", "15/01/2024",
        "abc", "1.5.2"}) {
    const auto value = inferCellValue(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(value->cell.type, CellType::Text) << text;
    EXPECT_EQ(value->cell.value, model::CellValue(std::string(text))) << text;
    EXPECT_EQ(value->look.kind, ImportLook::Kind::General) << text;
  }
  const auto trimmed = inferCellValue("  hola mundo \r\n");
  ASSERT_TRUE(trimmed.has_value());
  EXPECT_EQ(trimmed->cell.value, model::CellValue(std::string("hola mundo")));
}

// Where the reader asks for it (XML data), the text written for a number (the shortest that reads back as
// it, up to 17 digits; node's String(x)) reads back as that number; elsewhere it stays text, as every
// text of more than 15 significant digits does. Longer texts, or ones of more than 15 digits that are
// not that text, stay texts either way, and so does a run of more than 15 digits without a point (an
// account number).
TEST(ImportHelpers, InferCellValueReadsWrittenNumbers) {
  const struct {
    const char* text;
    double number;
  } written[] = {
      {"0.3333333333333333", 1.0 / 3},
      {"0.30000000000000004", 0.1 + 0.2},
      {"3.3333333333333335", 10.0 / 3},
      {"-0.30000000000000004", -(0.1 + 0.2)},
      {"1.2345678901234568e+21", 1.2345678901234568e21},
      {"0.00012345678901234567", 0.00012345678901234567},
      {"123456789012345.6", 123456789012345.6},
      {"6.666666666666667e-11", 2.0 / 3 * 1e-10},
  };
  for (const auto& c : written) {
    const auto value = inferCellValue(c.text, LongNumbers::WrittenShortest);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->cell.type, CellType::Number) << c.text;
    // Compared exactly, not within a tolerance, because reading back the same double is what the
    // longer digits are accepted for.
    EXPECT_EQ(value->cell.value, model::CellValue(c.number)) << c.text;
    // Without the second argument the same text stays text, so long numbers are read only where a
    // caller asks for them.
    const auto text = inferCellValue(c.text);
    ASSERT_TRUE(text.has_value()) << c.text;
    EXPECT_EQ(text->cell.value, model::CellValue(std::string(c.text))) << c.text;
  }
  // A value may match and the text still fail: "3.33333333333333350" has a zero more than the
  // shortest form, and a plus sign or "e0" would not be written either.
  for (const char* text : {"0.12345678901234567", "0.300000000000000044", "0.30000000000000000",
                           "+0.30000000000000004", "12345678901234567", "1234567890123456789",
                           "3.33333333333333350", "0.30000000000000004e0"}) {
    for (const LongNumbers longNumbers : {LongNumbers::StayText, LongNumbers::WrittenShortest}) {
      const auto value = inferCellValue(text, longNumbers);
      ASSERT_TRUE(value.has_value()) << text;
      EXPECT_EQ(value->cell.type, CellType::Text) << text;
    }
  }
}

TEST(ImportHelpers, InferCellValueBlank) {
  EXPECT_FALSE(inferCellValue("").has_value());
  EXPECT_FALSE(inferCellValue(" \t\r\n").has_value());
  // The length is given because a view built from the bare literal would be empty and repeat the
  // first check.
  EXPECT_FALSE(inferCellValue(std::string_view("\0", 1)).has_value());
}

}  // namespace
}  // namespace brivane::io
