// Files that other spreadsheet programs wrote from our CSV fixtures open, and every cell holds what
// that program's own CSV conversion of the file shows (tools/make_xlsx_fixtures.sh makes both).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/number_text.h"
#include "io/xlsx/read/workbook.h"

namespace brivane::io {
namespace {

using Row = std::vector<std::string>;

// Comma-separated, double quotes around fields that need them.
std::vector<Row> readCsv(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // One row is open from the start, so rows.back() is valid for the first field.
  std::vector<Row> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one: "a""b" between quotes reads as a"b. The
      // extra increment skips the second quote, which would otherwise end the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      // A moved-from string has unspecified contents, so it is cleared before the next field is
      // gathered.
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      // Carriage returns outside quotes are dropped, so CRLF and LF files read alike; inside
      // quotes they are kept.
      field += c;
    }
  }
  // The newline after the last row opens one more row without fields. A blank line elsewhere still
  // yields a row with one empty field.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// A missing cell shows as nothing, like an empty CSV field. Numbers are compared by value in the
// test and do not come through here.
std::string shown(const model::Cell* cell) {
  if (cell == nullptr) return "";
  switch (cell->type) {
    case model::CellType::Boolean: return std::get<bool>(cell->value) ? "TRUE" : "FALSE";
    case model::CellType::Text:
    case model::CellType::Error: return std::get<std::string>(cell->value);
    default: return "";
  }
}

TEST(XlsxPeerFiles, CellValuesEqualThePeersOwnConversion) {
  const std::filesystem::path data = std::filesystem::path(BRIVANE_TEST_DATA_DIR) / "xlsx";
  for (const char* name : {"ventas.gnumeric", "ventas.lo"}) {
    auto imported = importXlsx(data / (std::string(name) + ".xlsx"), {});
    ASSERT_TRUE(imported.ok()) << name << ": " << imported.message();
    const model::Sheet& sheet = *imported.value().workbook.sheetAt(0);
    const std::vector<Row> rows = readCsv(data / (std::string(name) + ".csv"));
    // Guards the loops below, which would pass without checking anything if the CSV were missing
    // or empty.
    ASSERT_EQ(rows.size(), 6u) << name;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& expected = rows[r][c];
        // Cells are addressed from 1, while CSV rows and fields count from 0.
        const model::Cell* cell = sheet.findCell(static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(c + 1));
        const std::string where = std::string(name) + " row " + std::to_string(r + 1) + " col " + std::to_string(c + 1);
        if (cell != nullptr && cell->type == model::CellType::Number) {
          const double number = core::stringToNumber(expected);
          ASSERT_TRUE(std::isfinite(number)) << where << ": " << expected;
          // The tolerance is relative: a value of 1,000,000 may differ by 0.000001, while zero
          // must match exactly.
          EXPECT_NEAR(std::get<double>(cell->value), number, std::fabs(number) * 1e-12) << where;
        } else {
          EXPECT_EQ(shown(cell), expected) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace brivane::io
