/*
 * Reads JSON documents into a model::Workbook, writes workbooks back, and compares the results
 * with exact messages, key orders and texts. Two ways in are covered: readWorkbookJson takes text
 * and checks its shape first, while workbookFromJson takes a parsed tree and fills gaps with
 * defaults. In the other direction workbookToJson builds the tree that writeWorkbookJson turns
 * into text. Most tests wrap short sheet texts with withSheets, so a row shows just the part under
 * test. The messages are compared word for word, so rewording one in the reader means changing it
 * here too.
 */
#include "io/native/workbook_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/file_fixture.h"
#include "model/json_fixture.h"

namespace brivane::io {
namespace {

using core::Json;
using fixture::bookFrom;
using model::keysOf;
using model::parse;

// The least a sheet needs to pass the checks: a non-empty id, a name and a "cells" object.
constexpr const char* kSheet = R"({"id":"s1","name":"Hoja1","cells":{}})";

// Pastes the text between the brackets unchecked, so callers can pass several sheets separated by
// commas or values that are not sheets at all. The result has no "version", which the reader
// accepts.
std::string withSheets(std::string_view sheets) { return R"({"sheets":[)" + std::string(sheets) + "]}"; }

// The rows also fix the order of the checks. The version is judged before the sheets: 1.5 with an
// empty "sheets" reports the version. A number beyond the double range (1e400) counts as not
// numeric, while 1e300 is finite and so counts as a newer version. An array used as a sheet gets
// past the object check and fails on its missing id.
TEST(WorkbookJson, ValidationMessages) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"[]", "El libro no es un objeto JSON"},
      {"5", "El libro no es un objeto JSON"},
      {"{}", "\"sheets\" debe ser un array no vacío"},
      {R"({"sheets":[]})", "\"sheets\" debe ser un array no vacío"},
      {R"({"sheets":{}})", "\"sheets\" debe ser un array no vacío"},
      {R"({"version":1.5,"sheets":[]})", "Falta \"version\" numérica"},
      {R"({"version":"1"})", "Falta \"version\" numérica"},
      {R"({"version":null})", "Falta \"version\" numérica"},
      {R"({"version":1e400})", "Falta \"version\" numérica"},
      {R"({"version":2,"sheets":[)" + std::string(kSheet) + "]}",
       "Este libro se creó con una versión más reciente de Brivane"},
      {R"({"version":1e300,"sheets":[)" + std::string(kSheet) + "]}",
       "Este libro se creó con una versión más reciente de Brivane"},
      {withSheets("5"), "La hoja 0 no es un objeto"},
      {withSheets(std::string(kSheet) + ",\"x\""), "La hoja 1 no es un objeto"},
      {withSheets("[]"), "La hoja 0 no tiene \"id\""},
      {withSheets(R"({"id":"","name":"a","cells":{}})"), "La hoja 0 no tiene \"id\""},
      {withSheets(R"({"id":7,"name":"a","cells":{}})"), "La hoja 0 no tiene \"id\""},
      {withSheets(R"({"id":"a","cells":{}})"), "La hoja 0 no tiene \"name\""},
      {withSheets(R"({"id":"a","name":"b"})"), "La hoja 0 no tiene \"cells\" (objeto)"},
      {withSheets(R"({"id":"a","name":"b","cells":null})"), "La hoja 0 no tiene \"cells\" (objeto)"},
      {withSheets(R"({"id":"a","name":"b","cells":[1]})"),
       "\"cells\" de la hoja 0 debe ser un objeto dirección → celda"},
  };
  for (const Case& c : cases) {
    auto result = readWorkbookJson(c.text);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.message(), c.message) << c.text;
  }
  // The second line, "sheets": with its quotes and colon, is 9 characters long, so column 10 is
  // the end of the text, where a value was expected. rfind with position 0 tests for a prefix; the
  // parser's own detail after it is left open.
  auto broken = readWorkbookJson("{\n\"sheets\":");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.message().rfind("El libro no es un JSON válido: Invalid JSON at line 2, column 10", 0), 0u)
      << broken.message();
  // Versions up to 1 are read, zero and negative ones included, and 1.0 is the same number as 1.
  for (const char* version : {"0", "-3", "1", "1.0"}) {
    EXPECT_TRUE(readWorkbookJson(R"({"version":)" + std::string(version) + R"(,"sheets":[)" + kSheet + "]}").ok())
        << version;
  }
  // An empty array stands for no cells, although an array with elements was refused above.
  EXPECT_TRUE(readWorkbookJson(withSheets(R"({"id":"a","name":"b","cells":[]})")).ok());
}

// Covers three cases: members left out, members of the wrong type, and a creation time without a
// modification time.
TEST(WorkbookJson, DefaultsOfAMinimalDocument) {
  const model::Workbook book = bookFrom(withSheets(kSheet));
  EXPECT_EQ(book.name, "Libro1.xlsx");
  EXPECT_EQ(book.locale, "es-ES");
  EXPECT_FALSE(book.createdAt.empty());
  // The modification time falls back to the creation time, so the two match even when the creation
  // time is itself a default.
  EXPECT_EQ(book.modifiedAt, book.createdAt);
  EXPECT_EQ(book.charts.dump(-1), "[]");
  EXPECT_EQ(book.definedNames.dump(-1), "{}");
  EXPECT_EQ(book.extra.dump(-1), "{}");
  EXPECT_EQ(book.activeSheetId, "s1");
  ASSERT_EQ(book.sheetCount(), 1u);

  // A value of the wrong type is treated like a missing one and does not fail the read. The empty
  // "createdAt" is also replaced.
  const model::Workbook blank = bookFrom(R"({"createdAt":"","charts":5,"definedNames":[],"locale":7,"name":null,)"
                                     R"("sheets":[)" + std::string(kSheet) + "]}");
  EXPECT_EQ(blank.name, "Libro1.xlsx");
  EXPECT_EQ(blank.locale, "es-ES");
  EXPECT_FALSE(blank.createdAt.empty());
  EXPECT_EQ(blank.modifiedAt, blank.createdAt);
  EXPECT_EQ(blank.charts.dump(-1), "[]");
  EXPECT_EQ(blank.definedNames.dump(-1), "{}");

  // Times are kept as plain text and not parsed, so any non-empty string survives.
  const model::Workbook timed = bookFrom(R"({"createdAt":"ayer","sheets":[)" + std::string(kSheet) + "]}");
  EXPECT_EQ(timed.createdAt, "ayer");
  EXPECT_EQ(timed.modifiedAt, "ayer");
}

// The input keys are deliberately out of order. The writer puts the known keys in a fixed order
// and then the unknown ones, here "x" and "y", in the order they were read.
TEST(WorkbookJson, RoundTripOrdersKeysAndCarriesExtras) {
  const model::Workbook book = bookFrom(
      R"({"x":{"a":[1,2]},"activeSheetId":"nada","sheets":[)" + std::string(kSheet) +
      R"(],"app":"otra","definedNames":{"Tasa":"=Hoja1!$B$1"},"charts":[{"id":"c1"}],"modifiedAt":"m",)"
      R"("createdAt":"c","name":"Ventas.xlsx","locale":"en-US","version":0,"y":null})");
  EXPECT_EQ(book.activeSheetId, "nada");  // kept even though no sheet has that id
  EXPECT_EQ(book.extra.dump(-1), R"({"x":{"a":[1,2]},"y":null})");

  const Json document = workbookToJson(book);
  EXPECT_EQ(keysOf(document), (std::vector<std::string>{"version", "app", "locale", "name", "createdAt", "modifiedAt",
                                                         "sheets", "charts", "definedNames", "activeSheetId", "x",
                                                         "y"}));
  // The input said version 0 and app "otra". Both are written anew with the writer's own values,
  // and neither ends up among the extras.
  EXPECT_EQ(document["version"].dump(-1), "1");
  EXPECT_EQ(document["app"].stringValue(), "brivane-excel");
  EXPECT_EQ(document["locale"].stringValue(), "en-US");
  EXPECT_EQ(document["name"].stringValue(), "Ventas.xlsx");
  EXPECT_EQ(document["createdAt"].stringValue(), "c");
  EXPECT_EQ(document["modifiedAt"].stringValue(), "m");
  EXPECT_EQ(document["charts"].dump(-1), R"([{"id":"c1"}])");
  EXPECT_EQ(document["definedNames"].dump(-1), R"({"Tasa":"=Hoja1!$B$1"})");
  EXPECT_EQ(document["activeSheetId"].stringValue(), "nada");

  // Read back, the text is stable.
  const std::string text = writeWorkbookJson(book, -1);
  // Both times are given in the document, so the comparison does not depend on the clock.
  EXPECT_EQ(writeWorkbookJson(bookFrom(text), -1), text);
}

// The first sheet with an id keeps it. The second "s1" cannot become "s2", because the sheet after
// it already has that id, so it gets "s3". Fresh ids must therefore take later sheets into account
// too.
TEST(WorkbookJson, RepeatedSheetIdsGetFreshOnes) {
  const model::Workbook book = bookFrom(withSheets(R"({"id":"s1","name":"A","cells":{}},)"
                                               R"({"id":"s1","name":"B","cells":{}},)"
                                               R"({"id":"s2","name":"C","cells":{}})"));
  ASSERT_EQ(book.sheetCount(), 3u);
  EXPECT_EQ(book.sheetAt(0)->id, "s1");
  EXPECT_EQ(book.sheetAt(1)->id, "s3");
  EXPECT_EQ(book.sheetAt(2)->id, "s2");
  EXPECT_EQ(book.activeSheetId, "s1");
  // The counter has seen "s2" and "s3": a new sheet gets "s4".
  model::Workbook copy = bookFrom(withSheets(R"({"id":"s9","name":"A","cells":{}})"));
  // The next id follows the highest number seen, not the number of sheets: one sheet called "s9"
  // leads to "s10".
  EXPECT_EQ(copy.nextSheetId(), "s10");
}

// Calls workbookFromJson directly, so the sheet checks of ValidationMessages do not apply and odd
// shapes become defaults.
TEST(WorkbookJson, UnvalidatedDocuments) {
  // The template path reads documents that were never checked.
  struct Case {
    const char* text;
    // Elements of "sheets" count whether or not they are objects: 5, [] and an object make three
    // sheets.
    std::size_t sheets;
  } cases[] = {
      {"null", 0}, {"[]", 0}, {"{}", 0}, {R"({"sheets":5})", 0}, {R"({"sheets":[5,[],{"cells":[1]}]})", 3},
  };
  for (const Case& c : cases) {
    auto result = workbookFromJson(parse(c.text));
    ASSERT_TRUE(result.ok()) << c.text;
    EXPECT_EQ(result.value().sheetCount(), c.sheets) << c.text;
    // Without sheets there is nothing to activate, so the optional id stays unset instead of
    // holding an empty string.
    if (c.sheets == 0) {
      EXPECT_FALSE(result.value().activeSheetId.has_value());
    }
  }
  auto three = workbookFromJson(parse(R"({"sheets":[5,[],{"cells":[1]}]})"));
  const model::Workbook& book = three.value();
  EXPECT_EQ(book.sheetAt(0)->id, "s1");
  EXPECT_EQ(book.sheetAt(1)->id, "s2");
  // The default name does not follow the position: the third sheet is still "Hoja1".
  EXPECT_EQ(book.sheetAt(2)->name, "Hoja1");
  EXPECT_EQ(book.activeSheetId, "s1");
  const Json document = workbookToJson(book);
  EXPECT_EQ(document["activeSheetId"].stringValue(), "s1");

  model::Workbook none("Vacío.xlsx");
  // An unset active id is written as null, so the key is present in the document all the same.
  EXPECT_EQ(workbookToJson(none)["activeSheetId"].kind(), Json::Kind::Null);
  EXPECT_EQ(workbookToJson(none)["sheets"].dump(-1), "[]");
  EXPECT_EQ(writeWorkbookJson(none, 2), workbookToJson(none).dump(2));

  // The version is still checked on this path: 1.5 fails, although a document without sheets was
  // accepted above.
  auto newer = workbookFromJson(parse(R"({"version":1.5})"));
  EXPECT_FALSE(newer.ok());
}

// The workbook's own fields win over extras of the same name. Otherwise the document would repeat
// a key or lose the real name; here "otro" and version 9 vanish and "z" goes last.
TEST(WorkbookJson, ExtraMembersNamedLikeKnownKeysAreDropped) {
  model::Workbook book("Libro.xlsx");
  book.extra = parse(R"({"name":"otro","version":9,"z":1})");
  EXPECT_EQ(keysOf(workbookToJson(book)),
            (std::vector<std::string>{"version", "app", "locale", "name", "createdAt", "modifiedAt", "sheets",
                                      "charts", "definedNames", "activeSheetId", "z"}));
  EXPECT_EQ(workbookToJson(book)["name"].stringValue(), "Libro.xlsx");
}

TEST(WorkbookJson, HostileDocuments) {
  // Nesting deeper than the JSON reader allows is a message, not a stack overflow.
  const std::string deep = R"({"sheets":[{"id":"s1","name":"a","cells":{},"x":)" + std::string(100'000, '[') +
                           std::string(100'000, ']') + "}]}";
  auto nested = readWorkbookJson(deep);
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.message().rfind("El libro no es un JSON válido: Invalid JSON at line 1, column ", 0), 0u);

  // A 10 MB text, numbers beyond the double range, repeated keys and impossible addresses.
  const std::string big(10'000'000, 'x');
  auto read = readWorkbookJson(R"({"sheets":[{"id":"s1","name":"a","cells":{"A1":{"t":"s","v":")" + big +
                               R"("},"B1":{"t":"n","v":1e999},"B1":{"t":"n","v":-1e999},"ZZZZ1":{"v":1},)"
                               R"("A99999999999999999999":{"v":1},"A-1":{"v":1}}}],"sheets":[{"id":"s2","name":"b","cells":{}}]})");
  ASSERT_TRUE(read.ok()) << read.message();
  const model::Workbook& book = read.value();
  ASSERT_EQ(book.sheetCount(), 1u);  // the later "sheets" replaced the earlier one
  EXPECT_EQ(book.sheetAt(0)->id, "s2");

  // The same kind of cells without a second "sheets", so that they survive and can be inspected.
  auto cells = readWorkbookJson(R"({"sheets":[{"id":"s1","name":"a","cells":{"A1":{"t":"s","v":")" + big +
                                R"("},"B1":{"t":"n","v":1e999},"ZZZZ1":{"v":1},"A99999999999999999999":{"v":1}}}]})");
  ASSERT_TRUE(cells.ok());
  const model::Sheet& sheet = *cells.value().sheetAt(0);
  // A1 and B1 remain. ZZZZ1 lies past the last column, XFD, and the other row number is far too
  // large; both are dropped without failing the read.
  EXPECT_EQ(sheet.cellCount(), 2u);
  EXPECT_EQ(std::get<std::string>(sheet.findCell(1, 1)->value).size(), big.size());
  const std::string text = writeWorkbookJson(cells.value(), -1);
  // 1e999 overflows to infinity, which JSON cannot spell. It is written as 1e99999, a valid number
  // that overflows again when read.
  EXPECT_NE(text.find(R"("B1":{"t":"n","v":1e99999,"f":null,"s":0})"), std::string::npos);
}

TEST(WorkbookJson, ConversionHelpers) {
  EXPECT_EQ(stringOr(Json("a"), "b"), "a");
  // A value of another type gives the fallback; the number 1 is not converted to text.
  EXPECT_EQ(stringOr(Json(1), "b"), "b");
  EXPECT_EQ(arrayOrEmpty(parse("[1]")).dump(-1), "[1]");
  EXPECT_EQ(arrayOrEmpty(parse("{}")).dump(-1), "[]");
  EXPECT_EQ(objectOrEmpty(parse(R"({"a":1})")).dump(-1), R"({"a":1})");
  EXPECT_EQ(objectOrEmpty(parse("[]")).dump(-1), "{}");

  Json target = parse(R"({"a":1,"b":2})");
  // Members already in the target keep their value and place; "c" and "d" are appended in source
  // order.
  appendMissingMembers(target, parse(R"({"b":3,"c":4,"a":5,"d":6})"));
  EXPECT_EQ(target.dump(-1), R"({"a":1,"b":2,"c":4,"d":6})");
  // A large target is searched through an index; the result is the same.
  Json large = Json::object();
  Json source = Json::object();
  for (int i = 0; i < 100; ++i) large.set("k" + std::to_string(i), i);
  // The keys overlap on k95 to k99 and add k100 to k104, hence 105 members. k99 keeps 99 rather
  // than -99.
  for (int i = 95; i < 105; ++i) source.set("k" + std::to_string(i), -i);
  appendMissingMembers(large, source);
  EXPECT_EQ(large.size(), 105u);
  EXPECT_EQ(large["k99"].asNumber(0), 99);
  EXPECT_EQ(large["k104"].asNumber(0), -104);
}

}  // namespace
}  // namespace brivane::io
