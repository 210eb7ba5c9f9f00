// References follow a renamed table: its name before "[" always, and its name alone where the formula
// reads a name and no defined name it sees bears that name. Texts, quoted sheet names, what brackets
// hold, cells, functions and names after a sheet's "!" stay as written. The values check, which keeps a
// formula reading a table uncomputed, takes a word for a table exactly where the renames follow it.
#include "formula/table_rename.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "formula/computability.h"
#include "formula/names.h"

namespace brivane::formula {
namespace {

TEST(TableRenames, StructuredReferencesFollowTheNewName) {
  TableRenames renames;
  renames.add("T1", "_T1");
  renames.add("Mi tabla", "Tabla2");
  renames.add("Ümlaut", "Tabla3");
  renames.add("t1", "otra");  // the first name given holds
  const struct {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"=SUMA(T1[Importe])", "=SUMA(_T1[Importe])"},
      {"=SUM(t1[[#Totals],[Importe]])+T1[]", "=SUM(_T1[[#Totals],[Importe]])+_T1[]"},
      {"=T1[@Precio]*T1", "=_T1[@Precio]*T1"},                        // T1 alone is the cell
      {"=\"T1[x]\"&'T1'!A1&T1[x]", "=\"T1[x]\"&'T1'!A1&_T1[x]"},      // a text, a quoted sheet
      {"=Otra[[T1[x]]]", "=Otra[[T1[x]]]"},                            // inside brackets
      {"=Otra['[T1[x]]", "=Otra['[T1[x]]"},                            // an escaped bracket inside
      {"=XT1[x]+T1.a[x]+_T1[x]", "=XT1[x]+T1.a[x]+_T1[x]"},            // other names
      {"=ümlaut[x]", "=Tabla3[x]"},                                    // case-blind beyond ASCII
      {"=SUMA(A1:B2)", "=SUMA(A1:B2)"},
      {"=[1]Hoja1!A1+T1[x]", "=[1]Hoja1!A1+_T1[x]"},                   // another workbook's number
      {"=\"sin cerrar", "=\"sin cerrar"},
  };
  for (const auto& c : cases) EXPECT_EQ(renameTableReferences(c.formula, renames), c.expected) << c.formula;
  EXPECT_EQ(renameTableReferences("=T1[x]", TableRenames{}), "=T1[x]");
}

// A workbook with the sheets Hoja1 and Hoja2; the defined names Libro (the workbook's) and Stock
// (Hoja1's alone); tables renamed as a save or a read renames them.
class TableNamesAlone : public testing::EvalFixture {
 protected:
  TableNamesAlone() {
    workbook.definedNames.set("Libro", "=1");
    sheet1->definedNames.set("Stock", "=2");
  }
};

TEST_F(TableNamesAlone, FollowTheTableWhereNoDefinedNameBearsThem) {
  TableRenames renames(workbook);
  renames.add("R2C2", "_R2C2");
  renames.add("T1", "_T1");
  renames.add("_T1", "_T1_2");
  renames.add("Stock", "Stock_2");
  renames.add("Libro", "Libro_2");
  renames.add("Ümlaut", "Tabla3");
  const model::Sheet* book = nullptr;  // a definition among the workbook's names
  const auto english = FormulaLocale::English;
  const auto spanish = FormulaLocale::Spanish;
  const struct {
    const char* formula;
    const model::Sheet* scope;
    FormulaLocale locale;
    const char* expected;
  } cases[] = {
      {"=FILAS(R2C2)+SUMA(R2C2)+SUMA(R2C2[Cant])", sheet2, spanish, "=FILAS(_R2C2)+SUMA(_R2C2)+SUMA(_R2C2[Cant])"},
      {"=BUSCARV(\"y\";r2c2;2;FALSO)", sheet2, spanish, "=BUSCARV(\"y\";_R2C2;2;FALSO)"},
      // The renames land at once: _T1 goes to _T1_2, not on to the table that now bears _T1.
      {"=FILAS(_T1)+T1[x]", sheet1, spanish, "=FILAS(_T1_2)+_T1[x]"},
      // Cells, functions, texts and words longer than the name stay.
      {"=T1*2+_T1(1)+LARGO(\"_T1\")", sheet1, spanish, "=T1*2+_T1(1)+LARGO(\"_T1\")"},
      {"=_T1.x+\\_T1+X_T1", sheet1, spanish, "=_T1.x+\\_T1+X_T1"},
      {"=R2C2 (1)", sheet1, spanish, "=R2C2 (1)"},
      // A defined name comes first where the formula sees it: Stock is Hoja1's alone.
      {"=FILAS(Stock)", sheet2, spanish, "=FILAS(Stock_2)"},
      {"=FILAS(Stock)+Stock[x]", sheet1, spanish, "=FILAS(Stock)+Stock_2[x]"},
      {"=FILAS(stock)", book, spanish, "=FILAS(Stock_2)"},
      {"=Libro+Libro[x]", sheet2, spanish, "=Libro+Libro_2[x]"},
      {"=Libro", book, spanish, "=Libro"},
      // A name after a sheet is that sheet's, and a sheet's name before "!" no table's.
      {"=Hoja1!Stock+'Hoja 2'!Stock+[1]Hoja1!Stock+[1]!Stock+Stock", sheet2, spanish,
       "=Hoja1!Stock+'Hoja 2'!Stock+[1]Hoja1!Stock+[1]!Stock+Stock_2"},
      {"=Stock!A1+'Stock'!A1", sheet2, spanish, "=Stock!A1+'Stock'!A1"},
      {"=SI(VERDADERO;ümlaut;0)", sheet2, spanish, "=SI(VERDADERO;Tabla3;0)"},
      // The tables' own formulas are in the file's form, whose commas separate arguments.
      {"SUBTOTAL(109,R2C2[Cant])+ROWS(R2C2)", sheet2, english, "SUBTOTAL(109,_R2C2[Cant])+ROWS(_R2C2)"},
      {"ROUND(R2C2,1.5)", sheet2, english, "ROUND(_R2C2,1.5)"},
      // What the reader cannot read (a range of sheets unquoted, a spilled range) is set aside whole,
      // sheets' names with it; the rest follows.
      {"=R2C2+SUMA(Hoja1:Hoja2!A1)+R2C2[x]", sheet2, spanish, "=_R2C2+SUMA(Hoja1:Hoja2!A1)+_R2C2[x]"},
      {"=SUMA(Stock:Hoja2!A1;A1#)+FILAS(R2C2)", sheet2, spanish, "=SUMA(Stock:Hoja2!A1;A1#)+FILAS(_R2C2)"},
      {"=R2C2 @R2C2 \"sin cerrar R2C2", sheet2, spanish, "=_R2C2 @R2C2 \"sin cerrar R2C2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(renameTableReferences(c.formula, renames, c.scope, c.locale), c.expected) << c.formula;
  }
}

// For every formula the parser reads, the values check calls it a table reference exactly when a rename
// of every table follows some word of it: one reading of which words name tables.
TEST_F(TableNamesAlone, TheValuesCheckTakesForATableWhatTheRenamesFollow) {
  sheet2->tables =
      core::Json::parse(R"([{"name":"Stock","range":"A1:B3"},{"name":"R2C2","range":"D1:D3"},
                            {"name":"Libro","range":"F1:F3"},{"name":"_T1","range":"H1:H3"}])")
          .value();
  TableRenames renames(workbook);
  for (const char* name : {"Stock", "R2C2", "Libro", "_T1"}) renames.add(name, std::string(name) + "_2");
  const char* formulas[] = {
      "=FILAS(R2C2)", "=SUMA(r2c2)*2",  "=FILAS(Stock)", "=Stock+1",       "=Libro",   "=T1*2",
      "=_T1",         "=SUMA(A1:B2)",   "=\"Stock\"",    "=Hoja1!A1+R2C2", "=R2C2.x+1", "=SI(1;Stock;0)",
  };
  for (const model::Sheet* sheet : {sheet1, sheet2}) {
    for (const char* formula : formulas) {
      NameDefinitions definitions;
      ComputabilityCheck check(workbook, sheet, &definitions);
      const bool table = check.check(testing::parseOrFail(formula)) == Uncomputable::TableReference;
      const bool followed = renameTableReferences(formula, renames, sheet) != formula;
      EXPECT_EQ(table, followed) << formula << " on " << sheet->name;
    }
  }
}

TEST(TableRenames, IndirectIsFoundInAnyCase) {
  EXPECT_TRUE(mentionsIndirect("=INDIRECTO(\"A1\")"));
  EXPECT_TRUE(mentionsIndirect("=sum(indirect(B1))"));
  EXPECT_FALSE(mentionsIndirect("=INDICE(A1:A3;2)"));
  EXPECT_FALSE(mentionsIndirect("=INDIREC"));
}

}  // namespace
}  // namespace brivane::formula
