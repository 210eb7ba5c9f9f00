// A General number too wide for its cell, laid out as both outputs draw it (Liberation Sans 11 points),
// against what LibreOffice shows in columns of the same widths (tests/data/render/general_fit.tsv, made by
// tools/general_fit_oracle.py with a font of the same glyph widths), and where the two part ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/display.h"
#include "layout/pinned_fonts.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

layout::FontCache& fonts() {
  static layout::FontCache cache = layout::makeFontCache();
  return cache;
}

// The one line a number cell of the look shows in a box `width` pixels wide and 20 high.
std::string shownIn(double value, double width, const model::CellLook& look = {}) {
  const model::Cell cell = model::Cell::number(value);
  const CellText text = cellTextOf(formula::shownValue(&cell, look));
  const CellTextStyle style = cellTextStyle(look, text.align, nullptr);
  const CellTextLayout layout = layoutCellText(
      fonts(), cellFontRequest(text, style, {0, 0, static_cast<float>(width), 20}, 1, 0xff000000u));
  if (layout.lines.size() != 1) return "(" + std::to_string(layout.lines.size()) + " lines)";
  return layout.lines[0].text.toStdString();
}

bool allHashes(const std::string& text) { return !text.empty() && text.find_first_not_of('#') == std::string::npos; }

// Whether LibreOffice's text goes past what General itself shows: more than 11 significant digits in
// fixed form, more than 6 in scientific form, or the fixed form below 1E-04 or from 1E+11 on. Such a
// text comes from a wider General than ours, not from shortening.
bool widerThanGeneral(double value, const std::string& shown) {
  std::size_t digits = 0;
  bool leading = true;
  const std::size_t exponent = shown.find('E');
  for (std::size_t i = 0; i < shown.size() && i < exponent; ++i) {
    if (shown[i] < '0' || shown[i] > '9') continue;
    if (leading && shown[i] == '0') continue;
    leading = false;
    ++digits;
  }
  if (exponent != std::string::npos) return digits > 6;
  const double magnitude = std::fabs(value);
  return digits > 11 || (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e11));
}

struct OracleCase {
  double width = 0;
  double value = 0;
  std::string shown;
};

std::vector<OracleCase> oracleCases() {
  std::vector<OracleCase> cases;
  std::ifstream in(BRIVANE_TEST_DATA_DIR "/render/general_fit.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    OracleCase c;
    std::string value;
    fields >> c.width >> value >> c.shown;
    c.value = std::stod(value);
    cases.push_back(c);
  }
  return cases;
}

// Where ours differs from LibreOffice, worked by hand from the glyph widths of Liberation Sans at 11
// points (digits 7.30 pixels, comma 3.65, minus 4.37, "E" 8.76, "+" 7.67; the pair "11" kerned 1 pixel
// closer): the room is the box but 1 pixel a side, and "#" signs fill the box but 3 pixels a side.
struct OwnChoice {
  double width;
  double value;
  const char* ours;
};
// LibreOffice shows a number other than 0 as 0, or cuts 123456,789 to 123456: ours keeps the number, in
// a shorter form or as "#" signs.
constexpr OwnChoice kDepartures[] = {
    {30, -0.000123456789, "###"},   // "-1E-04" is 39.4 pixels
    {40, -0.000123456789, "####"},  // "-0,0001" is 44.5
    {50, -0.000123456789, "-0,0001"},
    {30, 0.000999999, "###"},       // "0,001" is 32.9, "1E-03" 35.0
    {50, 123456.789, "123457"},     // "123456,8" is 54.8
};
// LibreOffice counts its room in whole characters and comes a digit short or long of what measures to
// fit: ours is the longest form whose glyphs fit.
constexpr OwnChoice kMeasured[] = {
    {40, -9.87654321e-10, "####"},      // "-1E-09" is 39.4 in a room of 38
    {50, 1.0 / 3, "0,33333"},           // 47.5 in 48
    {50, 2.0 / 3, "0,66667"},
    {50, 3.141592653589793, "3,14159"},
    {50, -1234.5678, "-1234,6"},        // 44.5 in 48
    {50, 0.00999, "0,00999"},           // the whole text, 40.2 in 44
    {50, 1.5e-07, "1,5E-07"},           // 46.0 in 48
    {80, 123456789012, "1,23457E+11"},  // the whole text, 77.5 in 78
};

bool listed(const OwnChoice* begin, const OwnChoice* end, const OracleCase& c) {
  return std::any_of(begin, end, [&](const OwnChoice& own) { return own.width == c.width && own.value == c.value; });
}

TEST(GeneralFit, ShowsWhatLibreOfficeShowsInTheSameWidth) {
  const std::vector<OracleCase> cases = oracleCases();
  ASSERT_FALSE(cases.empty());
  for (const OracleCase& c : cases) {
    if (listed(std::begin(kDepartures), std::end(kDepartures), c) ||
        listed(std::begin(kMeasured), std::end(kMeasured), c) || widerThanGeneral(c.value, c.shown)) {
      continue;
    }
    const std::string ours = shownIn(c.value, c.width);
    // The count of "#" signs follows the box, as for every format.
    if (allHashes(c.shown)) {
      EXPECT_TRUE(allHashes(ours)) << c.value << " in " << c.width << ": " << ours;
    } else {
      EXPECT_EQ(ours, c.shown) << c.value << " in " << c.width;
    }
  }
}

TEST(GeneralFit, WhereOursPartsFromLibreOffice) {
  for (const OwnChoice& own : kDepartures) EXPECT_EQ(shownIn(own.value, own.width), own.ours) << own.value;
  for (const OwnChoice& own : kMeasured) EXPECT_EQ(shownIn(own.value, own.width), own.ours) << own.value;
}

TEST(GeneralFit, OnlyGeneralIsShortened) {
  model::CellLook twoDecimals;
  twoDecimals.numFmt = "#.##0,00";
  EXPECT_EQ(shownIn(1234567.891, 64, twoDecimals), "#######");
  EXPECT_EQ(shownIn(1234.5, 64, twoDecimals), "1.234,50");
  // A shorter form keeps the place of every number, 3 pixels inside the box's right edge, when it fits
  // there ("0,333333" is 54.8 pixels of 58); one that needs more may come to 1 pixel from it ("98765432"
  // is 58.4).
  const struct {
    double value;
    const char* shown;
    double right;
  } places[] = {{1234.5, "1234,5", 61}, {1.0 / 3, "0,333333", 61}, {98765432.1, "98765432", 63}};
  for (const auto& p : places) {
    const model::Cell cell = model::Cell::number(p.value);
    const CellText text = cellTextOf(formula::shownValue(&cell, model::CellLook{}));
    const CellTextLayout layout = layoutCellText(
        fonts(), cellFontRequest(text, cellTextStyle({}, text.align, nullptr), {0, 0, 64, 20}, 1, 0xff000000u));
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text.toStdString(), p.shown);
    EXPECT_NEAR(layout.lines[0].x + layout.lines[0].width, p.right, 0.01) << p.shown;
    EXPECT_FALSE(layout.hashed);
  }
}

}  // namespace
}  // namespace brivane::render
