// The lookup functions through real formulas on a small workbook: unsorted approximate searches,
// wildcard and kind rules of exact matching, error cells met by scans, argument checks in their order,
// and sub-range results that still denote their sheet cells.
#include "formula/functions/lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

class LookupFunctions : public testing::FormulaTable {
 protected:
  LookupFunctions() {
    // A1:B4: first column 1, 3, 7, 5 (unsorted) beside names.
    const double keys[] = {1, 3, 7, 5};
    const char* names[] = {"uno", "tres", "siete", "cinco"};
    for (int i = 0; i < 4; ++i) {
      set(sheet1, i + 1, 1, model::Cell::number(keys[i]));
      set(sheet1, i + 1, 2, model::Cell::text(names[i]));
    }
    // D1:E4: texts for wildcard matching; D5 a blank key, E5 its item.
    const char* words[] = {"Bravo", "a*", "alfa", "~x"};
    for (int i = 0; i < 4; ++i) {
      set(sheet1, i + 1, 4, model::Cell::text(words[i]));
      set(sheet1, i + 1, 5, model::Cell::number(100 + i));
    }
    set(sheet1, 5, 5, model::Cell::number(104));
    // G1:H4: an error cell below the exact match at G2.
    set(sheet1, 1, 7, model::Cell::number(1));
    set(sheet1, 2, 7, model::Cell::number(2));
    set(sheet1, 3, 7, model::Cell{model::CellType::Error, std::string("#DIV/0!"), {}, 0});
    set(sheet1, 4, 7, model::Cell::number(4));
    for (int i = 0; i < 4; ++i) set(sheet1, i + 1, 8, model::Cell::text(std::string(1, static_cast<char>('p' + i))));
    // J1:J3: the text "1", the number 2, TRUE; K1:K3 an error item at K2.
    set(sheet1, 1, 10, model::Cell::text("1"));
    set(sheet1, 2, 10, model::Cell::number(2));
    set(sheet1, 3, 10, model::Cell::boolean(true));
    set(sheet1, 1, 11, model::Cell::text("k1"));
    set(sheet1, 2, 11, model::Cell{model::CellType::Error, std::string("#NUM!"), {}, 0});
    set(sheet1, 3, 11, model::Cell::text("k3"));
    // Hoja2!B2:D4 holds 11..33 (row digit, column digit).
    for (int r = 2; r <= 4; ++r) {
      for (int c = 2; c <= 4; ++c) set(sheet2, r, c, model::Cell::number((r - 1) * 10 + (c - 1)));
    }
  }

  // The formula's result is a Range of that shape on that sheet at that position, first cell first.
  void expectSubRange(const char* formula, std::uint64_t rows, std::uint64_t cols, const char* sheet,
                      std::int32_t row, std::int32_t col, const Value& first) {
    const Value actual = eval(formula);
    ASSERT_TRUE(actual.isRange()) << formula;
    const Range& range = actual.range();
    EXPECT_EQ(range.rows(), rows) << formula;
    EXPECT_EQ(range.cols(), cols) << formula;
    ASSERT_TRUE(range.sourceSheet().has_value()) << formula;
    EXPECT_EQ(*range.sourceSheet(), sheet) << formula;
    EXPECT_EQ(range.sourceRow(), row) << formula;
    EXPECT_EQ(range.sourceCol(), col) << formula;
    EXPECT_EQ(range.at(0, 0), first) << formula;
  }
};

TEST_F(LookupFunctions, Vlookup) {
  const FormulaCase cases[] = {
      // Approximate: the whole column is read, the greatest key not above wins, the last of equal ones.
      {"=BUSCARV(5;A1:B4;2;VERDADERO)", Value("cinco")},
      {"=BUSCARV(5;A1:B4;2)", Value("cinco")},
      {"=BUSCARV(6;{1;\"a\"\\3;\"b\"\\7;\"c\"\\4;\"d\"};2)", Value("d")},
      {"=BUSCARV(3;{1;\"a\"\\3;\"b\"\\3;\"c\"\\2;\"d\"};2;VERDADERO)", Value("c")},
      {"=BUSCARV(0;A1:B4;2)", ErrorCode::NA},
      {"=BUSCARV(\"m\";{1;\"n\"\\\"b\";\"t1\"\\\"z\";\"t2\"\\\"k\";\"t3\"};2)", Value("t3")},  // texts only among texts
      {"=BUSCARV(VERDADERO;{1;\"n\"\\\"b\";\"t\"\\FALSO;\"f\"};2)", Value("f")},
      // Numbers compare at 15 digits (a key 1e-16 above is equal, so not above), other kinds are passed.
      {"=BUSCARV(0,3;{0,1;\"a\"\\0,30000000000000004;\"b\"\\0,5;\"c\"};2)", Value("b")},
      {"=BUSCARV(6;{1;\"a\"\\\"x\";\"t\"\\3;\"b\"\\VERDADERO;\"v\"};2)", Value("b")},
      // Exact.
      {"=BUSCARV(7;A1:B4;2;FALSO)", Value("siete")},
      {"=BUSCARV(6;A1:B4;2;FALSO)", ErrorCode::NA},
      {"=BUSCARV(\"7\";A1:B4;2;FALSO)", ErrorCode::NA},  // a text never equals a number
      {"=BUSCARV(7;A1:B4;1;0)", 7.0},
      {"=BUSCARV(\"A*\";D1:E4;2;FALSO)", 101.0},   // first text starting with a or A: "a*" itself
      {"=BUSCARV(\"al*\";D1:E4;2;FALSO)", 102.0},
      {"=BUSCARV(\"?ravo\";D1:E4;2;FALSO)", 100.0},
      {"=BUSCARV(\"A~*\";D1:E4;2;FALSO)", 101.0},  // the escaped star matches only a literal star
      {"=BUSCARV(\"~x\";D1:E4;2;FALSO)", 103.0},   // "~" before an ordinary letter stays
      {"=BUSCARV(\"BRAVO\";D1:E4;2;FALSO)", 100.0},
      {"=BUSCARV(Z1;D1:E5;2;FALSO)", 104.0},        // a blank lookup value matches the blank key
      // Error cells: the approximate scan meets every one, the exact walk only those before the match.
      {"=BUSCARV(2;G1:H4;2;FALSO)", Value("q")},
      {"=BUSCARV(4;G1:H4;2;FALSO)", ErrorCode::DivZero},
      {"=BUSCARV(2;G1:H4;2;VERDADERO)", ErrorCode::DivZero},
      {"=BUSCARV(2;J1:K3;2;FALSO)", ErrorCode::Num},  // the selected cell is an error
      // Arguments.
      {"=BUSCARV(5;A1:B4;0)", ErrorCode::Value},
      {"=BUSCARV(5;A1:B4;3)", ErrorCode::Ref},
      {"=BUSCARV(99;A1:B4;3;FALSO)", ErrorCode::Ref},  // checked before the search
      {"=BUSCARV(5;A1:B4;)", ErrorCode::Value},
      {"=BUSCARV(7;A1:B4;0,9;FALSO)", ErrorCode::Value},
      {"=BUSCARV(7;A1:B4;2,9;FALSO)", Value("siete")},
      {"=BUSCARV(7;A1:B4;\"2\";FALSO)", Value("siete")},
      {"=BUSCARV(7;A1:B4;\"dos\";FALSO)", ErrorCode::Value},
      {"=BUSCARV(7;A1:B4;1E300;FALSO)", ErrorCode::Ref},
      {"=BUSCARV(7;A1:B4;-1E300;FALSO)", ErrorCode::Value},
      {"=BUSCARV(7;A1:B4;2;\"x\")", ErrorCode::Value},
      {"=BUSCARV(7;5;2)", ErrorCode::Value},
      {"=BUSCARV(#N/A;A1:B4;2)", ErrorCode::NA},
      {"=BUSCARV(A1:A2;A1:B4;2)", ErrorCode::Value},
      {"=BUSCARV(1/0;5;0)", ErrorCode::DivZero},  // the lookup value comes first
      {"=BUSCARV(A1;A1:B4;2;FALSO)", Value("uno")},
  };
  check(cases);
}

TEST_F(LookupFunctions, Hlookup) {
  const FormulaCase cases[] = {
      {"=BUSCARH(5;{1;3;7;5\\\"a\";\"b\";\"c\";\"d\"};2)", Value("d")},
      {"=BUSCARH(3;{1;3;3;2\\\"a\";\"b\";\"c\";\"d\"};2;VERDADERO)", Value("c")},
      {"=BUSCARH(22;Hoja2!B2:D4;3;FALSO)", ErrorCode::NA},
      {"=BUSCARH(12;Hoja2!B2:D4;3;FALSO)", 32.0},
      {"=BUSCARH(12;Hoja2!B2:D4;4;FALSO)", ErrorCode::Ref},
      {"=BUSCARH(12;Hoja2!B2:D4;0;FALSO)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(LookupFunctions, Match) {
  const FormulaCase cases[] = {
      {"=COINCIDIR(5;{10\\8\\6\\4\\2};-1)", 3.0},
      {"=COINCIDIR(4;{10\\8\\6\\4\\2};-1)", 4.0},
      {"=COINCIDIR(11;{10\\8\\6\\4\\2};-1)", ErrorCode::NA},
      {"=COINCIDIR(5;{1;3;7;5})", 4.0},
      {"=COINCIDIR(5;A1:A4;1)", 4.0},
      {"=COINCIDIR(7;A1:A4;0)", 3.0},
      {"=COINCIDIR(7;A1:A4;0,5)", 3.0},  // truncated to 0
      {"=COINCIDIR(1;J1:J3;0)", ErrorCode::NA},  // the text "1" is no number
      {"=COINCIDIR(\"1\";J1:J3;0)", 1.0},
      {"=COINCIDIR(VERDADERO;J1:J3;0)", 3.0},
      {"=COINCIDIR(\"alf?\";D1:D4;0)", 3.0},
      {"=COINCIDIR(7;A1:B4;0)", ErrorCode::NA},  // two-dimensional
      {"=COINCIDIR(7;7;0)", ErrorCode::NA},
      {"=COINCIDIR(4;G1:G4;0)", ErrorCode::DivZero},
      {"=COINCIDIR(7;A1:A4;\"x\")", ErrorCode::Value},
      {"=COINCIDIR(#NULL!;A1:A4;0)", ErrorCode::Null},
  };
  check(cases);
}

TEST_F(LookupFunctions, Lookup) {
  const FormulaCase cases[] = {
      {"=BUSCAR(10;{1\\5\\9};{\"a\"\\\"b\"})", Value("b")},  // position 3 clamps to the last result cell
      {"=BUSCAR(6;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"})", Value("b")},
      {"=BUSCAR(6;{1\\5\\9})", 5.0},
      {"=BUSCAR(6;{1;5;9};{\"a\";\"b\";\"c\"})", Value("b")},
      {"=BUSCAR(6;A1:B2)", Value("tres")},  // a table: its first column searched, its last one answers
      {"=BUSCAR(6;{1\\5\\9};\"x\")", Value("x")},
      {"=BUSCAR(0;{1\\5\\9})", ErrorCode::NA},
      {"=BUSCAR(6;5)", ErrorCode::Value},
      {"=BUSCAR(6;{1\\#N/A\\9})", ErrorCode::NA},
      {"=BUSCAR(3;J1:J3;K1:K3)", ErrorCode::Num},  // finds 2, whose result cell is an error
  };
  check(cases);
}

TEST_F(LookupFunctions, Xlookup) {
  const FormulaCase cases[] = {
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"};;-1)", Value("b")},
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"};;1)", Value("c")},
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"};;3)", ErrorCode::Value},
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"})", ErrorCode::NA},
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"};0)", 0.0},
      {"=BUSCARX(7;{1\\5\\9};{\"a\"\\\"b\"\\\"c\"};\"no\")", Value("no")},
      {"=BUSCARX(1;{1\\2\\1};{\"a\"\\\"b\"\\\"c\"};;;-1)", Value("c")},
      {"=BUSCARX(1;{1\\2\\1};{\"a\"\\\"b\"\\\"c\"};;;2)", Value("a")},
      {"=BUSCARX(1;{1\\2\\1};{\"a\"\\\"b\"\\\"c\"};;;-2)", Value("a")},
      {"=BUSCARX(1;{1\\2\\1};{\"a\"\\\"b\"\\\"c\"};;;0)", ErrorCode::Value},
      {"=BUSCARX(5;{1;5;9};{\"a\";\"b\";\"c\"})", Value("b")},  // horizontal
      {"=BUSCARX(5;{1;5;9};{\"a\";\"b\"})", ErrorCode::Value},
      // Shapes are compared only after a match.
      {"=BUSCARX(4;{1\\5};{\"a\"\\\"b\"\\\"c\"})", ErrorCode::NA},
      {"=BUSCARX(5;{1\\5};{\"a\"\\\"b\"\\\"c\"})", ErrorCode::Value},
      {"=BUSCARX(5;A1:B4;A1:A4)", ErrorCode::Value},  // two-dimensional lookup array
      {"=BUSCARX(5;A1:A4;7)", ErrorCode::Value},
      // Modes 0, 1 and -1 match the same kind exactly; only mode 2 knows wildcards and blanks.
      {"=BUSCARX(\"a*\";D1:D4;E1:E4)", 101.0},
      {"=BUSCARX(\"al*\";D1:D4;E1:E4)", ErrorCode::NA},
      {"=BUSCARX(\"al*\";D1:D4;E1:E4;;2)", 102.0},
      {"=BUSCARX(\"ALFA\";D1:D4;E1:E4)", 102.0},
      {"=BUSCARX(Z1;D1:D5;E1:E5)", ErrorCode::NA},
      {"=BUSCARX(Z1;D1:D5;E1:E5;;2)", 104.0},
      {"=BUSCARX(2;J1:J3;K1:K3)", ErrorCode::Num},
      {"=BUSCARX(4;G1:G4;H1:H4)", ErrorCode::DivZero},
      {"=BUSCARX(2;G1:G4;H1:H4)", Value("q")},
      {"=BUSCARX(2;G1:G4;H1:H4;;;-1)", ErrorCode::DivZero},  // walking back meets the error first
  };
  check(cases);
  // A row or a column of a two-dimensional return array, on its sheet and at its own position.
  expectSubRange("=BUSCARX(21;Hoja2!B2:B4;Hoja2!B2:D4)", 1, 3, "Hoja2", 3, 2, Value(21.0));
  expectSubRange("=BUSCARX(13;Hoja2!B2:D2;Hoja2!B2:D4)", 3, 1, "Hoja2", 2, 4, Value(13.0));
}

TEST_F(LookupFunctions, Index) {
  const FormulaCase cases[] = {
      {"=INDICE(Hoja2!B2:D2;2)", 12.0},  // one row: the number counts columns
      {"=INDICE(Hoja2!B2:B4;2)", 21.0},
      {"=INDICE(Hoja2!B2:D4;3;2)", 32.0},
      {"=INDICE(Hoja2!B2:D4;3,9;2,9)", 32.0},
      {"=INDICE(Hoja2!B2:D4;-1)", ErrorCode::Value},
      {"=INDICE(Hoja2!B2:D4;1;-1)", ErrorCode::Value},
      {"=INDICE(Hoja2!B2:D4;4)", ErrorCode::Ref},
      {"=INDICE(Hoja2!B2:D4;1;4)", ErrorCode::Ref},
      {"=INDICE(Hoja2!B2:D4;1E300;1)", ErrorCode::Ref},
      {"=INDICE(Hoja2!B2:C3)", ErrorCode::Value},
      {"=INDICE({5})", 5.0},
      {"=INDICE(7;1;1)", 7.0},
      {"=INDICE(7;0)", 7.0},
      {"=INDICE(7;2)", ErrorCode::Ref},
      {"=INDICE(7;1;2)", ErrorCode::Ref},
      {"=INDICE(#N/A;1)", ErrorCode::NA},
      {"=INDICE(#N/A;2)", ErrorCode::Ref},
      {"=INDICE(;1)", Value()},
      {"=INDICE(G1:G4;3)", ErrorCode::DivZero},
      {"=INDICE(Hoja2!B2:D4;\"x\")", ErrorCode::Value},
      {"=INDICE({1;2\\3;4};2;1)", 3.0},
  };
  check(cases);
  expectSubRange("=INDICE(Hoja2!B2:D4;2)", 1, 3, "Hoja2", 3, 2, Value(21.0));
  expectSubRange("=INDICE(Hoja2!B2:D4;0;2)", 3, 1, "Hoja2", 2, 3, Value(12.0));
  expectSubRange("=INDICE(Hoja2!B2:D4;;3)", 3, 1, "Hoja2", 2, 4, Value(13.0));
  expectSubRange("=INDICE(Hoja2!B2:D4;0;0)", 3, 3, "Hoja2", 2, 2, Value(11.0));
  // A row of a computed array keeps no sheet.
  const Value row = eval("=INDICE({1;2\\3;4};2)");
  ASSERT_TRUE(row.isRange());
  EXPECT_FALSE(row.range().sourceSheet().has_value());
  EXPECT_EQ(row.range().sourceRow(), 2);
  EXPECT_EQ(row.range().at(0, 1), Value(4.0));
}

TEST_F(LookupFunctions, Choose) {
  const FormulaCase cases[] = {
      {"=ELEGIR(2,9;\"a\";\"b\";\"c\")", Value("b")},
      {"=ELEGIR(1;\"a\";\"b\")", Value("a")},
      {"=ELEGIR(0;\"a\";\"b\";\"c\")", ErrorCode::Value},
      {"=ELEGIR(2;\"a\")", ErrorCode::Value},
      {"=ELEGIR(2;\"a\";)", Value()},
      {"=ELEGIR(\"2\";\"a\";\"b\")", Value("b")},
      {"=ELEGIR(\"x\";\"a\";\"b\")", ErrorCode::Value},
      {"=ELEGIR(#N/A;\"a\")", ErrorCode::NA},
      {"=ELEGIR(2;1/0;#NULL!)", ErrorCode::Null},  // the chosen argument, errors included
      {"=ELEGIR(1E300;\"a\")", ErrorCode::Value},
  };
  check(cases);
  expectSubRange("=ELEGIR(2;A1;Hoja2!B2:C3)", 2, 2, "Hoja2", 2, 2, Value(11.0));
}

TEST(LookupPieces, ExactMatchPredicate) {
  // The lookup value's kind decides; a number never equals a text that reads as it.
  EXPECT_TRUE(lookupEquals(Value(2.0), Value(2.0)));
  EXPECT_FALSE(lookupEquals(Value(2.0), Value("2")));
  EXPECT_FALSE(lookupEquals(Value(std::nan("")), Value(std::nan(""))));
  EXPECT_TRUE(lookupEquals(Value("ñandú"), Value("ÑANDÚ")));
  EXPECT_TRUE(lookupEquals(Value("ñ*"), Value("Ñu")));
  EXPECT_FALSE(lookupEquals(Value("abc"), Value("abcd")));
  EXPECT_TRUE(lookupEquals(Value(), Value(std::string_view())));
  EXPECT_TRUE(lookupEquals(Value::missing(), Value()));
  EXPECT_FALSE(lookupEquals(Value(), Value(0.0)));
  EXPECT_FALSE(lookupEquals(Value(true), Value(1.0)));
  EXPECT_FALSE(lookupEquals(Value(ErrorCode::NA), Value(ErrorCode::NA)));
  const Value cells[] = {Value("x"), Value(ErrorCode::Num), Value(3.0)};
  EXPECT_EQ(findExact(Value("X"), cells), 0);
  EXPECT_THROW(findExact(Value(3.0), cells), ErrorSignal);
  EXPECT_EQ(findExact(Value(false), std::span<const Value>(cells, 1)), -1);
}

}  // namespace
}  // namespace brivane::formula
