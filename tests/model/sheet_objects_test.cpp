/*
 * Checks how autofilters, comments, chart frames and table details are read from their JSON
 * objects into typed values, and how table details are written back. Each test parses a literal,
 * passes it to a reader and compares the fields. Input of the wrong shape is expected to give
 * defaults, an empty optional or a skipped entry, not an error. Two functions also change the JSON
 * they are given, autoFilterFromJson and setTableDetails; their results are compared as compact
 * dumps, so key order counts as well.
 */
#include "model/sheet_objects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/json_fixture.h"

namespace brivane::model {
namespace {

using core::Json;

// The reader also rewrites its argument. A range given as text becomes an object of corners, or
// null if it cannot be read, and "filters" becomes an object when it is missing or an array. Four
// numeric corners are enough for that second step, even if 1.5 then makes the range unreadable;
// with a corner missing or not a number the object stays as it was. Swapped corners are sorted in
// the returned range only: rows 9 and 0 give 0 to 9, while the JSON keeps its order.
TEST(AutoFilter, RangeReadingNormalisesTheObject) {
  struct Case {
    const char* input;
    std::optional<core::Range> range;
    const char* after;
  };
  const Case cases[] = {
      {R"({"range":"B2:D10"})", core::Range{2, 2, 10, 4}, R"({"range":{"r1":2,"c1":2,"r2":10,"c2":4},"filters":{}})"},
      {R"({"range":"zz"})", std::nullopt, R"({"range":null})"},
      {R"({"range":{"r1":1,"c1":1,"r2":5}})", std::nullopt, R"({"range":{"r1":1,"c1":1,"r2":5}})"},
      {R"({"range":{"r1":1.5,"c1":1,"r2":5,"c2":2}})", std::nullopt, R"({"range":{"r1":1.5,"c1":1,"r2":5,"c2":2},"filters":{}})"},
      {R"({"range":{"r1":9,"c1":"2","r2":5,"c2":2}})", std::nullopt, R"({"range":{"r1":9,"c1":"2","r2":5,"c2":2}})"},
      {R"({"filters":[],"range":{"r1":9,"c1":3,"r2":0,"c2":2}})", core::Range{0, 2, 9, 3},
       R"({"filters":{},"range":{"r1":9,"c1":3,"r2":0,"c2":2}})"},
      {R"({"range":"A:A","filters":{"0":{}}})", core::Range{1, 1, 1048576, 1},
       R"({"range":{"r1":1,"c1":1,"r2":1048576,"c2":1},"filters":{"0":{}}})"},
      {R"({"range":7})", std::nullopt, R"({"range":7})"},
      {R"({"other":1})", std::nullopt, R"({"other":1})"},
      {R"([1])", std::nullopt, R"([1])"},
  };
  for (const auto& c : cases) {
    // Parsed anew for each row and not const, because the call on the next line edits it.
    Json af = parse(c.input);
    EXPECT_EQ(autoFilterFromJson(af), c.range) << c.input;
    EXPECT_EQ(af.dump(-1), c.after) << c.input;
  }
}

TEST(AutoFilter, Columns) {
  // The keys are column offsets written as text. Skipped here are a negative one, those that are
  // not wholly digits, one too large for 32 bits, and "4", whose value is not an object.
  const Json af = parse(R"({"filters":{"0":{"type":"values","values":["a",1,"b"]},"-1":{"type":"values"},
      "x":{"type":"values"},"2a":{"type":"values"},"3":{"type":"num","op":"between","a":1,"b":2},
      "4":5,"":{},"-":{},"99999999999":{},"01":{"type":"top10"},"1":{"type":"text","op":"startsWith","s":"x"}}})");
  const auto columns = autoFilterColumnsFromJson(af);
  std::vector<std::int32_t> offsets;
  // The offsets come out in ascending order although "3" stands before "1" in the JSON.
  for (const auto& [offset, column] : columns) offsets.push_back(offset);
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{0, 1, 3}));
  // The number 1 in the list is dropped, not turned into text.
  EXPECT_EQ(columns.at(0).values, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(columns.at(1).kind, AutoFilterColumn::Kind::Text);  // "01" came first; the later "1" replaced it
  EXPECT_EQ(columns.at(3).kind, AutoFilterColumn::Kind::Number);
  EXPECT_EQ(columns.at(3).b, 2.0);
  // An array under "filters" counts as no filters at all.
  EXPECT_TRUE(autoFilterColumnsFromJson(parse(R"({"filters":[]})")).empty());
}

TEST(AutoFilter, ColumnKinds) {
  const auto num = autoFilterColumnFromJson(parse(R"({"type":"num","op":"greaterThan"})"));
  ASSERT_TRUE(num);
  EXPECT_EQ(num->kind, AutoFilterColumn::Kind::Number);
  EXPECT_EQ(num->op, "greaterThan");
  // A missing first operand is NaN, while a missing second one is an empty optional, so code that
  // uses them must test each in its own way.
  EXPECT_TRUE(std::isnan(num->a));
  EXPECT_FALSE(num->b);

  const auto text = autoFilterColumnFromJson(parse(R"({"type":"text","op":"equal","s":5})"));
  EXPECT_EQ(text->kind, AutoFilterColumn::Kind::Text);
  // Numbers and booleans become their JSON text, unlike the entries of a "values" list; null
  // becomes empty text.
  EXPECT_EQ(text->text, "5");
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"text","s":0.1})"))->text, "0.1");
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"text","s":true})"))->text, "true");
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"text","s":null,"op":3})"))->text, "");
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"text","op":3})"))->op, "");
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"top10"})"))->kind, AutoFilterColumn::Kind::Other);
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({})"))->kind, AutoFilterColumn::Kind::Other);
  // Type names are matched with their case, and an unknown one still gives a column, of kind
  // Other. Only input that is not an object gives none.
  EXPECT_EQ(autoFilterColumnFromJson(parse(R"({"type":"Values"})"))->kind, AutoFilterColumn::Kind::Other);
  EXPECT_FALSE(autoFilterColumnFromJson(parse("[]")));
}

// Fields of the wrong type are read as absent, but "resolved" is loose: "yes" and 1 count as true,
// 0 and "0" as false. A reply that is not an object stays in the list as an empty reply, so the
// positions of the others do not shift.
TEST(Comments, Reading) {
  const Comment thread = commentsFromJson(
      parse(R"({"kind":"thread","resolved":"yes","author":"Ana","replies":[{"author":"A"},7],"date":5})"));
  EXPECT_EQ(thread.kind, CommentKind::Thread);
  EXPECT_TRUE(thread.resolved);
  EXPECT_EQ(thread.author, "Ana");
  EXPECT_FALSE(thread.date);
  // The list is optional, which keeps a comment without "replies" apart from one with an empty
  // list.
  ASSERT_TRUE(thread.replies);
  ASSERT_EQ(thread.replies->size(), 2u);
  EXPECT_EQ((*thread.replies)[0].author, "A");
  EXPECT_EQ((*thread.replies)[1].author, "");
  EXPECT_EQ((*thread.replies)[1].text, "");

  const Comment note = commentsFromJson(parse(R"({"kind":"note","text":"hola","date":"2024-01-01","resolved":0})"));
  EXPECT_EQ(note.kind, CommentKind::Note);
  EXPECT_EQ(note.text, "hola");
  EXPECT_EQ(note.date, "2024-01-01");
  EXPECT_FALSE(note.resolved);
  EXPECT_FALSE(note.replies);

  // The kind is matched with its case, so "Note" leaves it unset.
  const Comment other = commentsFromJson(parse(R"({"kind":"Note","author":3})"));
  EXPECT_FALSE(other.kind);
  EXPECT_EQ(other.author, "");
  EXPECT_FALSE(commentsFromJson(Json("x")).kind);
}

// A known kind decides alone: a note with replies is still not a thread. Without a known kind, an
// array under "replies", even an empty one, makes it a thread; an object there does not.
TEST(Comments, ThreadedAndResolved) {
  for (const char* yes : {R"({"kind":"thread"})", R"({"replies":[]})", R"({"kind":"x","replies":[]})"}) {
    EXPECT_TRUE(isThreadedComment(parse(yes))) << yes;
  }
  for (const char* no : {R"({"kind":"note","replies":[]})", R"({})", R"({"replies":{}})", R"([])"}) {
    EXPECT_FALSE(isThreadedComment(parse(no))) << no;
  }
  EXPECT_TRUE(commentsFromJson(parse(R"({"resolved":1})")).resolved);
  EXPECT_FALSE(commentsFromJson(parse(R"({"resolved":"0"})")).resolved);
}

// Each field falls back by itself: with x 10 and a width that is text, only x is taken and the
// width stays 480. Numbers are not clamped, so a negative position and a zero width pass through.
TEST(ChartFrame, Defaults) {
  struct Case {
    const char* chart;
    ChartFrame frame;
  };
  const Case cases[] = {
      {"{}", {400, 150, 480, 300}},
      {R"({"pos":{"x":10,"w":"wide"}})", {10, 150, 480, 300}},
      {R"({"pos":[1,2]})", {400, 150, 480, 300}},
      {R"({"pos":{"x":-5,"y":0.5,"w":0,"h":1e6}})", {-5, 0.5, 0, 1e6}},
      {"7", {400, 150, 480, 300}},
  };
  for (const auto& c : cases) {
    const ChartFrame f = chartFrameFromJson(parse(c.chart));
    EXPECT_EQ(f.x, c.frame.x) << c.chart;
    EXPECT_EQ(f.y, c.frame.y) << c.chart;
    EXPECT_EQ(f.w, c.frame.w) << c.chart;
    EXPECT_EQ(f.h, c.frame.h) << c.chart;
  }
}

// What a table keeps beyond its range and style, read from its JSON: strict booleans, a custom total only
// with its formula, an unknown function as none, per-column lists of any length.
TEST(TableDetails, ReadFromTheTableObject) {
  // Flags written as false read the same as missing ones, so both equal a default TableDetails.
  EXPECT_EQ(tableDetailsFromJson(parse(R"({"name":"T","range":"A1:B3","firstCol":false,"lastCol":false})")),
            TableDetails{});
  EXPECT_EQ(tableDetailsFromJson(parse("[1]")), TableDetails{});
  const TableDetails options = tableDetailsFromJson(parse(R"({"firstCol":true,"lastCol":1,"bandedCols":true,"comment":7})"));
  EXPECT_TRUE(options.firstColumn);
  EXPECT_FALSE(options.lastColumn);  // only the boolean true is true
  EXPECT_TRUE(options.columnStripes);
  EXPECT_EQ(options.comment, "");

  // The raw string needs the delimiter j because the formula text contains a parenthesis followed
  // by a quote, which would end a plain one.
  const TableDetails read = tableDetailsFromJson(parse(R"j({
      "colTotals":[{"label":"Total"},null,{"function":"sum"},{"function":"custom","xlsxFormula":"SUM(T[C])","array":true},
                   {"function":"custom"},{"function":"median"},{"label":"x","function":"countNums"},{"label":""}],
      "colFormulas":[null,{"xlsxFormula":"T[[#This Row],[A]]*2"},{"xlsxFormula":""},"A1",null,null,null,null,null,null]})j"));
  using F = TotalsFunction;
  // Both lists are matched by position and may differ in length. Here they have eight and ten
  // entries, but the last one that holds anything is at index 6, so seven columns remain.
  ASSERT_EQ(read.columns.size(), 7u);  // empty trailing columns are dropped
  EXPECT_EQ(read.columns[0].totalsLabel, "Total");
  EXPECT_EQ(read.columns[0].totalsFunction, F::None);
  EXPECT_EQ(read.columns[1].calculatedFormula, (TableFormula{"T[[#This Row],[A]]*2", false}));
  EXPECT_EQ(read.columns[2].totalsFunction, F::Sum);
  EXPECT_FALSE(read.columns[2].calculatedFormula);  // an empty formula is none
  EXPECT_EQ(read.columns[3].totalsFunction, F::Custom);
  EXPECT_EQ(read.columns[3].totalsFormula, (TableFormula{"SUM(T[C])", true}));
  EXPECT_FALSE(read.columns[3].calculatedFormula);  // not an object
  EXPECT_EQ(read.columns[4].totalsFunction, F::None);  // custom without its formula
  EXPECT_EQ(read.columns[5].totalsFunction, F::None);
  // An unknown function leaves this column empty, yet it stays because a later one holds something
  // and positions must match the table's columns.
  EXPECT_TRUE(read.columns[5].empty());
  EXPECT_EQ(read.columns[6].totalsFunction, F::CountNums);
  EXPECT_EQ(read.columns[6].totalsLabel, "x");
}

TEST(TableDetails, WrittenOnlyWhereTheyHoldSomething) {
  core::Json plain = parse(R"({"name":"T","cols":["a"]})");
  setTableDetails(plain, TableDetails{});
  // The two column flags are written even when false; the other details appear only when they are
  // set.
  EXPECT_EQ(plain.dump(-1), R"({"name":"T","cols":["a"],"firstCol":false,"lastCol":false})");

  TableDetails details;
  details.firstColumn = true;
  details.columnStripes = true;
  details.comment = "ventas del año";
  // The three new columns start empty, and the lines below fill only what the test needs.
  details.columns.resize(3);
  details.columns[0].totalsLabel = "Total";
  details.columns[1].totalsFunction = TotalsFunction::StdDev;
  details.columns[1].calculatedFormula = TableFormula{"[@A]*2", true};
  details.columns[2].totalsFunction = TotalsFunction::Custom;
  details.columns[2].totalsFormula = TableFormula{"SUBTOTAL(109,T[C])", false};
  // Starts with the opposite flags, so the write has to overwrite existing keys, which keep their
  // place ahead of the new ones.
  core::Json table = parse(R"({"name":"T","firstCol":false,"lastCol":true})");
  setTableDetails(table, details);
  // A column without a formula is written as null to keep the positions, and "array" appears only
  // when true. The middle piece has its own delimiter because of the parenthesis and quote inside
  // it.
  EXPECT_EQ(table.dump(-1),
            R"({"name":"T","firstCol":true,"lastCol":false,"bandedCols":true,"comment":"ventas del año",)"
            R"j("colTotals":[{"label":"Total"},{"function":"stdDev"},{"function":"custom","xlsxFormula":"SUBTOTAL(109,T[C])"}],)j"
            R"("colFormulas":[null,{"xlsxFormula":"[@A]*2","array":true},null]})");
  // Reading back what was written must give equal details, so a new field has to be added to both
  // directions.
  EXPECT_EQ(tableDetailsFromJson(table), details);

  for (const char* name : {"none", "sum", "min", "max", "average", "count", "countNums", "stdDev", "var", "custom"}) {
    // Asserted first, because the next line dereferences the result.
    ASSERT_TRUE(totalsFunctionFromName(name)) << name;
    EXPECT_EQ(totalsFunctionName(*totalsFunctionFromName(name)), name);
  }
  // Names are matched exactly, so neither "Sum" nor "countnums" is accepted.
  for (const char* name : {"", "Sum", "median", "countnums"}) EXPECT_FALSE(totalsFunctionFromName(name)) << name;
}

}  // namespace
}  // namespace brivane::model
