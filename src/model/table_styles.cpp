/*
 * Builds a fixed list of table styles from six colour families and turns a chosen one, with a
 * range and its options, into partial cell styles. Callers find a style by name and pass it to
 * applyTableStyle, which returns patches and touches no sheet. Where patches cover the same cells
 * their order matters, since the later one is merged over the earlier.
 */
#include "model/table_styles.h"

#include "core/utf.h"
#include "model/style_table.h"

namespace brivane::model {
namespace {

using core::Json;

struct Family {
  const char* accent;
  const char* light;
  const char* lighter;
};

constexpr Family kFamilies[] = {
    {"#4472C4", "#D9E2F3", "#ECF1F9"}, {"#ED7D31", "#FCE4D6", "#FDF2EA"}, {"#A5A5A5", "#EDEDED", "#F6F6F6"},
    {"#FFC000", "#FFF2CC", "#FFF8E5"}, {"#5B9BD5", "#DDEBF7", "#EEF5FB"}, {"#70AD47", "#E2EFDA", "#F0F7EC"},
};

std::vector<TableStyle> buildStyles() {
  std::vector<TableStyle> styles;
  int n = 2;
  for (const Family& f : kFamilies) {
    // The first family gives TableStyleLight2 the header #D9E2F3, bands #ECF1F9 and borders
    // #4472C4. The medium loop moves one colour up: TableStyleMedium2 has the header #4472C4 and
    // bands #D9E2F3.
    styles.push_back(TableStyle{"TableStyleLight" + std::to_string(n++), f.light, "#000000", f.lighter, f.accent});
  }
  n = 2;
  for (const Family& f : kFamilies) {
    styles.push_back(TableStyle{"TableStyleMedium" + std::to_string(n++), f.accent, "#FFFFFF", f.light, f.accent});
  }
  return styles;
}

Json solidFill(const std::string& color) { return Json{{"type", "solid"}, {"color", color}}; }
Json thinBorder(const std::string& color) { return Json{{"style", "thin"}, {"color", color}}; }

bool isTableLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_') return true;
  switch (c) {
    case U'Á': case U'É': case U'Í': case U'Ñ': case U'Ó': case U'Ú': case U'Ü':
    case U'á': case U'é': case U'í': case U'ñ': case U'ó': case U'ú': case U'ü': return true;
    default: return false;
  }
}

}  // namespace

const std::vector<TableStyle>& builtinTableStyles() {
  static const std::vector<TableStyle> styles = buildStyles();
  return styles;
}

const TableStyle& findTableStyle(std::string_view name) {
  const auto& styles = builtinTableStyles();
  // The loop goes on after noting the fallback, since the wanted name may come later in the list.
  const TableStyle* fallback = nullptr;
  for (const TableStyle& style : styles) {
    if (style.name == name) return style;
    if (style.name == "TableStyleMedium2") fallback = &style;
  }
  return fallback != nullptr ? *fallback : styles.front();
}

bool isValidTableName(std::string_view name) {
  const std::u32string points = core::utf8ToUtf32(name);
  // Digits and dots are accepted only after the first character: "Ventas.2" passes, "2Ventas" does
  // not.
  if (points.empty() || !isTableLetter(points.front())) return false;
  for (char32_t c : points) {
    if (!isTableLetter(c) && !(c >= U'0' && c <= U'9') && c != U'.') return false;
  }
  return true;
}

std::vector<TableStylePatch> applyTableStyle(const core::Range& range, const TableStyle& style,
                                             const TableOptions& options, bool) {
  const core::Range r = range.normalized();
  const auto rowRange = [&](std::int32_t row) { return core::Range{row, r.c1, row, r.c2}; };
  std::vector<TableStylePatch> patches;

  if (options.headerRow) {
    patches.push_back({{rowRange(r.r1)},
                       Json{{"fill", solidFill(style.headerFill)},
                            {"font", Json{{"bold", true}, {"color", style.headerFontColor}}},
                            {"border", Json{{"bottom", thinBorder(style.borderColor)}}}}});
  }
  if (options.bandedRows) {
    // 64-bit bounds: a table ending on the last row must not overflow the loop.
    const std::int64_t first = options.headerRow ? std::int64_t{r.r1} + 1 : r.r1;
    // With the header on row 0 and totals on row 5, the bands cover rows 1 to 4 and fill 1 and 3.
    const std::int64_t last = options.totalRow ? std::int64_t{r.r2} - 1 : r.r2;
    TableStylePatch bands{{}, Json{{"fill", solidFill(style.bandFill)}}};
    for (std::int64_t row = first; row <= last; row += 2) bands.ranges.push_back(rowRange(static_cast<std::int32_t>(row)));
    // A table without data rows leaves the list empty and gets no band patch.
    if (!bands.ranges.empty()) patches.push_back(std::move(bands));
  }
  if (options.totalRow) {
    // The empty fill also matters when header and totals fall on the same row: this patch comes
    // later and replaces the header's fill.
    patches.push_back({{rowRange(r.r2)},
                       Json{{"font", Json{{"bold", true}}},
                            {"fill", noneStyleJson()},
                            {"border", Json{{"top", Json{{"style", "double"}, {"color", style.borderColor}}}}}}});
  }
  // Each outline patch names a single side, so merging adds it to borders set above, such as the
  // double line over the totals.
  patches.push_back({{rowRange(r.r1)}, Json{{"border", Json{{"top", thinBorder(style.borderColor)}}}}});
  patches.push_back({{rowRange(r.r2)}, Json{{"border", Json{{"bottom", thinBorder(style.borderColor)}}}}});
  patches.push_back({{core::Range{r.r1, r.c1, r.r2, r.c1}}, Json{{"border", Json{{"left", thinBorder(style.borderColor)}}}}});
  patches.push_back({{core::Range{r.r1, r.c2, r.r2, r.c2}}, Json{{"border", Json{{"right", thinBorder(style.borderColor)}}}}});
  return patches;
}

}  // namespace brivane::model
