// Chart ranges resolved from a small workbook: orientation, label detection, whole rows and columns, the
// budget of positions, label texts and the failures.
#include "layout/chart/chart_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "formula/engine.h"
#include "model/a1.h"
#include "model/json_fixture.h"
#include "model/workbook.h"

namespace brivane::layout::chart {
namespace {

using model::Cell;
using Values = std::vector<std::optional<double>>;
// A position without a plottable number, which is not the same as a 0.
constexpr std::optional<double> kNone;

std::vector<std::string> namesOf(const ChartData& data) {
  std::vector<std::string> names;
  for (const Series& s : data.series) names.push_back(s.name);
  return names;
}

// Hoja1 (s1, active) holds a labelled table in A1:C4, numbers only in A2:A5 and B2:E2 on Hoja2 (s2).
class ChartDataResolve : public ::testing::Test {
 protected:
  // The sheet pointers belong to the workbook. Hoja1 is still written after Hoja2 is added, and
  // tests add more sheets later, so this relies on addSheet leaving earlier sheets where they are.
  ChartDataResolve() : workbook("Libro") {
    hoja1 = workbook.addSheet("Hoja1").value();
    hoja2 = workbook.addSheet("Hoja2").value();
    // A1 stays empty: it is the corner between the series names and the category labels.
    hoja1->setCell(1, 2, Cell::text("Ventas"));
    hoja1->setCell(1, 3, Cell::text("Costes"));
    const char* months[] = {"Ene", "Feb", "Mar"};
    for (int r = 0; r < 3; ++r) {
      hoja1->setCell(r + 2, 1, Cell::text(months[r]));
      hoja1->setCell(r + 2, 2, Cell::number(10.0 * (r + 1)));
      hoja1->setCell(r + 2, 3, Cell::number(-1.5 * (r + 1)));
    }
    // The column and the row get the same four values, 0.5 to 3.5, so both ranges can share one
    // expectation.
    for (int i = 0; i < 4; ++i) {
      hoja2->setCell(i + 2, 1, Cell::number(i + 0.5));
      hoja2->setCell(2, i + 2, Cell::number(i + 0.5));
    }
  }

  // Without an engine, labels come from the raw cell values and number formats play no part.
  core::Result<ChartData> resolve(std::string_view range, ChartSeriesOptions options = {}) {
    return resolveSeries(workbook, nullptr, range, options);
  }

  model::Workbook workbook;
  model::Sheet* hoja1 = nullptr;
  model::Sheet* hoja2 = nullptr;
};

TEST_F(ChartDataResolve, FirstRowNamesSeriesAndFirstColumnLabelsCategories) {
  auto result = resolve("A1:C4");
  ASSERT_TRUE(result.ok()) << result.message();
  const auto& data = result.value();
  EXPECT_EQ(data.categories, (std::vector<std::string>{"Ene", "Feb", "Mar"}));
  EXPECT_EQ(namesOf(data), (std::vector<std::string>{"Ventas", "Costes"}));
  EXPECT_EQ(data.series[0].values, (Values{10, 20, 30}));
  EXPECT_EQ(data.series[1].values, (Values{-1.5, -3, -4.5}));
}

// The same table turned on its side: the months name the series and the two headings become the
// categories, so the first series takes one value from each column, 10 and -1.5.
TEST_F(ChartDataResolve, SwitchedRowsAndColumns) {
  auto result = resolve("A1:C4", {true, ""});
  ASSERT_TRUE(result.ok()) << result.message();
  const auto& data = result.value();
  EXPECT_EQ(data.categories, (std::vector<std::string>{"Ventas", "Costes"}));
  EXPECT_EQ(namesOf(data), (std::vector<std::string>{"Ene", "Feb", "Mar"}));
  EXPECT_EQ(data.series[0].values, (Values{10, -1.5}));
  EXPECT_EQ(data.series[2].values, (Values{30, -4.5}));
}

// Nothing here can serve as a label, so categories are counted from 1 and the series gets a
// numbered name. A lone row is read as a column, which gives one series of four points instead of
// four series of one.
TEST_F(ChartDataResolve, ASingleColumnOrRowOfNumbersIsOneSeriesNumberedByPosition) {
  for (const char* range : {"Hoja2!A2:A5", "Hoja2!B2:E2"}) {
    auto result = resolve(range);
    ASSERT_TRUE(result.ok()) << range << ": " << result.message();
    EXPECT_EQ(result.value().categories, (std::vector<std::string>{"1", "2", "3", "4"})) << range;
    EXPECT_EQ(namesOf(result.value()), (std::vector<std::string>{"Serie1"})) << range;
    EXPECT_EQ(result.value().series[0].values, (Values{0.5, 1.5, 2.5, 3.5})) << range;
  }
  // A switched single row is already a column.
  auto switched = resolve("Hoja2!B2:E2", {true, ""});
  ASSERT_TRUE(switched.ok());
  EXPECT_EQ(switched.value().categories.size(), 4u);
  EXPECT_EQ(switched.value().series.size(), 1u);
}

TEST_F(ChartDataResolve, AHeaderRowHoldingANumberIsData) {
  // One number in the heading row is enough to make the whole row data. "Ventas" then becomes a
  // gap in the first series, 2024 the first value of the second, and both series fall back to
  // numbered names.
  hoja1->setCell(1, 3, Cell::number(2024));
  auto result = resolve("A1:C4");
  ASSERT_TRUE(result.ok());
  const auto& data = result.value();
  // The label column still stands; its top cell is now a data row's label.
  EXPECT_EQ(data.categories, (std::vector<std::string>{"", "Ene", "Feb", "Mar"}));
  EXPECT_EQ(namesOf(data), (std::vector<std::string>{"Serie1", "Serie2"}));
  EXPECT_EQ(data.series[0].values, (Values{kNone, 10, 20, 30}));
  EXPECT_EQ(data.series[1].values, (Values{2024, -1.5, -3, -4.5}));
}

// A text that looks like a number is not parsed and true does not count as 1: both leave gaps, as
// do NaN and infinity. Very large finite values stay, even when the distance between them is more
// than a double can hold.
TEST_F(ChartDataResolve, OnlyFiniteNumbersArePlotted) {
  hoja1->setCell(2, 2, Cell::text("12"));
  hoja1->setCell(3, 2, Cell::boolean(true));
  hoja1->setCell(4, 2, Cell::number(std::numeric_limits<double>::quiet_NaN()));
  hoja1->setCell(2, 3, Cell::number(std::numeric_limits<double>::infinity()));
  hoja1->setCell(3, 3, Cell::number(1e308));
  hoja1->setCell(4, 3, Cell::number(-1e308));
  auto result = resolve("A1:C4");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().series[0].values, (Values{kNone, kNone, kNone}));
  EXPECT_EQ(result.value().series[1].values, (Values{kNone, 1e308, -1e308}));
}

// A blank heading does not undo the label row while another cell of it holds text. Only the blank
// one gets a numbered name, taken from its position.
TEST_F(ChartDataResolve, EmptyHeaderCellsKeepTheNumberedName) {
  hoja1->setCell(1, 2, Cell::text(""));
  auto result = resolve("A1:C4");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(namesOf(result.value()), (std::vector<std::string>{"Serie1", "Costes"}));
}

TEST_F(ChartDataResolve, SheetChoice) {
  // A1:B1 is one row, read as the column [A1, B1]: on Hoja2 "otra" names the series of 7.
  hoja2->setCell(1, 1, Cell::text("otra"));
  hoja2->setCell(1, 2, Cell::number(7));
  // The order of choice is the sheet written in the range, then the id given in the options, then
  // the active sheet.
  const struct {
    const char* range;
    const char* sheetId;
    const char* seriesName;
  } cases[] = {
      {"A1:B1", "", "Serie1"},         // the active sheet, Hoja1: A1 empty, B1 a text
      {"A1:B1", "s2", "otra"},         // the chart's own sheet
      {"hoja2!A1:B1", "s1", "otra"},   // a written sheet name wins, compared case-folded
      {"' Hoja2 '!A1:B1", "", "otra"}, // and trimmed
  };
  for (const auto& c : cases) {
    auto result = resolve(c.range, {false, c.sheetId});
    ASSERT_TRUE(result.ok()) << c.range << ": " << result.message();
    ASSERT_EQ(result.value().series.size(), 1u) << c.range;
    EXPECT_EQ(result.value().series[0].name, c.seriesName) << c.range;
  }
  auto onHoja2 = resolve("A1:B1", {false, "s2"});
  EXPECT_EQ(onHoja2.value().series[0].values, (Values{7}));
}

// The message quotes the range exactly as it was written, quotes and sheet name included. An
// unknown sheet id fails as well and does not fall back to the active sheet.
TEST_F(ChartDataResolve, Failures) {
  const struct {
    const char* range;
    const char* sheetId;
    const char* message;  // null: the range parser's own message
  } cases[] = {
      {"Nada!A1:B2", "", "Hoja no encontrada para el rango \"Nada!A1:B2\""},
      {"'Hoja que no existe'!A1", "", "Hoja no encontrada para el rango \"'Hoja que no existe'!A1\""},
      {"A1:B2", "s99", "Hoja no encontrada para el rango \"A1:B2\""},
      {"", "", nullptr},
      {"A1:", "", nullptr},
      {"A0:B2", "", nullptr},
      {"XFE1", "", nullptr},
  };
  for (const auto& c : cases) {
    auto result = resolve(c.range, {false, c.sheetId});
    ASSERT_FALSE(result.ok()) << c.range;
    // For ranges that do not parse, the expected text is asked of the parser itself, so these rows
    // check that its message is passed on unchanged and survive a change of its wording. XFE is
    // one column past XFD, the last of 16,384.
    const std::string expected = c.message ? c.message : core::parseSheetReference(c.range).message();
    EXPECT_EQ(result.message(), expected) << c.range;
  }
  // A workbook without sheets has no active one to fall back on, so even a valid range fails.
  model::Workbook empty("Vacío");
  auto result = resolveSeries(empty, nullptr, "A1:B2", {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "Hoja no encontrada para el rango \"A1:B2\"");
}

TEST_F(ChartDataResolve, WholeColumnsAndRowsShrinkToTheUsedRange) {
  model::Sheet* sheet = workbook.addSheet("Datos").value();
  // Rows 1 to 30 of A and columns A to D of row 1 make the used range A1:D30, which the shrunk
  // cases below come down to.
  for (int r = 1; r <= 30; ++r) sheet->setCell(r, 1, Cell::number(r));
  for (int c = 1; c <= 4; ++c) sheet->setCell(1, c, Cell::number(c));
  // A range is cut to the used cells only when it spans more than 256 rows or more than 64
  // columns; smaller ones keep their blank positions. The pairs A256 and A257, and BL and BM, sit
  // on either side of each threshold.
  const struct {
    const char* range;
    std::size_t categories;
    std::size_t series;
  } cases[] = {
      {"Datos!A:B", 30, 2},          // rows 1..30
      {"Datos!A1:Z1", 26, 1},        // 26 columns: under the threshold, read whole
      {"Datos!1:1", 4, 1},           // columns A..D
      {"Datos!A100:A1000", 1, 1},    // starts past the used rows: keeps its first row
      {"Datos!A1:A256", 256, 1},     // 256 rows: not over the threshold
      {"Datos!A1:A257", 30, 1},      // 257 rows: over it
      {"Datos!A1:BL1", 64, 1},       // 64 columns: not over the threshold
      {"Datos!A1:BM1", 4, 1},        // 65 columns: over it
  };
  for (const auto& c : cases) {
    auto result = resolve(c.range);
    ASSERT_TRUE(result.ok()) << c.range << ": " << result.message();
    EXPECT_EQ(result.value().categories.size(), c.categories) << c.range;
    EXPECT_EQ(result.value().series.size(), c.series) << c.range;
  }
}

TEST_F(ChartDataResolve, EveryRowAndColumnUpToTheBudget) {
  model::Sheet* sheet = workbook.addSheet("Grande").value();
  // Two far cells stretch the used range to 20,000 rows by 300 columns, so the whole column and
  // the whole row must come back complete and with nothing counted as left out.
  sheet->setCell(20000, 1, Cell::number(7));
  sheet->setCell(1, 300, Cell::number(1));
  auto tall = resolve("Grande!A:A");
  ASSERT_TRUE(tall.ok());
  EXPECT_EQ(tall.value().categories.size(), 20000u);
  EXPECT_EQ(tall.value().categories.back(), "20000");
  EXPECT_EQ(tall.value().series.at(0).values.back(), 7);
  EXPECT_EQ(tall.value().valuesLeftOut, 0);

  auto wide = resolve("Grande!1:1");
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide.value().categories.size(), 300u);

  // 26 columns of 200,000 rows pass the 4,000,000 positions: the first 153,846 rows are read and the
  // numbers below them counted.
  model::Sheet* big = workbook.addSheet("Ancha").value();
  big->setCell(1, 1, Cell::number(1));
  // 4,000,000 / 26 is 153,846.15, so this is the last cell that is read: it has to turn up as the
  // final value of the last series.
  big->setCell(153846, 26, Cell::number(2));
  for (int r = 180000; r < 180005; ++r) big->setCell(r, 3, Cell::number(r));
  // A text below the cut, which must not add to the count of values left out.
  big->setCell(190000, 4, Cell::text("no es un número"));
  big->setCell(200000, 26, Cell::number(3));
  auto cut = resolve("Ancha!A1:Z200000");
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.value().categories.size(), 153846u);
  ASSERT_EQ(cut.value().series.size(), 26u);
  EXPECT_EQ(cut.value().series[25].values.back(), 2);
  // The five numbers from row 180,000 on and the one in Z200000.
  EXPECT_EQ(cut.value().valuesLeftOut, 6);

  // Without a used range nothing shrinks: the budget holds.
  model::Sheet* blank = workbook.addSheet("Blanca").value();
  auto empty = resolve("Blanca!A:E");
  ASSERT_TRUE(empty.ok());
  // Five columns share the 4,000,000 positions, which leaves 800,000 rows for each.
  EXPECT_EQ(empty.value().categories.size(), 800000u);
  ASSERT_EQ(empty.value().series.size(), 5u);
  EXPECT_EQ(empty.value().valuesLeftOut, 0);
  // Reading hundreds of thousands of blank positions must not create cells in the sheet.
  EXPECT_EQ(blank->cellCount(), 0u);
}

// The name ends in a character of four bytes, 100,002 bytes in all, so a cut at 100,000 would
// split it and show up here, while the label is exactly 100,000 long.
TEST_F(ChartDataResolve, LongLabelsAndNamesComeBackWhole) {
  const std::string label(100000, 'x');
  const std::string name = std::string(99998, 'n') + "\xF0\x9F\x98\x80";
  hoja1->setCell(2, 1, Cell::text(label));
  hoja1->setCell(1, 2, Cell::text(name));
  auto result = resolve("A1:C4");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().categories[0], label);
  EXPECT_EQ(result.value().series[0].name, name);
}

TEST_F(ChartDataResolve, LabelTextsWithAndWithoutAnEngine) {
  // The top-left cell is not looked at by the label test, so a date there is a category label.
  model::Sheet* sheet = workbook.addSheet("Fechas").value();
  // The patch is applied on top of style 0 and gives back the index of the resulting style, which
  // the date cell then carries.
  const auto dateStyle =
      static_cast<std::int32_t>(sheet->styles.applyPatch(0, model::parse(R"({"numFmt": "dd/mm/aaaa"})")));
  sheet->setCell(1, 1, Cell::date(45356, dateStyle));  // 2024-03-05 in the 1900 date system
  sheet->setCell(2, 1, Cell::boolean(false));
  sheet->setCell(3, 1, Cell::text("Mar"));
  for (int r = 1; r <= 3; ++r) sheet->setCell(r, 2, Cell::number(r + 4));
  formula::Engine engine(workbook);
  auto shown = resolveSeries(workbook, &engine, "Fechas!A1:B3", {});
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(shown.value().categories, (std::vector<std::string>{"05/03/2024", "false", "Mar"}));
  EXPECT_EQ(shown.value().series.at(0).values, (Values{5, 6, 7}));
  // The same range without an engine: the date falls back to its serial number, while the boolean
  // and the text read the same.
  auto raw = resolve("Fechas!A1:B3");
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw.value().categories, (std::vector<std::string>{"45356", "false", "Mar"}));

  // Texts made from the value alone. No value and an empty string both give an empty label, and
  // infinity is spelled out.
  const struct {
    model::CellValue value;
    const char* text;
  } cases[] = {
      {model::CellValue{}, ""},
      {model::CellValue{std::string()}, ""},
      {model::CellValue{true}, "true"},
      {model::CellValue{0.1}, "0.1"},
      {model::CellValue{-1e21}, "-1e+21"},
      {model::CellValue{std::numeric_limits<double>::infinity()}, "Infinity"},
      {model::CellValue{std::string("Total")}, "Total"},
  };
  for (const auto& c : cases) EXPECT_EQ(chartLabelText(nullptr, *hoja1, ChartCell{c.value, 9, 9}), c.text) << c.text;
  // With an engine a number shows through the cell it came from.
  EXPECT_EQ(chartLabelText(&engine, *sheet, ChartCell{model::CellValue{45356.0}, 1, 1}), "05/03/2024");
}

TEST_F(ChartDataResolve, ACategoryColumnOfDatesLabelsTheCategories) {
  // Dates hold serial numbers, yet a column of them beside the values is the category axis.
  model::Sheet* sheet = workbook.addSheet("Diario").value();
  // Built as in the previous test, but here the dates stand below an empty corner, where the label
  // test does look at them.
  const auto dateStyle =
      static_cast<std::int32_t>(sheet->styles.applyPatch(0, model::parse(R"({"numFmt": "dd/mm/aaaa"})")));
  sheet->setCell(1, 2, Cell::text("Ventas"));
  for (int r = 0; r < 3; ++r) {
    sheet->setCell(r + 2, 1, Cell::date(45352 + r, dateStyle));  // 2024-03-01 .. 2024-03-03
    sheet->setCell(r + 2, 2, Cell::number(r + 1));
  }
  formula::Engine engine(workbook);
  auto data = resolveSeries(workbook, &engine, "Diario!A1:B4", {});
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(data.value().categories, (std::vector<std::string>{"01/03/2024", "02/03/2024", "03/03/2024"}));
  EXPECT_EQ(namesOf(data.value()), (std::vector<std::string>{"Ventas"}));
  EXPECT_EQ(data.value().series.at(0).values, (Values{1, 2, 3}));
  // A column of plain numbers in the same place stays data.
  for (int r = 0; r < 3; ++r) sheet->setCell(r + 2, 1, Cell::number(45352 + r));
  // The serials are the same as before, now written as number cells, so column A becomes a second
  // series beside "Ventas".
  auto numbers = resolve("Diario!A1:B4");
  ASSERT_TRUE(numbers.ok());
  EXPECT_EQ(numbers.value().series.size(), 2u);
}

TEST(ChartDataGrid, LabelDetection) {
  // Every cell gets the same position, since label detection goes by the values.
  const auto cell = [](model::CellValue value) { return ChartCell{std::move(value), 1, 1}; };
  const ChartCell none = cell({});
  const ChartCell blankText = cell(std::string());
  const ChartCell text = cell(std::string("a"));
  const ChartCell number = cell(3.0);
  const ChartCell flag = cell(false);
  const ChartCell nan = cell(std::nan(""));
  // The first field after the cells is where the walk starts: 1 steps over the corner, 0 takes in
  // everything.
  const struct {
    std::vector<ChartCell> cells;
    std::size_t first;
    bool labels;
  } cases[] = {
      {{none, text, text}, 1, true},
      {{number, text, text}, 1, true},     // the corner is not looked at
      {{none, text, number}, 1, false},    // one finite number decides
      {{none, none, blankText}, 1, false}, // nothing but blanks
      {{none, flag, nan}, 1, true},        // booleans and non-finite numbers are labels
      {{number}, 0, false},
      {{}, 0, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Each case runs twice, as a single row and as a column with one cell per row, and both must
    // agree. The case without cells gives a row grid with one empty row but a column grid with no
    // rows, and neither may count as labels.
    const ChartGrid row{c.cells};
    EXPECT_EQ(isLabelRow(row, c.first, c.cells.size()), c.labels) << i;
    ChartGrid column;
    for (const ChartCell& one : c.cells) column.push_back({one});
    EXPECT_EQ(isLabelColumn(column, c.first, c.cells.size()), c.labels) << i;
  }
  // The end bounds the walk.
  EXPECT_TRUE(isLabelRow(ChartGrid{{none, text, number}}, 1, 2));
  // The end may lie beyond the grid: with no rows there is nothing to read, so the answer is no.
  EXPECT_FALSE(isLabelRow(ChartGrid{}, 0, 5));
}

// Cells change place in the grid but keep the row and column they had on the sheet, because label
// texts look up the number format there. The 3 at row 1, column 3 moves to the start of the third
// output row and still says 1, 3.
TEST(ChartDataGrid, TransposeKeepsSheetCoordinates) {
  ChartGrid grid{{ChartCell{1.0, 1, 1}, ChartCell{2.0, 1, 2}, ChartCell{3.0, 1, 3}},
                 {ChartCell{4.0, 2, 1}, ChartCell{5.0, 2, 2}, ChartCell{6.0, 2, 3}}};
  const ChartGrid out = transposeGrid(grid);
  ASSERT_EQ(out.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(out[r].size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_EQ(out[r][c].row, grid[c][r].row);
      EXPECT_EQ(out[r][c].col, grid[c][r].col);
      EXPECT_EQ(out[r][c].value, grid[c][r].value);
    }
  }
  EXPECT_TRUE(transposeGrid(ChartGrid{}).empty());
}

}  // namespace
}  // namespace brivane::layout::chart
