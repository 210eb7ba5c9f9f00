// Typed readings of the sheet objects kept as JSON (autofilter, comments, chart position, what a table
// keeps beyond its range and style), so that the readers, writers, layout and rendering interpret them
// alike. Nothing here fails: unreadable input gives defaults.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/a1.h"

namespace brivane::model {

struct AutoFilterColumn {
  enum class Kind : std::int32_t { Values = 0, Number = 1, Text = 2, Other = 3 };
  Kind kind = Kind::Values;
  std::vector<std::string> values;
  std::string op;
  double a = 0.0;
  std::optional<double> b;
  std::string text;
};

enum class CommentKind : std::int32_t { Note = 0, Thread = 1 };

struct CommentReply {
  std::string author;
  std::string text;
  std::string date;
};

struct Comment {
  std::optional<CommentKind> kind;
  std::string author;
  std::string text;
  bool resolved = false;
  std::optional<std::string> date;
  std::optional<std::vector<CommentReply>> replies;
};

struct ChartFrame {
  double x = 400;
  double y = 150;
  double w = 480;
  double h = 300;
};

// The filtered rectangle. Normalises the object in place: a range text becomes {"r1","c1","r2","c2"}
// (null when it does not read) and "filters" becomes an object; pass a copy to keep the stored one.
std::optional<core::Range> autoFilterFromJson(core::Json& autofilter);
// Filters by their column offset within the range, ascending; unreadable keys and values are skipped.
std::map<std::int32_t, AutoFilterColumn> autoFilterColumnsFromJson(const core::Json& autofilter);
std::optional<AutoFilterColumn> autoFilterColumnFromJson(const core::Json& filter);

Comment commentsFromJson(const core::Json& comment);
bool isThreadedComment(const core::Json& comment);

ChartFrame chartFrameFromJson(const core::Json& chart);

// The function a table's totals row applies to one column; the names are those of the file form.
enum class TotalsFunction : std::int32_t { None = 0, Sum, Min, Max, Average, Count, CountNums, StdDev, Var, Custom };
std::string_view totalsFunctionName(TotalsFunction function);  // "none", "sum", ..., "countNums", "custom"
std::optional<TotalsFunction> totalsFunctionFromName(std::string_view name);

// A formula of a table's own definition (a calculated column's, a custom total's). It is kept as the
// file wrote it (English function names, structured references, no "="), since nothing computes it: the
// cells hold formulas of their own, and this text only goes back to the file.
struct TableFormula {
  std::string text;
  bool array = false;
  bool operator==(const TableFormula&) const = default;
};

struct TableColumnDetails {
  std::string totalsLabel;  // the totals row's text in this column
  TotalsFunction totalsFunction = TotalsFunction::None;
  std::optional<TableFormula> totalsFormula;  // the custom total's
  std::optional<TableFormula> calculatedFormula;
  bool empty() const {
    return totalsLabel.empty() && totalsFunction == TotalsFunction::None && !totalsFormula && !calculatedFormula;
  }
  bool operator==(const TableColumnDetails&) const = default;
};

// What a table object holds beyond its name, range, style and row options. In the table's JSON:
// "firstCol", "lastCol" and "bandedCols" (booleans, true only when the boolean true), "comment" (text),
// "colTotals" (per column offset: null, or an object with "label", "function" and, for "custom",
// "xlsxFormula" with "array" when true) and "colFormulas" (per column offset: null, or an object with
// "xlsxFormula" and "array"). A table without them has none of these.
struct TableDetails {
  bool firstColumn = false;
  bool lastColumn = false;
  bool columnStripes = false;
  std::string comment;
  std::vector<TableColumnDetails> columns;  // by offset in the table; may be shorter than the table
  bool operator==(const TableDetails&) const = default;
};

TableDetails tableDetailsFromJson(const core::Json& table);
// Sets the members above on a table object that lacks them: "firstCol" and "lastCol" always, the others
// only when they hold something.
void setTableDetails(core::Json& table, const TableDetails& details);

}  // namespace brivane::model
