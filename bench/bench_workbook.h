// The seeded 100,000-row workbook the benchmarks share: three numbers and two formulas per row (a
// condition with rounding, and a lookup into a 1,000-row table at G2:H1001), with their cached results.
#pragma once

#include <cmath>
#include <random>
#include <string>

#include "model/workbook.h"

namespace brivane::bench {

// The cached values are computed here by the same rules as the formula texts, so the workbook is
// complete without a recalculation. The lookup table is drawn first and kept in an array, from
// which each row then takes its lookup result. The fixed seed and the order of the draws determine
// the data, so an extra or moved draw changes the values that follow it.
inline constexpr int kRows = 100'000;
inline constexpr int kTableRows = 1'000;

// Halves go away from zero. With 12.5 / 7 and two digits, 1.7857 becomes 178.57, then 179, then
// 1.79.
inline double roundTo(double x, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(x * scale) / scale;
}

inline model::Workbook generateWorkbook() {
  std::mt19937_64 random(20240917);
  std::uniform_int_distribution<int> cents(0, 9'999'999);
  model::Workbook book("Rendimiento.xlsx");
  model::Sheet* sheet = book.addSheet("Datos").value();
  double lookup[kTableRows + 1] = {};
  for (int i = 1; i <= kTableRows; ++i) {
    lookup[i] = cents(random) / 100.0;
    sheet->setCell(i + 1, 7, model::Cell::number(i));
    sheet->setCell(i + 1, 8, model::Cell::number(lookup[i]));
  }
  for (int row = 2; row <= kRows + 1; ++row) {
    const double a = cents(random) / 100.0;
    const double b = cents(random) / 100.0;
    const double c = cents(random) / 100.0;
    const std::string r = std::to_string(row);
    sheet->setCell(row, 1, model::Cell::number(a));
    sheet->setCell(row, 2, model::Cell::number(b));
    sheet->setCell(row, 3, model::Cell::number(c));
    model::Cell condition = model::Cell::number(a > b ? a - b : roundTo(c / 7, 2));
    condition.formula = "=SI(A" + r + ">B" + r + ";A" + r + "-B" + r + ";REDONDEAR(C" + r + "/7;2))";
    sheet->setCell(row, 4, std::move(condition));
    // Mirrors RESIDUO(FILA();1000)+1: row 1000 takes key 1 and row 1999 key 1000, so index 0 is
    // not read.
    model::Cell found = model::Cell::number(lookup[row % kTableRows + 1]);
    found.formula = std::string("=BUSCARV(RESIDUO(FILA();1000)+1;$G$2:$H$1001;2;FALSO)");
    sheet->setCell(row, 5, std::move(found));
  }
  return book;
}

}  // namespace brivane::bench
