/*
 * Converts a sheet's Json slots (autofilter, comments, chart position, table details) into typed
 * structs, and table details back again. Readers are lenient: a member of the wrong kind gives a
 * default, an empty optional or a skipped entry. Most leave their input alone, but
 * autoFilterFromJson also normalises the Json it reads. The small helpers at the top fix what
 * counts as a number, a flag or a formula for the functions below.
 */
#include "model/sheet_objects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/number_text.h"

namespace brivane::model {
namespace {

using core::Json;

// Null for a missing member and for one of another kind, so callers can tell "no number" from a
// stored 0.
const Json* numberMember(const Json& object, std::string_view key) {
  const Json* member = object.find(key);
  return member != nullptr && member->kind() == Json::Kind::Number ? member : nullptr;
}

std::string stringMember(const Json& object, std::string_view key) { return object[key].stringValue(); }

// An optional "-" then decimal digits to the end, within int32; nullopt otherwise.
std::optional<std::int32_t> parseOffsetKey(std::string_view key) {
  bool negative = false;
  if (!key.empty() && key.front() == '-') {
    negative = true;
    key.remove_prefix(1);
  }
  if (key.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping here keeps a long run of digits from overflowing the int64. The extra 1 lets the
    // digits of "-2147483648" through; the check after the loop then refuses "2147483648" without
    // the sign.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}


// Only a Json boolean counts: 1 or the text "true" reads as false.
bool isTrue(const Json& object, std::string_view key) {
  const Json& value = object[key];
  return value.kind() == Json::Kind::Bool && value.asBool(false);
}

// Indexed by the numeric value of TotalsFunction in both directions, so the order here must match
// the enumerators.
constexpr std::string_view kTotalsFunctionNames[] = {"none",  "sum",       "min",    "max", "average",
                                                     "count", "countNums", "stdDev", "var", "custom"};

std::optional<TableFormula> tableFormulaFromJson(const Json& object) {
  const Json& text = object["xlsxFormula"];
  if (text.kind() != Json::Kind::String || text.stringValue().empty()) return std::nullopt;
  return TableFormula{text.stringValue(), isTrue(object, "array")};
}

// "array" is written only when true; tableFormulaFromJson reads its absence as false.
void setTableFormula(Json& object, const TableFormula& formula) {
  object.set("xlsxFormula", formula.text);
  if (formula.array) object.set("array", true);
}

}  // namespace

// Accepts the range as text or as an object of four corners and leaves the object form behind in
// af. Text "B2:D9" becomes r1 2, c1 2, r2 9, c2 4, so a later call goes straight to the corners.
std::optional<core::Range> autoFilterFromJson(Json& af) {
  if (af.kind() != Json::Kind::Object) return std::nullopt;
  const Json* range = af.find("range");
  if (range == nullptr) return std::nullopt;

  if (range->kind() == Json::Kind::String) {
    const auto parsed = core::tryParseRange(range->stringValue());
    if (!parsed) {
      // Text that is no range is replaced by an empty Json, which later calls turn away at the
      // object check below.
      af.set("range", Json());
      return std::nullopt;
    }
    // range pointed at the text that set replaces, so it is moved on to what set returns before
    // being read again.
    range = &af.set("range", Json{{"r1", parsed->r1}, {"c1", parsed->c1}, {"r2", parsed->r2}, {"c2", parsed->c2}});
  }
  if (range->kind() != Json::Kind::Object) return std::nullopt;

  double corners[4];
  const char* names[4] = {"r1", "c1", "r2", "c2"};
  for (int i = 0; i < 4; ++i) {
    const Json* value = numberMember(*range, names[i]);
    if (value == nullptr || !std::isfinite(value->asNumber(0.0))) return std::nullopt;
    corners[i] = value->asNumber(0.0);
  }
  // The corners are already copied into doubles, so changing af here can't disturb them.
  if (af["filters"].kind() != Json::Kind::Object) af.set("filters", Json::object());

  auto result = core::rangeFromCoordinates(corners[0], corners[1], corners[2], corners[3]);
  if (!result.ok()) return std::nullopt;
  return result.value();
}

// Each key is a column offset written in decimal. Negative or non-numeric keys and entries that
// are not objects are skipped; keys that read as the same offset, such as "1" and "01", share one
// entry and the later one wins.
std::map<std::int32_t, AutoFilterColumn> autoFilterColumnsFromJson(const Json& af) {
  std::map<std::int32_t, AutoFilterColumn> columns;
  for (const auto& [key, value] : af["filters"].members()) {
    const auto offset = parseOffsetKey(key);
    if (!offset || *offset < 0) continue;
    auto column = autoFilterColumnFromJson(value);
    if (!column) continue;
    columns[*offset] = std::move(*column);
  }
  return columns;
}

// Only a non-object gives nullopt. An object with an unknown or missing type still gives a column,
// of kind Other, so the caller sees that a filter is there.
std::optional<AutoFilterColumn> autoFilterColumnFromJson(const Json& f) {
  if (f.kind() != Json::Kind::Object) return std::nullopt;
  AutoFilterColumn column;
  const std::string& type = f["type"].stringValue();
  if (f["type"].kind() == Json::Kind::String && type == "values") {
    column.kind = AutoFilterColumn::Kind::Values;
    for (const Json& element : f["values"].elements()) {
      if (element.kind() == Json::Kind::String) column.values.push_back(element.stringValue());
    }
  } else if (f["type"].kind() == Json::Kind::String && type == "num") {
    column.kind = AutoFilterColumn::Kind::Number;
    column.op = stringMember(f, "op");
    const Json* a = numberMember(f, "a");
    // NaN marks a missing first operand, since 0 is a valid one. The second operand is simply left
    // unset.
    column.a = a != nullptr ? a->asNumber(0.0) : std::numeric_limits<double>::quiet_NaN();
    if (const Json* b = numberMember(f, "b")) column.b = b->asNumber(0.0);
  } else if (f["type"].kind() == Json::Kind::String && type == "text") {
    column.kind = AutoFilterColumn::Kind::Text;
    column.op = stringMember(f, "op");
    // The operand is kept as text whatever scalar it was: the number 5 becomes "5" and true
    // becomes "true". Other kinds leave the text at its default.
    const Json& s = f["s"];
    switch (s.kind()) {
      case Json::Kind::String: column.text = s.stringValue(); break;
      case Json::Kind::Number: column.text = core::numberToString(s.asNumber(0.0)); break;
      case Json::Kind::Bool: column.text = s.asBool(false) ? "true" : "false"; break;
      default: break;
    }
  } else {
    column.kind = AutoFilterColumn::Kind::Other;
  }
  return column;
}

// Gives a default comment for anything but an object. An unrecognised kind keeps the default kind
// instead of failing.
Comment commentsFromJson(const Json& c) {
  Comment comment;
  if (c.kind() != Json::Kind::Object) return comment;
  const Json& kind = c["kind"];
  if (kind.kind() == Json::Kind::String) {
    if (kind.stringValue() == "note") comment.kind = CommentKind::Note;
    if (kind.stringValue() == "thread") comment.kind = CommentKind::Thread;
  }
  comment.author = stringMember(c, "author");
  comment.text = stringMember(c, "text");
  // Judged by truthiness, unlike the strict flags of a table, and only when the member is present.
  if (const Json* resolved = c.find("resolved")) comment.resolved = resolved->truthy();
  if (c["date"].kind() == Json::Kind::String) comment.date = c["date"].stringValue();
  // An empty array still assigns an empty list, while a missing or unsuitable "replies" leaves the
  // field untouched.
  if (c["replies"].kind() == Json::Kind::Array) {
    std::vector<CommentReply> replies;
    for (const Json& reply : c["replies"].elements()) {
      replies.push_back(CommentReply{stringMember(reply, "author"), stringMember(reply, "text"),
                                     stringMember(reply, "date")});
    }
    comment.replies = std::move(replies);
  }
  return comment;
}

// An explicit kind decides first: "thread" is threaded even without replies, and "note" is not,
// even with them. For any other kind, or none, a replies array makes it threaded, though it be
// empty.
bool isThreadedComment(const Json& c) {
  if (c.kind() != Json::Kind::Object) return false;
  const Json& kind = c["kind"];
  const bool isString = kind.kind() == Json::Kind::String;
  if (isString && kind.stringValue() == "thread") return true;
  return c["replies"].kind() == Json::Kind::Array && !(isString && kind.stringValue() == "note");
}

// Each of the four values falls back on its own to the default of ChartFrame, so a chart with only
// "x" and "y" keeps the default size.
ChartFrame chartFrameFromJson(const Json& chart) {
  ChartFrame frame;
  const Json& pos = chart["pos"];
  frame.x = pos["x"].asNumber(frame.x);
  frame.y = pos["y"].asNumber(frame.y);
  frame.w = pos["w"].asNumber(frame.w);
  frame.h = pos["h"].asNumber(frame.h);
  return frame;
}

std::string_view totalsFunctionName(TotalsFunction function) {
  return kTotalsFunctionNames[static_cast<std::size_t>(function)];
}

std::optional<TotalsFunction> totalsFunctionFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kTotalsFunctionNames); ++i) {
    if (kTotalsFunctionNames[i] == name) return static_cast<TotalsFunction>(i);
  }
  return std::nullopt;
}

// Entry c of colTotals and entry c of colFormulas describe the same column. Trailing columns that
// hold nothing are dropped at the end, so columns may be shorter than the table is wide.
TableDetails tableDetailsFromJson(const Json& table) {
  TableDetails details;
  if (table.kind() != Json::Kind::Object) return details;
  details.firstColumn = isTrue(table, "firstCol");
  details.lastColumn = isTrue(table, "lastCol");
  details.columnStripes = isTrue(table, "bandedCols");
  details.comment = stringMember(table, "comment");
  const std::vector<Json>& totals = table["colTotals"].elements();
  const std::vector<Json>& formulas = table["colFormulas"].elements();
  // The arrays may differ in length: with 2 totals and 5 formulas there are 5 columns, the last 3
  // without a total. Both loops rely on this size when they index.
  details.columns.resize(std::max(totals.size(), formulas.size()));
  for (std::size_t c = 0; c < totals.size(); ++c) {
    TableColumnDetails& column = details.columns[c];
    column.totalsLabel = stringMember(totals[c], "label");
    // Unknown or missing names count as no total.
    column.totalsFunction = totalsFunctionFromName(stringMember(totals[c], "function")).value_or(TotalsFunction::None);
    // A formula is the custom total's only; a custom total without one has nothing to compute.
    if (column.totalsFunction == TotalsFunction::Custom) {
      column.totalsFormula = tableFormulaFromJson(totals[c]);
      if (!column.totalsFormula) column.totalsFunction = TotalsFunction::None;
    }
  }
  for (std::size_t c = 0; c < formulas.size(); ++c) {
    details.columns[c].calculatedFormula = tableFormulaFromJson(formulas[c]);
  }
  while (!details.columns.empty() && details.columns.back().empty()) details.columns.pop_back();
  return details;
}

// The counterpart of tableDetailsFromJson. firstCol and lastCol are written even when false; the
// other members are set only when there is something to say, and whatever table already holds
// under them otherwise stays.
void setTableDetails(Json& table, const TableDetails& details) {
  table.set("firstCol", details.firstColumn);
  table.set("lastCol", details.lastColumn);
  if (details.columnStripes) table.set("bandedCols", true);
  if (!details.comment.empty()) table.set("comment", details.comment);
  Json totals = Json::array();
  Json formulas = Json::array();
  bool anyTotal = false;
  bool anyFormula = false;
  for (const TableColumnDetails& column : details.columns) {
    // A column without a total still pushes this empty Json, because readers match entries by
    // position. If only the third column has a label, the array holds two empty entries before it.
    Json total;
    if (!column.totalsLabel.empty() || column.totalsFunction != TotalsFunction::None) {
      total = Json::object();
      if (!column.totalsLabel.empty()) total.set("label", column.totalsLabel);
      if (column.totalsFunction != TotalsFunction::None) {
        total.set("function", totalsFunctionName(column.totalsFunction));
      }
      if (column.totalsFormula) setTableFormula(total, *column.totalsFormula);
      anyTotal = true;
    }
    totals.pushBack(std::move(total));
    Json formula;
    if (column.calculatedFormula) {
      formula = Json::object();
      setTableFormula(formula, *column.calculatedFormula);
      anyFormula = true;
    }
    formulas.pushBack(std::move(formula));
  }
  // Arrays made up of placeholders alone are not written.
  if (anyTotal) table.set("colTotals", std::move(totals));
  if (anyFormula) table.set("colFormulas", std::move(formulas));
}

}  // namespace brivane::model
