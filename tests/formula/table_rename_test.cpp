// Structured references follow a renamed table; texts, quoted sheet names, what brackets hold and names
// not followed by "[" stay as written.
#include "formula/table_rename.h"

#include <gtest/gtest.h>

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

TEST(TableRenames, IndirectIsFoundInAnyCase) {
  EXPECT_TRUE(mentionsIndirect("=INDIRECTO(\"A1\")"));
  EXPECT_TRUE(mentionsIndirect("=sum(indirect(B1))"));
  EXPECT_FALSE(mentionsIndirect("=INDICE(A1:A3;2)"));
  EXPECT_FALSE(mentionsIndirect("=INDIREC"));
}

}  // namespace
}  // namespace brivane::formula
