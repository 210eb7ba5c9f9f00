// What the workbook JSON reader does not keep as a document wrote it: each kind is read as the defaults
// say and warned about once, with a count, by the streaming reader and the tree reader alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/common/text_keys.h"
#include "io/native/workbook_json.h"
#include "model/workbook.h"

namespace brivane::io {
namespace {

using Strings = std::vector<std::string>;

// Extra members go before "cells", so a non-empty text must end with its own comma. sheet("", "")
// gives {"id":"s1","name":"Hoja1","cells":{}}.
std::string sheet(std::string_view members, std::string_view cells = "") {
  return R"({"id":"s1","name":"Hoja1",)" + std::string(members) + R"("cells":{)" + std::string(cells) + "}}";
}

// As in sheet(), the members need a closing comma. Several sheets are passed as one text, with the
// commas between them already in place.
std::string document(std::string_view sheets, std::string_view members = "") {
  return "{" + std::string(members) + R"("sheets":[)" + std::string(sheets) + "]}";
}

// The warnings of both readers, which must agree.
Strings warningsOf(const std::string& text) {
  Strings streamed;
  Strings tree;
  auto byStream = readWorkbookJson(text, &streamed);
  auto byTree = readWorkbookJsonTree(text, &tree);
  // EXPECT is used because the ASSERT macros return without a value and so do not fit a function
  // that returns one. Messages show only the first 200 characters of the document.
  EXPECT_TRUE(byStream.ok() && byTree.ok()) << text.substr(0, 200);
  EXPECT_EQ(streamed, tree) << text.substr(0, 200);
  return streamed;
}

TEST(WorkbookJsonNotes, EachKindIsWarnedOnce) {
  // The lists are compared whole, so wording, singular or plural, and order all count. The order
  // is fixed by kind and not by the document: "colWidths" is reported before "rowHeights" although
  // the text gives the heights first.
  struct Case {
    std::string text;
    Strings warnings;
  };
  const Case cases[] = {
      {document(sheet("", R"("A1":{"v":1})")), {}},
      {document(sheet("", R"("XFE1":{"v":1},"A1048577":{"v":2},"A0":{"v":3},"hola":{"v":4},"B2":{"v":5})")),
       {"Se han descartado 4 celdas cuya dirección no es una celda de la hoja (de A1 a XFD1048576)"}},
      {document(sheet("", R"("A2":5,"A3":null)")), {"Se ha leído vacía 1 celda que no era un objeto de celda"}},
      {document(sheet("", R"("A1":{"v":{"x":1}},"A2":{"v":[1]})")),
       {"Se ha ignorado \"v\" en 2 celdas porque no es un número, un texto ni un valor lógico"}},
      {document(sheet("", R"("A1":{"t":"x","v":1},"A2":{"t":5,"v":1},"A3":{"f":7,"v":1})")),
       {"Se ha ignorado \"t\" en 2 celdas porque no es \"s\", \"n\", \"b\", \"e\", \"d\" ni null",
        "Se ha ignorado \"f\" en 1 celda porque no es un texto ni null"}},
      {document(sheet("", R"("A1":{"v":1,"s":4294967297},"A2":{"v":1,"s":-1},"A3":{"v":1,"s":"2"},"A4":{"v":1,"s":0})")),
       {"Se ha aplicado el estilo predeterminado a 3 celdas cuyo índice de estilo no nombraba ningún estilo de su hoja"}},
      {document(sheet("", R"("A1":{"t":"n","v":1e99999},"A2":{"t":"n","v":-1e400})")),
       {"2 celdas guardan números más allá de ±1,8E+308, que se muestran como #¡NUM!"}},
      {document(sheet(R"("freeze":{"rows":-2147483648,"cols":2},"zoom":1e308,)")),
       {"Se ha ajustado \"freeze.rows\" a su rango válido en 1 hoja", "Se ha ajustado \"zoom\" a su rango válido en 1 hoja"}},
      {document(sheet(R"("rowHeights":{"-1":30,"99999999999":40,"7":25,"8":"x"},"colWidths":{"XFE":9,"b":8,"3":7},)")),
       {"Se ha descartado 1 elemento no válido de \"colWidths\"", "Se han descartado 3 elementos no válidos de \"rowHeights\""}},
      {document(sheet(R"("styles":{},"merged":"A1:B2","freeze":[],"zoom":"2","tables":{},"comments":[],)"),
                R"("charts":{},"definedNames":[],)"),
       {"Se ha ignorado \"charts\" del libro porque no es un array",
        "Se ha ignorado \"definedNames\" del libro porque no es un objeto",
        "Se ha ignorado \"freeze\" en 1 hoja porque no es un objeto",
        "Se ha ignorado \"zoom\" en 1 hoja porque no es un número",
        "Se ha ignorado \"merged\" en 1 hoja porque no es un array",
        "Se ha ignorado \"styles\" en 1 hoja porque no es un array",
        "Se ha ignorado \"tables\" en 1 hoja porque no es un array",
        "Se ha ignorado \"comments\" en 1 hoja porque no es un objeto"}},
      {document(sheet(R"("zoom":"x","state":"Hidden","hiddenRows":[3,0,"x",3],"selections":[1,"A1"],)") + "," +
                R"({"id":"s2","name":"Hoja2","zoom":true,"cells":{}})"),
       {"Se ha ignorado \"state\" en 1 hoja porque no es \"visible\", \"hidden\" ni \"veryHidden\"",
        "Se ha ignorado \"zoom\" en 2 hojas porque no es un número",
        "Se ha descartado 1 elemento no válido de \"selections\"",
        "Se han descartado 2 elementos no válidos de \"hiddenRows\""}},
      {document(sheet("", R"("A1":{"t":"s","v":"a\ud800b\udc00"},"A2":{"t":"s","v":"\ud83d\ude00"})")),
       {"Se han cambiado por U+FFFD 2 caracteres que no eran UTF-16 válido"}},
  };
  for (const Case& c : cases) EXPECT_EQ(warningsOf(c.text), c.warnings) << c.text;
}

// A million cells in row 1: the 983,616 beyond column XFD are left out, with one warning that counts them.
TEST(WorkbookJsonNotes, AMillionCellsInOneRow) {
  std::string cells;
  // The letters go on past the last column of a sheet: 16384 is XFD and 16385 gives XFE, the first
  // address to be dropped.
  for (std::int32_t col = 1; col <= 1'000'000; ++col) {
    if (col > 1) cells += ',';
    cells += "\"" + columnLetters(col) + "1\":{\"v\":" + std::to_string(col) + "}";
  }
  std::vector<std::string> warnings;
  auto read = readWorkbookJson(document(sheet("", cells)), &warnings);
  ASSERT_TRUE(read.ok());
  // Columns A to XFD make 16,384 cells; 1,000,000 less those is the number in the warning, which
  // is printed with a dot between the thousands.
  EXPECT_EQ(read.value().sheetAt(0)->cellCount(), 16'384u);
  EXPECT_EQ(warnings, Strings{"Se han descartado 983.616 celdas cuya dirección no es una celda de la hoja (de A1 a "
                              "XFD1048576)"});
}

// What is kept reads back the same from what was written: a number past the double range stays that
// infinity, and values brought into range stay there.
TEST(WorkbookJsonNotes, WhatIsKeptReadsBack) {
  // Each member breaks one rule: freeze and zoom lie outside their ranges, A1 and A2 exceed a
  // double, and A3 names style 9 where the sheet has only the default.
  auto read = readWorkbookJson(document(sheet(R"("freeze":{"rows":-5,"cols":99999},"zoom":0,)",
                                              R"("A1":{"t":"n","v":1e99999},"A2":{"t":"n","v":-1e99999},"A3":{"v":1,"s":9})")));
  ASSERT_TRUE(read.ok());
  const std::string text = writeWorkbookJson(read.value(), -1);
  // JSON has no word for infinity, so it is written as a number too large for a double, which
  // turns into infinity again when read.
  EXPECT_NE(text.find(R"("A1":{"t":"n","v":1e99999,"f":null,"s":0})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("A2":{"t":"n","v":-1e99999,"f":null,"s":0})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("A3":{"t":null,"v":1,"f":null,"s":0})"), std::string::npos) << text;
  // The repaired values are what gets written: -5 rows became 0, 99999 columns became 16384 and a
  // zoom of 0 became 0.1.
  EXPECT_NE(text.find(R"("freeze":{"rows":0,"cols":16384},"zoom":0.1,)"), std::string::npos) << text;
  std::vector<std::string> again;
  auto reread = readWorkbookJson(text, &again);
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(writeWorkbookJson(reread.value(), -1), text);
  // Freeze, zoom and the style index were stored already mended and cause no second warning. The
  // infinities are kept as they are, so they are reported on every reading.
  EXPECT_EQ(again, Strings{"2 celdas guardan números más allá de ±1,8E+308, que se muestran como #¡NUM!"});
}

}  // namespace
}  // namespace brivane::io
