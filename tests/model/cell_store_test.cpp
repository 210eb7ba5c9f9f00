#include "model/cell_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>

namespace brivane::model {
namespace {

using Visit = std::tuple<std::int32_t, std::int32_t, double>;

std::vector<Visit> visitsIn(const CellStore& store, const core::Range& range) {
  std::vector<Visit> out;
  store.forEachIn(range, [&](std::int32_t row, std::int32_t col, const Cell& cell) {
    out.emplace_back(row, col, std::get<double>(cell.value));
  });
  return out;
}

// The store against an ordered map under a seeded mix of inserts, replacements and erases.
TEST(CellStore, MatchesAnOrderedMap) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> pickRow(1, 3000);
  std::uniform_int_distribution<int> pickCol(1, 40);
  std::uniform_int_distribution<int> pickOp(0, 9);
  CellStore store;
  std::map<std::pair<int, int>, double> expected;
  for (int step = 0; step < 60000; ++step) {
    const int row = pickRow(random);
    const int col = pickCol(random);
    if (pickOp(random) < 3) {
      EXPECT_EQ(store.erase(row, col), expected.erase({row, col}) == 1);
    } else {
      auto [cell, inserted] = store.findOrInsert(row, col);
      EXPECT_EQ(inserted, expected.count({row, col}) == 0);
      cell->value = static_cast<double>(step);
      expected[{row, col}] = step;
    }
  }
  ASSERT_EQ(store.size(), expected.size());
  std::vector<Visit> all;
  store.forEach([&](std::int32_t r, std::int32_t c, const Cell& cell) { all.emplace_back(r, c, std::get<double>(cell.value)); });
  std::vector<Visit> want;
  for (const auto& [key, value] : expected) want.emplace_back(key.first, key.second, value);
  EXPECT_EQ(all, want);
  for (const auto& [key, value] : expected) {
    const Cell* cell = store.find(key.first, key.second);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::get<double>(cell->value), value);
  }
  int minRow = 1 << 30, minCol = 1 << 30, maxRow = 0, maxCol = 0;
  for (const auto& [key, value] : expected) {
    minRow = std::min(minRow, key.first);
    maxRow = std::max(maxRow, key.first);
    minCol = std::min(minCol, key.second);
    maxCol = std::max(maxCol, key.second);
  }
  EXPECT_EQ(store.bounds(), (core::Range{minRow, minCol, maxRow, maxCol}));

  const core::Range window{2900, 35, 100, 3};  // corners in any order
  std::vector<Visit> inWindow;
  for (const auto& visit : want) {
    const auto [r, c, v] = visit;
    if (r >= 100 && r <= 2900 && c >= 3 && c <= 35) inWindow.push_back(visit);
  }
  EXPECT_EQ(visitsIn(store, window), inWindow);
}

// Everything a cell holds comes back as it was given, whichever way it was stored and read.
TEST(CellStore, KeepsEveryKindOfCellExactly) {
  const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'DEAD'BEEF});
  const Cell cases[] = {
      Cell::number(-0.0, 7),
      Cell::number(nan),
      Cell::number(std::numeric_limits<double>::denorm_min(), INT32_MAX),
      Cell::number(-std::numeric_limits<double>::infinity(), -4),
      Cell::date(45000.25, 3),
      Cell::boolean(false, 1),
      Cell::boolean(true),
      Cell::empty(12),
      Cell{CellType::Text, 1.5, {}, 0},  // a type that does not match the value is kept as it is
      Cell{static_cast<CellType>(9), true, {}, 2},
      Cell{static_cast<CellType>(300), 2.0, {}, 0},
      Cell{CellType::Error, std::string("#DIV/0!"), std::string("1/0"), 0},
      Cell{CellType::Number, 3.0, std::string(""), 0},  // an empty formula is still a formula
      Cell::text(std::string(100, 'x'), 5),
      Cell::text(""),
      // Texts around each change of how a text is held: in the entry up to 8 bytes, in an arena array up
      // to 4094, in a Cell beyond.
      Cell::text("a"),
      Cell::text("12345678", 3),
      Cell::text("123456789"),
      Cell::text(std::string("a\0b\0", 4)),
      Cell::text("ñandú 😀"),
      Cell::text(std::string(14, 'y')),
      Cell::text(std::string(15, 'z')),
      Cell::text(std::string(4094, 'w'), 9),
      Cell::text(std::string(4095, 'v')),
      Cell{CellType::Number, std::string("12"), {}, 0},  // a text typed as a number stays so
      Cell{static_cast<CellType>(300), std::string("odd type"), {}, 0},
      // Formula cells with values of every kind and length, held in a record or in a Cell.
      Cell{CellType::Number, -0.0, std::string("=-0"), 4},
      Cell{CellType::Boolean, true, std::string("=1>0"), 0},
      Cell{CellType::Empty, {}, std::string("=A1"), 2},
      Cell{CellType::Text, std::string(""), std::string("=\"\""), 0},
      Cell{CellType::Text, std::string("12345678"), std::string("=B1"), 0},
      Cell{CellType::Error, std::string("#¡VALOR!"), std::string("=1+\"a\""), 0},
      Cell{CellType::Text, std::string(4094, 'f'), std::string("=REPT(\"f\";4094)"), 1},
      Cell{CellType::Text, std::string(4095, 'g'), std::string("=REPT(\"g\";4095)"), 1},
      Cell{static_cast<CellType>(300), 1.0, std::string("=1"), 0},
  };
  const auto same = [](const Cell& a, const Cell& b) {
    const bool sameValue = a.value.index() == 2 && b.value.index() == 2
                               ? std::bit_cast<std::uint64_t>(std::get<double>(a.value)) ==
                                     std::bit_cast<std::uint64_t>(std::get<double>(b.value))
                               : a.value == b.value;
    return a.type == b.type && sameValue && a.formula == b.formula && a.styleIndex == b.styleIndex;
  };
  CellStore store;
  const auto count = static_cast<std::int32_t>(std::size(cases));
  for (std::int32_t i = 0; i < count; ++i) {
    store.assign(1, i + 1, Cell(cases[i]));
    EXPECT_TRUE(store.insert(2, i + 1, Cell(cases[i])));
  }
  for (std::int32_t i = 0; i < count; ++i) {
    Cell scratch;
    const Cell* peeked = store.peek(1, i + 1, scratch);
    ASSERT_NE(peeked, nullptr);
    EXPECT_TRUE(same(*peeked, cases[i])) << i;
    ASSERT_NE(store.find(2, i + 1), nullptr);
    EXPECT_TRUE(same(*store.find(2, i + 1), cases[i])) << i;
    EXPECT_TRUE(same(*store.peek(2, i + 1, scratch), cases[i])) << i;  // read again once its address was given
  }
  std::int32_t visited = 0;
  const auto check = [&](std::int32_t row, std::int32_t col, const Cell& cell) {
    EXPECT_TRUE(same(cell, cases[col - 1])) << row << "," << col;
    ++visited;
  };
  store.peekEach(check);
  store.forEach(check);
  EXPECT_EQ(visited, 4 * count);
  // The formula walk visits the formula cells, and only them, whichever way they are held.
  visited = 0;
  store.peekEachFormula(check);
  const auto withFormula = std::count_if(std::begin(cases), std::end(cases), [](const Cell& c) { return c.formula.has_value(); });
  EXPECT_EQ(visited, 2 * withFormula);
}

// A value written with assignValue keeps the cell's formula and style; a formula cell held in its record
// stays there (peek answers with the scratch) while its values fit, and a cell whose address was handed
// out keeps it.
TEST(CellStore, AssignValueKeepsFormulaAndStyle) {
  const CellValue values[] = {CellValue(2.5),
                              CellValue(false),
                              CellValue(),
                              CellValue(std::string("short")),
                              CellValue(std::string(300, 'm')),
                              CellValue(std::string(5000, 'l')),
                              CellValue(7.0)};
  const CellType types[] = {CellType::Number, CellType::Boolean, CellType::Empty, CellType::Text,
                            CellType::Error,  CellType::Text,    CellType::Date};
  CellStore store;
  store.assign(1, 1, Cell{CellType::Number, 0.0, std::string("=B1*2"), 6});
  store.assign(1, 2, Cell{CellType::Number, 0.0, std::string("=C1"), 3});
  const Cell* pinned = store.find(1, 2);
  store.assign(1, 3, Cell::number(1, 5));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::int32_t col = 1; col <= 3; ++col) {
      ASSERT_TRUE(store.assignValue(1, col, types[i], CellValue(values[i])));
      Cell scratch;
      const Cell* cell = store.peek(1, col, scratch);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->type, types[i]) << i << "," << col;
      EXPECT_EQ(cell->value, values[i]) << i << "," << col;
      EXPECT_EQ(cell->styleIndex, col == 1 ? 6 : col == 2 ? 3 : 5);
      EXPECT_EQ(cell->formula, col == 1 ? FormulaText("=B1*2") : col == 2 ? FormulaText("=C1") : FormulaText());
      if (col == 2) {
        EXPECT_EQ(cell, pinned);
      }
    }
  }
  // The long text moved the first cell into a Cell for good; a fresh formula cell stays in its record.
  store.assign(2, 1, Cell{CellType::Number, 0.0, std::string("=B2*2"), 0});
  ASSERT_TRUE(store.assignValue(2, 1, CellType::Text, CellValue(std::string(4094, 'r'))));
  Cell scratch;
  EXPECT_EQ(store.peek(2, 1, scratch), &scratch);
  EXPECT_EQ(std::get<std::string>(scratch.value), std::string(4094, 'r'));
  EXPECT_FALSE(store.assignValue(3, 1, CellType::Number, CellValue(1.0)));
  EXPECT_EQ(store.size(), 4u);
}

// A peeked formula cell lends its text; every copy or move of it owns its text, and outlives the cell.
TEST(CellStore, CopiesOfAPeekedFormulaOwnTheirText) {
  CellStore store;
  store.assign(1, 1, Cell{CellType::Number, 4.0, std::string("=SUMA(B1:B9)*2"), 0});
  Cell scratch;
  const Cell* peeked = store.peek(1, 1, scratch);
  ASSERT_EQ(peeked, &scratch);
  const Cell copied = *peeked;
  Cell moved = std::move(scratch);
  FormulaText assigned;
  assigned = moved.formula;
  store.peek(1, 1, scratch);
  std::string& written = *scratch.formula;  // writing through a borrowed text copies it first
  written += "+1";
  store.erase(1, 1);
  const FormulaText* kept[] = {&copied.formula, &moved.formula, &assigned};
  for (const FormulaText* text : kept) EXPECT_EQ(*text, "=SUMA(B1:B9)*2");
  EXPECT_EQ(scratch.formula, "=SUMA(B1:B9)*2+1");
  store.assign(2, 1, Cell(copied));
  EXPECT_EQ(store.peek(2, 1, scratch)->formula, "=SUMA(B1:B9)*2");
}

TEST(CellStore, InsertLeavesAStoredCellAndItsArgumentAlone) {
  CellStore store;
  store.assign(4, 4, Cell::number(1));
  Cell text = Cell::text("kept");
  EXPECT_FALSE(store.insert(4, 4, std::move(text)));
  EXPECT_EQ(std::get<std::string>(text.value), "kept");
  EXPECT_EQ(store.find(4, 4)->value, CellValue(1.0));
  EXPECT_THROW(store.assign(0, 1, Cell::number(1)), std::out_of_range);
  EXPECT_THROW(store.insert(1, 16385, Cell::number(1)), std::out_of_range);
  EXPECT_EQ(store.size(), 1u);
}

// A seeded mix of every way to write, read and erase, on rows short and long, against an ordered map.
TEST(CellStore, MatchesAnOrderedMapUnderEveryKindOfWrite) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> pickRow(1, 600);
  std::uniform_int_distribution<int> pickOp(0, 99);
  std::uniform_int_distribution<int> pickNarrow(1, 12);
  std::uniform_int_distribution<int> pickWide(1, 700);  // rows wider than the largest block class
  CellStore store;
  std::map<std::pair<int, int>, Cell> expected;
  const auto makeCell = [&](int step) {
    switch (step % 4) {
      case 0: return Cell::number(step * 0.5, step % 3);
      case 1: {  // lengths from 2 to over 4 KB, so texts move between the entry, the arena and a Cell
        const std::size_t pad = static_cast<std::size_t>(step % 13) * (step % 9 == 1 ? 400 : 2);
        return Cell::text("t" + std::to_string(step) + std::string(pad, 'p'), step % 2);
      }
      case 2: return Cell{CellType::Number, static_cast<double>(step), std::string(step % 3 == 0 ? "=A1" : "=B2"), 0};
      default: return Cell::boolean(step % 8 == 3, 1);
    }
  };
  for (int step = 0; step < 80000; ++step) {
    const int row = pickRow(random);
    const int col = row % 10 == 0 ? pickWide(random) : pickNarrow(random);
    const int op = pickOp(random);
    const std::pair key{row, col};
    if (op < 25) {
      EXPECT_EQ(store.erase(row, col), expected.erase(key) == 1);
    } else if (op < 70) {
      store.assign(row, col, makeCell(step));
      expected[key] = makeCell(step);
    } else if (op < 85) {
      EXPECT_EQ(store.insert(row, col, makeCell(step)), expected.count(key) == 0);
      expected.emplace(key, makeCell(step));
    } else if (op < 95) {
      auto [cell, inserted] = store.findOrInsert(row, col);
      EXPECT_EQ(inserted, expected.count(key) == 0);
      cell->value = static_cast<double>(step);
      Cell& want = expected[key];
      want.value = static_cast<double>(step);
    } else {
      Cell scratch;
      const Cell* cell = store.peek(row, col, scratch);
      const auto found = expected.find(key);
      ASSERT_EQ(cell != nullptr, found != expected.end());
      if (cell != nullptr) {
        EXPECT_EQ(cell->value, found->second.value);
      }
    }
  }
  // Every number becomes a text, every other value a number, and formulas grow, through the mutable walk.
  const auto change = [](std::int32_t, std::int32_t, Cell& cell) {
    cell.value = cell.value.index() == 2 ? CellValue(std::string("n")) : CellValue(2.0);
    if (cell.formula) *cell.formula += "+1";
  };
  store.forEachMutable(change);
  for (auto& [key, cell] : expected) change(key.first, key.second, cell);

  ASSERT_EQ(store.size(), expected.size());
  auto it = expected.begin();
  const auto check = [&](std::int32_t row, std::int32_t col, const Cell& cell) {
    ASSERT_NE(it, expected.end());
    EXPECT_EQ(std::pair(row, col), it->first);
    EXPECT_EQ(cell.type, it->second.type);
    EXPECT_EQ(cell.value, it->second.value);
    EXPECT_EQ(cell.formula, it->second.formula);
    EXPECT_EQ(cell.styleIndex, it->second.styleIndex);
    ++it;
  };
  store.peekEach(check);
  EXPECT_EQ(it, expected.end());
  it = expected.begin();
  store.forEach(check);
  EXPECT_EQ(it, expected.end());
}

// A walk hands over cells whose addresses stay valid, as find does, so a caller may collect them.
TEST(CellStore, CellsCollectedFromAWalkStayValid) {
  CellStore store;
  for (int row = 1; row <= 50; ++row) store.assign(row, 1 + row % 3, Cell::number(row));
  std::vector<const Cell*> kept;
  store.forEachIn({1, 1, 50, 3}, [&](std::int32_t, std::int32_t, const Cell& cell) { kept.push_back(&cell); });
  for (int row = 51; row <= 5000; ++row) store.assign(row, 2, Cell::text("x"));
  ASSERT_EQ(kept.size(), 50u);
  for (int row = 1; row <= 50; ++row) {
    EXPECT_EQ(kept[static_cast<std::size_t>(row - 1)], store.find(row, 1 + row % 3));
    EXPECT_EQ(std::get<double>(kept[static_cast<std::size_t>(row - 1)]->value), row);
  }
}

// setCell on a cell whose address was handed out keeps the address and shows the new content there.
TEST(CellStore, AnAddressHandedOutFollowsLaterWrites) {
  CellStore store;
  store.assign(3, 3, Cell::number(1));
  const Cell* kept = store.find(3, 3);
  store.assign(3, 3, Cell::text("now a text"));
  EXPECT_EQ(store.find(3, 3), kept);
  EXPECT_EQ(std::get<std::string>(kept->value), "now a text");
  store.assign(3, 3, Cell::number(2));
  EXPECT_EQ(std::get<double>(kept->value), 2.0);
  for (int col = 1; col <= 300; ++col) store.assign(3, col == 3 ? 301 : col, Cell::number(col));  // the row grows
  EXPECT_EQ(store.find(3, 3), kept);
}

// Texts held in the entry or the arena come back whole after their row's array moves, after erasures
// around them and when their cell's address is handed out; texts given back are reused.
TEST(CellStore, TextsSurviveRowGrowthErasureAndPinning) {
  CellStore store;
  const auto textFor = [](int row, int col) {
    return std::to_string(row) + ":" + std::to_string(col) + std::string(static_cast<std::size_t>(col % 5) * 7, '#');
  };
  for (int round = 0; round < 3; ++round) {
    for (int row = 1; row <= 400; ++row) {
      for (int col = 40; col >= 1; --col) store.assign(row, col, Cell::text(textFor(row, col) + std::to_string(round)));
    }
    for (int row = 1; row <= 400; ++row) {
      for (int col = 2; col <= 40; col += 3) store.erase(row, col);
    }
  }
  const Cell* pinned = store.find(7, 1);
  store.assign(7, 3, Cell::number(1));  // the row changes around the pinned cell
  EXPECT_EQ(store.find(7, 1), pinned);
  Cell scratch;
  for (int row = 1; row <= 400; ++row) {
    for (int col = 1; col <= 40; ++col) {
      const Cell* cell = store.peek(row, col, scratch);
      if (col % 3 == 2) {
        EXPECT_EQ(cell, nullptr);
      } else if (row == 7 && col == 3) {
        EXPECT_EQ(cell->value, CellValue(1.0));
      } else {
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(std::get<std::string>(cell->value), textFor(row, col) + "2") << row << "," << col;
      }
    }
  }
}

// A formula filled down a column is one text shared with the cell above; writing through either copy
// changes that copy only.
TEST(CellStore, FormulasFilledDownShareOneText) {
  CellStore store;
  const auto formula = [](const char* text) { return Cell{CellType::Number, 0.0, std::string(text), 0}; };
  store.assign(1, 1, formula("=BUSCARV(1;$G$2:$H$1001;2;FALSO)"));
  store.insert(2, 1, formula("=BUSCARV(1;$G$2:$H$1001;2;FALSO)"));
  store.assign(3, 1, formula("=BUSCARV(2;$G$2:$H$1001;2;FALSO)"));
  store.assign(4, 1, formula("=BUSCARV(1;$G$2:$H$1001;2;FALSO)"));
  store.assign(2, 2, formula("=BUSCARV(1;$G$2:$H$1001;2;FALSO)"));  // no cell above in its column
  Cell above;
  Cell below;
  EXPECT_TRUE(store.peek(2, 1, below)->formula.sharesTextWith(store.peek(1, 1, above)->formula));
  const Cell* first = store.find(1, 1);
  Cell* second = store.find(2, 1);
  EXPECT_TRUE(second->formula.sharesTextWith(first->formula));
  EXPECT_FALSE(store.find(4, 1)->formula.sharesTextWith(first->formula));
  EXPECT_FALSE(store.find(2, 2)->formula.sharesTextWith(first->formula));
  *second->formula += "+1";
  EXPECT_EQ(first->formula, "=BUSCARV(1;$G$2:$H$1001;2;FALSO)");
  EXPECT_EQ(second->formula, "=BUSCARV(1;$G$2:$H$1001;2;FALSO)+1");
  store.erase(1, 1);
  EXPECT_EQ(store.find(2, 1)->formula, "=BUSCARV(1;$G$2:$H$1001;2;FALSO)+1");
}

// A row takes the width of the row above as its first guess; rows narrower or wider than that guess, and
// rows filled from the right, still come out whole and in order.
TEST(CellStore, RowsOfChangingWidthsKeepTheirCells) {
  CellStore store;
  const int widths[] = {7, 7, 1, 100, 2, 64, 65, 3, 3, 0, 9};
  std::vector<Visit> want;
  for (int row = 1; row <= static_cast<int>(std::size(widths)); ++row) {
    const int width = widths[row - 1];
    for (int i = 1; i <= width; ++i) {
      const int col = row % 2 == 0 ? i : width + 1 - i;
      store.assign(row, col, Cell::number(row * 1000 + col));
    }
    for (int col = 1; col <= width; ++col) want.emplace_back(row, col, row * 1000 + col);
  }
  std::vector<Visit> got;
  store.peekEach([&](std::int32_t r, std::int32_t c, const Cell& cell) { got.emplace_back(r, c, std::get<double>(cell.value)); });
  EXPECT_EQ(got, want);
}

TEST(CellStore, PointersStayValidWhileOtherCellsChange) {
  CellStore store;
  Cell* kept = store.findOrInsert(500, 7).first;
  kept->value = 42.0;
  for (int row = 1; row <= 20000; ++row) store.findOrInsert(row, 1 + row % 50).first->value = 1.0;
  for (int row = 1; row <= 20000; row += 2) store.erase(row, 1 + row % 50);
  EXPECT_EQ(store.find(500, 7), kept);
  EXPECT_EQ(std::get<double>(kept->value), 42.0);
}

TEST(CellStore, BoundsFollowErasures) {
  CellStore store;
  EXPECT_FALSE(store.bounds());
  store.findOrInsert(5, 2);
  store.findOrInsert(2, 4);
  store.findOrInsert(1048576, 16384);
  EXPECT_EQ(store.bounds(), (core::Range{2, 2, 1048576, 16384}));
  EXPECT_TRUE(store.erase(1048576, 16384));
  EXPECT_EQ(store.bounds(), (core::Range{2, 2, 5, 4}));
  EXPECT_TRUE(store.erase(5, 2));
  EXPECT_EQ(store.bounds(), (core::Range{2, 4, 2, 4}));
  EXPECT_TRUE(store.erase(2, 4));
  EXPECT_FALSE(store.bounds());
  store.findOrInsert(9, 9);
  EXPECT_EQ(store.bounds(), (core::Range{9, 9, 9, 9}));
}

TEST(CellStore, SparseWalksAndOddPositions) {
  CellStore store;
  store.findOrInsert(1, 1).first->value = 1.0;
  store.findOrInsert(1048576, 1).first->value = 2.0;
  store.findOrInsert(700000, 16384).first->value = 3.0;
  EXPECT_EQ(visitsIn(store, {1, 1, 1048576, 1}), (std::vector<Visit>{{1, 1, 1.0}, {1048576, 1, 2.0}}));
  EXPECT_EQ(visitsIn(store, {-5, -5, 2000000, 20000}).size(), 3u);
  EXPECT_TRUE(visitsIn(store, {2, 2, 699999, 16384}).empty());
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {1048577, 1}, {1, 16385}, {INT32_MIN, INT32_MAX}}) {
    EXPECT_EQ(store.find(row, col), nullptr);
    EXPECT_FALSE(store.erase(row, col));
    EXPECT_THROW(store.findOrInsert(row, col), std::out_of_range);
  }
  EXPECT_EQ(store.size(), 3u);
}

TEST(CellStore, MoveKeepsCellsAndClearEmpties) {
  CellStore store;
  for (int col = 16384; col >= 1; col -= 3) store.findOrInsert(10, col).first->formula = "X";
  const Cell* cell = store.find(10, 16384);
  CellStore moved(std::move(store));
  EXPECT_EQ(moved.find(10, 16384), cell);
  EXPECT_EQ(moved.size(), 5462u);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.find(10, 16384), nullptr);
  const auto keys = moved.keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_FALSE(moved.bounds());
  moved.findOrInsert(3, 3);
  EXPECT_EQ(moved.size(), 1u);
}

}  // namespace
}  // namespace brivane::model
