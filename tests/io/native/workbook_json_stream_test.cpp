// The streaming document reader against the reader that builds the whole JSON tree: for every text both
// give the same workbook (compared through the written document) or the same message.
#include "io/native/workbook_json_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/native/workbook_json.h"

namespace brivane::io {
namespace {

// A document without times takes the time of reading, which two reads need not share to the millisecond.
bool isReadingTime(const std::string& text) {
  return text.size() == 24 && text[4] == '-' && text[10] == 'T' && text[19] == '.' && text[23] == 'Z';
}

void alignReadingTimes(model::Workbook& streamed, const model::Workbook& tree) {
  if (streamed.createdAt != tree.createdAt && isReadingTime(streamed.createdAt) && isReadingTime(tree.createdAt)) {
    streamed.createdAt = tree.createdAt;
  }
  if (streamed.modifiedAt != tree.modifiedAt && isReadingTime(streamed.modifiedAt) &&
      isReadingTime(tree.modifiedAt)) {
    streamed.modifiedAt = tree.modifiedAt;
  }
}

// Empty when both readers agree, on the workbook and on the warnings; otherwise what differs.
std::string difference(std::string_view text) {
  std::vector<std::string> streamedWarnings;
  std::vector<std::string> treeWarnings;
  auto streamed = readWorkbookJson(text, &streamedWarnings);
  auto tree = readWorkbookJsonTree(text, &treeWarnings);
  if (streamed.ok() != tree.ok()) {
    return streamed.ok() ? "only the streaming reader reads it; the tree reader says: " + tree.message()
                         : "only the tree reader reads it; the streaming reader says: " + streamed.message();
  }
  if (!tree.ok()) {
    return streamed.message() == tree.message() ? "" : "messages differ: " + streamed.message() + " / " + tree.message();
  }
  alignReadingTimes(streamed.value(), tree.value());
  const std::string a = writeWorkbookJson(streamed.value(), -1);
  const std::string b = writeWorkbookJson(tree.value(), -1);
  if (a != b) return "workbooks differ:\n" + a + "\n" + b;
  if (streamedWarnings != treeWarnings) {
    std::string both = "warnings differ:";
    for (const std::string& warning : streamedWarnings) both += "\n  " + warning;
    both += "\n/";
    for (const std::string& warning : treeWarnings) both += "\n  " + warning;
    return both;
  }
  return "";
}

std::string cellsDoc(std::string_view cells) {
  return R"({"createdAt":"c","modifiedAt":"m","sheets":[{"id":"s1","name":"H","cells":)" + std::string(cells) + "}]}";
}

std::string sheetDoc(std::string_view sheet) {
  return R"({"createdAt":"c","modifiedAt":"m","sheets":[)" + std::string(sheet) + "]}";
}

constexpr const char* kFull =
    "\xEF\xBB\xBF {\"version\":1,\"app\":\"x\",\"locale\":\"en-US\",\"name\":\"Libro\",\"createdAt\":\"c\","
    "\"modifiedAt\":\"m\",\"sheets\":[{\"id\":\"s1\",\"name\":\"Uno\",\"tabColor\":\"#f00\",\"state\":\"hidden\","
    "\"selections\":[\"B2\",3],\"freeze\":{\"rows\":1,\"cols\":2},\"colWidths\":{\"B\":80,\"AA\":90},"
    "\"hiddenRows\":[3,\"4\",2.5],\"merged\":[\"A1:B2\"],\"cells\":{\"A1\":{\"t\":\"n\",\"v\":1.5,\"f\":null,\"s\":0},"
    "\"B2\":{\"t\":\"s\",\"v\":\"caf\\u00e9 \\\"x\\\"\",\"f\":\"=A1&\\\"\\n\\\"\",\"s\":1},\"$C$3\":{\"v\":true},"
    "\"hola\":{\"v\":1},\"D4\":{\"t\":\"e\",\"v\":\"#N/A\"},\"E5\":7},\"styles\":[{\"bold\":true},{}],"
    "\"autofilter\":{\"range\":{\"r1\":1,\"c1\":1,\"r2\":10,\"c2\":3}},\"x\":[1,{\"y\":null}]},"
    "{\"id\":\"s1\",\"name\":\"Dos\",\"cells\":[]},\n\t{\"id\":\"s9\",\"name\":\"Tres\",\"cells\":{\r\n}}],"
    "\"charts\":5,\"definedNames\":{\"n\":\"A1\"},\"activeSheetId\":\"s9\",\"extra\":{\"deep\":[[[]]]}}  \n";

TEST(WorkbookJsonStream, AgreesWithTheTreeReader) {
  const std::vector<std::string> texts = {
      kFull,
      // Cell objects: members repeated, out of order, of other types, and values that are not objects.
      cellsDoc(R"({"A1":{"v":1,"v":"dos","t":"s"},"A2":{"t":"n"},"A3":{"t":7,"v":"x"},"A4":{"t":"ss","v":false},)"
               R"("A5":{"t":null,"v":5},"A6":{"f":1,"v":[1]},"A7":{"f":"","s":"3"},"A8":{"s":2.5,"s":0.4},)"
               R"("A9":{"s":1e12,"x":{"t":"s"},"t":"b","v":{}},"A10":null,"A11":"texto","A12":[],"A13":{},)"
               R"("A14":{"f":"=1","f":null},"A15":{"t":"d","t":"n","v":45000},"A16":{"s":-3},"A17":{"s":1e400}})"),
      // Keys written with escapes are the keys they spell.
      R"({"createdAt":"c","modifiedAt":"m","\u0073heets":[{"id":"s1","name":"H","c\u0065lls":{"\u0041\u0031":)"
      R"({"\u0076":3,"\u0074":"\u0073"}}}]})",
      // Cells stored twice: by a repeated key or by two spellings of one address.
      cellsDoc(R"({"A1":{"v":1},"B1":{"v":2},"A1":{"v":3}})"),
      cellsDoc(R"({"A1":{"v":1},"$A$1":{"v":2}})"),
      cellsDoc(R"({"A1":{"v":1},"$A$1":{"v":2},"A1":{"v":3}})"),
      cellsDoc(R"({"hola":{"v":1},"hola":{"v":2},"A0":1,"XFE1":2,"A1048577":3,"XFD1048576":{"v":4}})"),
      cellsDoc(R"({"b2":{"v":1},"xfd3":{"v":2},"A04":{"v":3},"AAAA5":{"v":4},"A99999999999999999999":{"v":5},)"
               R"("A1B":{"v":6},"C":{"v":7},"7":{"v":8},"$D$8":{"v":9},"E$9":{"v":10},"$F10":{"v":11},"Ñ1":{"v":12},)"
               R"(" G1":{"v":13},"H1 ":{"v":14},"XFD1048577":{"v":15},"":{"v":16}})"),
      // Cell members with keys of one character that need care, and numbers in every form.
      cellsDoc(R"({"A1":{""":1,"\":2,"v":-0,"s":1e1},"A2":{"v":-1.5e-3,"s":-2},"A3":{"v":1E400,"s":0.5},)"
               R"("A4":{"v" : 2 , "s" :3},"A5":{"v":12345678901234567890}})"),
      // Sheet members repeated: "cells" in its several forms, the id, the name.
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}},"cells":{"B1":{"v":2}}})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}},"cells":[]})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}},"cells":[1]})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"XFE1":{"v":1},"A2":5},"cells":{"A0":{"v":2}}})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":[],"cells":{"B1":{"v":2}}})"),
      sheetDoc(R"({"id":"","name":"H","cells":{},"id":"s2"})"),
      sheetDoc(R"({"id":"s2","name":"H","cells":{},"name":""})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}}},{"id":"s1","name":"I","cells":{"A1":{"v":2}}})"),
      // Sheets that fail their checks, and elements that are not objects.
      sheetDoc("5"),
      sheetDoc("[]"),
      sheetDoc(R"({"id":"s1","name":"H"})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":[1]})"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}}},"x")"),
      sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1}}},{"id":"s2","cells":{}})"),
      // The top level: other roots, "sheets" of other kinds or repeated, versions.
      "[]",
      "\"texto\"",
      "{}",
      R"({"sheets":{}})",
      R"({"sheets":[]})",
      R"({"version":2,"sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}}}]})",
      R"({"version":1.5,"sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}}}]})",
      R"({"createdAt":"c","sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}}}],"sheets":[{"id":"s2","name":"I","cells":{}}]})",
      R"({"createdAt":"c","sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}}}],"sheets":5})",
      R"({"createdAt":"c","sheets":5,"sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}}}]})",
      R"({"createdAt":"c","sheets":[{"id":"s1","name":"H","cells":{"XFE1":{"v":{}},"A1":{"v":1e999}}}],)"
      R"("sheets":[{"id":"s1","name":"H","cells":{"A1":5}}]})",
      R"({"createdAt":"c","modifiedAt":"","name":"a","name":"b","sheets":[{"id":"s1","name":"H","cells":{}}]})",
  };
  for (const std::string& text : texts) EXPECT_EQ(difference(text), "") << text;
}

TEST(WorkbookJsonStream, ManyMembersAndRepeatedKeysAtEveryLevel) {
  // Objects past the size where the parser indexes its keys, with a key repeated far from its first place.
  std::string top = R"({"createdAt":"c","modifiedAt":"m",)";
  std::string sheet = R"({"id":"s1","name":"H",)";
  std::string cells = "{";
  for (int i = 0; i < 40; ++i) {
    top += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    sheet += "\"e" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    cells += "\"A" + std::to_string(i + 1) + "\":{\"v\":" + std::to_string(i) + "},";
  }
  top += R"("k3":"again","k30":[],)";
  sheet += R"("e5":"again","e39":{},)";
  cells += R"("B1":{"v":"last"}})";
  const std::string text = top + "\"sheets\":[" + sheet + "\"cells\":" + cells + "}]}";
  EXPECT_EQ(difference(text), "");
}

TEST(WorkbookJsonStream, NestingLimitAtEveryLevel) {
  // Values nested around the limit at each place the streaming reader walks itself.
  const auto nested = [](int levels) { return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']'); };
  for (int levels = 505; levels <= 514; ++levels) {
    const std::string value = nested(levels);
    for (const std::string& text : {
             R"({"createdAt":"c","modifiedAt":"m","x":)" + value + R"(,"sheets":[{"id":"s1","name":"H","cells":{}}]})",
             sheetDoc(R"({"id":"s1","name":"H","cells":{},"x":)" + value + "}"),
             sheetDoc(value),
             cellsDoc(R"({"A1":)" + value + "}"),
             cellsDoc(R"({"A1":{"x":)" + value + "}}"),
             cellsDoc(R"({"A1":{"v":)" + value + "}}"),
         }) {
      EXPECT_EQ(difference(text), "") << levels << ": " << text.substr(0, 80);
    }
  }
}

TEST(WorkbookJsonStream, EveryTruncationAndDamagedByte) {
  // Each prefix of a document, and the document with one byte replaced, must fail (or read) alike.
  const std::string text = kFull;
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_EQ(difference(text.substr(0, length)), "") << "prefix of " << length << " bytes";
  }
  const char replacements[] = {'"', ',', ':', '}', ']', '{', '[', 'x', '\\', '\x01', '\xC3', ' ', '0', '-'};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const char c : replacements) {
      if (text[at] == c) continue;
      std::string damaged = text;
      damaged[at] = c;
      EXPECT_EQ(difference(damaged), "") << "byte " << at << " replaced by " << static_cast<int>(c);
    }
  }
}

TEST(WorkbookJsonStream, WrittenDocumentsReadBackAlike) {
  auto book = readWorkbookJsonTree(kFull);
  ASSERT_TRUE(book.ok()) << book.message();
  for (const int indent : {-1, 0, 2}) {
    const std::string written = writeWorkbookJson(book.value(), indent);
    EXPECT_EQ(difference(written), "") << indent;
    auto again = readWorkbookJson(written);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(writeWorkbookJson(again.value(), indent), written);
  }
}

TEST(WorkbookJsonStream, CellsGoStraightIntoStoresOnlyForSheetObjects) {
  auto streamed = streamWorkbookJson(sheetDoc(R"({"id":"s1","name":"H","cells":{"A1":{"v":1},"B2":{"v":2}}},)"
                                              R"({"id":"s2","name":"I","cells":[]},5)"));
  ASSERT_TRUE(streamed.ok());
  const StreamedDocument& doc = streamed.value();
  EXPECT_FALSE(doc.needsTree);
  ASSERT_EQ(doc.cells.size(), 3u);
  ASSERT_NE(doc.cells[0], nullptr);
  EXPECT_EQ(doc.cells[0]->size(), 2u);
  EXPECT_EQ(doc.cells[1], nullptr);
  EXPECT_EQ(doc.cells[2], nullptr);
  EXPECT_EQ(doc.document["sheets"].at(0)["cells"].kind(), core::Json::Kind::Object);
  EXPECT_TRUE(doc.document["sheets"].at(0)["cells"].empty());

  auto repeated = streamWorkbookJson(cellsDoc(R"({"A1":{"v":1},"$A$1":{"v":2}})"));
  ASSERT_TRUE(repeated.ok());
  EXPECT_TRUE(repeated.value().needsTree);
  // A repeated "sheets" or "cells" replaces what the earlier one read, with no need of the tree.
  auto twice = streamWorkbookJson(R"({"sheets":[{"id":"s1","name":"H","cells":{"A1":{"v":1}},"cells":{"B1":{"v":2}}}],)"
                                  R"("sheets":[{"id":"s2","name":"I","cells":{"C1":{"v":3},"D1":{"v":4}}}]})");
  ASSERT_TRUE(twice.ok());
  EXPECT_FALSE(twice.value().needsTree);
  ASSERT_EQ(twice.value().cells.size(), 1u);
  EXPECT_EQ(twice.value().cells[0]->size(), 2u);
}

}  // namespace
}  // namespace brivane::io
