// The one rule that names tables in the file form, reading and writing: a name the workbook holds
// already, another table's or a defined name's, in any letter case, is numbered; references by a name
// follow the first table that bore it.
#include "io/xlsx/table_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/xlsx/export_test_util.h"

namespace brivane::io {
namespace {

using Why = XlsxTableNamer::Why;
using Renames = std::vector<std::pair<std::string, std::string>>;

model::Workbook bookWithNames() {
  model::Workbook workbook("Libro");
  std::vector<std::unique_ptr<model::Sheet>> sheets;
  sheets.push_back(std::make_unique<model::Sheet>("s1", "Hoja1"));
  sheets.push_back(std::make_unique<model::Sheet>("s2", "Hoja2"));
  workbook.adoptSheets(std::move(sheets));
  workbook.definedNames = test::parse(R"({"Ventas":"=1","_T1":"=2"})");
  workbook.sheetAt(1)->definedNames = test::parse(R"({"Año":"=3"})");
  return workbook;
}

TEST(XlsxTableNamer, NamesTablesInTheirOrder) {
  XlsxTableNamer namer(bookWithNames());
  const struct {
    const char* given;
    const char* base;
    Why baseWhy;
    const char* name;
    Why why;
    bool followed;
  } tables[] = {
      {"Compras", "Compras", Why::Kept, "Compras", Why::Kept, false},
      // A defined name's, the workbook's or a sheet's, in any case beyond ASCII too.
      {"ventas", "ventas", Why::Kept, "ventas_2", Why::TakenByDefinedName, true},
      {"AÑO", "AÑO", Why::Kept, "AÑO_2", Why::TakenByDefinedName, true},
      // The base a reference's name takes is numbered when taken, and keeps its own reason.
      {"T1", "_T1", Why::ReadsAsReference, "_T1_2", Why::ReadsAsReference, true},
      {"TRUE", "_TRUE", Why::ReadsAsReference, "_TRUE", Why::ReadsAsReference, true},
      // Another table's: the numbering goes on from the last number tried for that base.
      {"COMPRAS", "COMPRAS", Why::Kept, "COMPRAS_2", Why::TakenByTable, false},
      {"Compras_3", "Compras_3", Why::Kept, "Compras_3", Why::Kept, false},
      {"compras", "compras", Why::Kept, "compras_4", Why::TakenByTable, false},
      // A name the first table bore follows that table alone.
      {"t1", "_t1", Why::ReadsAsReference, "_t1_3", Why::ReadsAsReference, false},
      {"_TRUE", "_TRUE", Why::Kept, "_TRUE_2", Why::TakenByTable, true},
      // A table without a name takes its base, and nothing follows it.
      {"", "Tabla", Why::Invalid, "Tabla", Why::Invalid, false},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.given);
    const XlsxTableNamer::Named named = namer.name(t.given, t.base, t.baseWhy);
    EXPECT_EQ(named.name, t.name);
    EXPECT_EQ(named.why, t.why);
    EXPECT_EQ(named.followed, t.followed);
  }
  EXPECT_EQ(namer.renamed(),
            (Renames{{"ventas", "ventas_2"}, {"AÑO", "AÑO_2"}, {"T1", "_T1_2"}, {"TRUE", "_TRUE"}, {"_TRUE", "_TRUE_2"}}));
}

// The file form holds names of up to 255 UTF-16 units: a longer one is cut, and a number put after a
// name cut to make room for it.
TEST(XlsxTableNamer, NamesFitTheFileForm) {
  XlsxTableNamer namer;
  const std::string longName(300, 'a');
  const XlsxTableNamer::Named first = namer.name(longName, longName, Why::Kept);
  EXPECT_EQ(first.name, std::string(255, 'a'));
  EXPECT_EQ(first.why, Why::Invalid);
  EXPECT_EQ(namer.name(std::string(255, 'a'), std::string(255, 'a'), Why::Kept).name, std::string(253, 'a') + "_2");
  // A character of two units is not cut in two.
  const std::string wide = std::string(254, 'b') + "\xF0\x9D\x90\x80";  // U+1D400, two units
  EXPECT_EQ(namer.name(wide, wide, Why::Kept).name, std::string(254, 'b'));
  EXPECT_EQ(namer.renamed(), (Renames{{longName, std::string(255, 'a')},
                                      {std::string(255, 'a'), std::string(253, 'a') + "_2"},
                                      {wide, std::string(254, 'b')}}));
}

TEST(XlsxTableNamer, ReasonsInAWarning) {
  EXPECT_EQ(tableRenameReason(Why::Invalid), "su nombre no es válido");
  EXPECT_EQ(tableRenameReason(Why::ReadsAsReference), "su nombre se lee como una referencia de celda o un valor lógico");
  EXPECT_EQ(tableRenameReason(Why::TakenByTable), "el nombre ya lo lleva otra tabla");
  EXPECT_EQ(tableRenameReason(Why::TakenByDefinedName), "el nombre ya lo lleva un nombre definido");
  EXPECT_EQ(tableRenameReason(Why::Kept), "");
}

}  // namespace
}  // namespace brivane::io
