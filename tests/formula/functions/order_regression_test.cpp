// Order statistics and regression through real formulas: selection, ranks with ties, paired lists with
// gaps and errors, interpolated percentiles and binning. Regression figures from python3's statistics.
#include "formula_cases.h"

namespace brivane::formula::testing {
namespace {

// Hoja1: A1:A4 1, 2, 2, 3; B1:B3 3, 1, 2; C1:C2 texts; D1:D3 1, "t", 3 against E1:E3 2, 4, 7;
// H1:H5 1-5 with bins I1:I2 2, 4; J1:J2 #N/A and 1.
class OrderRegression : public FormulaTable {
 protected:
  OrderRegression() {
    const double ranks[] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) setNumber(i + 1, 1, ranks[i]);
    setNumber(1, 2, 3);
    setNumber(2, 2, 1);
    setNumber(3, 2, 2);
    setText(1, 3, "a");
    setText(2, 3, "b");
    setNumber(1, 4, 1);
    setText(2, 4, "t");
    setNumber(3, 4, 3);
    setNumber(1, 5, 2);
    setNumber(2, 5, 4);
    setNumber(3, 5, 7);
    // Each value equals its row number, so counts and ranks over H1:H5 can be read off directly.
    for (int i = 1; i <= 5; ++i) setNumber(i, 8, i);
    setNumber(1, 9, 2);
    setNumber(2, 9, 4);
    // The error stands before the number, so J1:J2 shows that an error is reported even though a
    // usable value follows.
    setError(1, 10, "#N/A");
    setNumber(2, 10, 1);
  }
};

TEST_F(OrderRegression, LargeAndSmall) {
  // The position is truncated, so 2.9 asks for the second largest of 3, 1, 2, which is 2. Texts
  // and a direct VERDADERO leave an empty list, where every position is out of range. Positions of
  // 1E+300 in either direction must give #NUM! and not overflow while being turned into an
  // integer.
  const FormulaCase cases[] = {
      {"=K.ESIMO.MAYOR(B1:B3;1)", 3.0},
      {"=K.ESIMO.MENOR(B1:B3;3)", 3.0},
      {"=K.ESIMO.MAYOR(B1:B3;2,9)", 2.0},
      {"=K.ESIMO.MENOR(B1:B3;0)", ErrorCode::Num},
      {"=K.ESIMO.MAYOR(B1:B3;4)", ErrorCode::Num},
      {"=K.ESIMO.MAYOR(C1:C2;1)", ErrorCode::Num},
      {"=K.ESIMO.MAYOR(VERDADERO;1)", ErrorCode::Num},
      {"=K.ESIMO.MAYOR(J1:J2;1)", ErrorCode::NA},
      {"=K.ESIMO.MENOR(B1:B3;\"x\")", ErrorCode::Value},
      {"=K.ESIMO.MENOR({5;-1;3};\"1\")", -1.0},
      {"=K.ESIMO.MENOR(B1:B3;-1E+300)", ErrorCode::Num},
      {"=K.ESIMO.MAYOR(B1:B3;1E+300)", ErrorCode::Num},
  };
  check(cases);
}

TEST_F(OrderRegression, Rank) {
  // A rank is one more than the count of values ahead, so both 2s get rank 2 and, ascending, 3
  // gets rank 4 with no rank 3 given out. Any order other than 0 means ascending, -1 included.
  const FormulaCase cases[] = {
      {"=JERARQUIA(2;A1:A4)", 2.0},
      {"=JERARQUIA(2;A1:A4;1)", 2.0},
      {"=JERARQUIA(3;A1:A4;1)", 4.0},
      {"=JERARQUIA(3;A1:A4)", 1.0},
      {"=JERARQUIA(3;A1:A4;)", 1.0},
      {"=JERARQUIA(1;A1:A4;-1)", 1.0},
      {"=JERARQUIA(5;A1:A4)", ErrorCode::NA},
      {"=JERARQUIA(\"2\";A1:A4)", 2.0},
      {"=JERARQUIA(2,5;A1:A4)", ErrorCode::NA},
      {"=JERARQUIA(1;J1:J2)", ErrorCode::NA},
      {"=JERARQUIA(2;A1:A4;\"x\")", ErrorCode::Value},
      {"=JERARQUIA(5;A1:A4;\"x\")", ErrorCode::NA},  // the order is read only once the number is found
  };
  check(cases);
}

TEST_F(OrderRegression, PairedLists) {
  // PENDIENTE and INTERSECCION.EJE take y first. With means x = 3 and y = 4, the products of
  // deviations sum to 6 and the squares of x to 10: slope 0.6, intercept 4 - 0.6 * 3 = 2.2. When a
  // pair holds two errors, COEF.DE.CORREL reports the first argument's and PENDIENTE the second's.
  const FormulaCase cases[] = {
      {"=COEF.DE.CORREL({1;2;3;4;5};{2;4;5;4;5})", 0.774596669241483},
      {"=PENDIENTE({2;4;5;4;5};{1;2;3;4;5})", 0.6},
      {"=INTERSECCION.EJE({2;4;5;4;5};{1;2;3;4;5})", 2.2},
      {"=COEF.DE.CORREL(D1:D3;E1:E3)", 1.0},  // the pair holding a text is passed over
      {"=COEF.DE.CORREL(D1:D2;E1:E2)", ErrorCode::DivZero},
      {"=COEF.DE.CORREL(D1:D3;H1:H4)", ErrorCode::NA},
      {"=PENDIENTE({1;2;3};{1;2;3})", 1.0},
      {"=INTERSECCION.EJE({1;2;3};{1;2;3})", 0.0},
      {"=PENDIENTE({1;2};{3;3})", ErrorCode::DivZero},
      {"=INTERSECCION.EJE({1;2};{3;3})", ErrorCode::DivZero},
      {"=COEF.DE.CORREL({1;1};{1;2})", ErrorCode::DivZero},
      {"=COEF.DE.CORREL({1;#N/A};{1;#DIV/0!})", ErrorCode::NA},
      {"=PENDIENTE({1;#N/A};{1;#DIV/0!})", ErrorCode::DivZero},
      {"=INTERSECCION.EJE({1;#N/A;3};{1;2;3})", ErrorCode::NA},
      {"=PENDIENTE(H1:H5;{2\\4\\6\\8\\10})", 0.5},  // only the counts of the shapes matter
  };
  check(cases);
}

TEST_F(OrderRegression, Percentiles) {
  // The position is k * (n - 1) in the sorted list: 0.4 * 4 = 1.6 lies between 20 and 35, giving
  // 20 + 0.6 * 15 = 29. CUARTIL truncates its quarter before the range check, so 4.9 and -0.5 are
  // valid while 5 is not.
  const FormulaCase cases[] = {
      {"=PERCENTIL({1;2;3;4};0,5)", 2.5},
      {"=PERCENTIL({1;2;3;4};1)", 4.0},
      {"=PERCENTIL({1;2;3;4};1,1)", ErrorCode::Num},
      {"=PERCENTIL({1;2;3;4};-0,1)", ErrorCode::Num},
      {"=PERCENTIL({15;20;35;40;50};0,4)", 29.0},
      {"=PERCENTIL({4;1;3;2};0)", 1.0},
      {"=PERCENTIL(C1:C2;0,5)", ErrorCode::Num},
      {"=PERCENTIL(J1:J2;0,5)", ErrorCode::NA},
      {"=CUARTIL({1;2;3;4};1)", 1.75},
      {"=CUARTIL({1;2;3;4};4,9)", 4.0},
      {"=CUARTIL({1;2;3;4};2)", 2.5},
      {"=CUARTIL({1;2;3;4};5)", ErrorCode::Num},
      {"=CUARTIL({1;2;3;4};-0,5)", 1.0},  // truncated toward zero
      {"=CUARTIL({1;2;3;4};\"x\")", ErrorCode::Value},
      {"=CUARTIL({0,1;0,2};2)", 0.15},
  };
  check(cases);
}

TEST_F(OrderRegression, Frequency) {
  // A bin counts the values up to and including its limit that no smaller bin took, and one extra
  // cell counts those above the largest. Results keep the order of the bins as given: for bins 4,
  // 2 and data 1, 5 that is 0, 1, 1. A repeated bin gets 0. Without a numeric bin just the total
  // is left, as a single number.
  const FormulaCase cases[] = {
      {"=FRECUENCIA(H1:H5;I1:I2)", columnOf({2.0, 2.0, 1.0})},
      {"=FRECUENCIA({1;5};{4;2})", columnOf({0.0, 1.0, 1.0})},
      {"=FRECUENCIA({1;2;3};{2;2})", columnOf({2.0, 0.0, 1.0})},
      {"=FRECUENCIA(H1:H5;C1:C2)", 5.0},
      {"=FRECUENCIA(C1:C2;I1:I2)", columnOf({0.0, 0.0, 0.0})},
      {"=FRECUENCIA(J1:J2;I1:I2)", ErrorCode::NA},
      {"=FRECUENCIA(H1:H5;{#DIV/0!})", ErrorCode::DivZero},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula::testing
