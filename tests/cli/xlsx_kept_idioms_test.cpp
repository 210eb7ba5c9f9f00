// Array idioms written as ordinary formulas, and chains of names deeper than evaluation follows, keep the
// values their file holds through recalc, named in the kept-values warning; formulas the engine computes
// as the file's program did are computed over the values their file holds. The values are LibreOffice's,
// the chain's gnumeric's (tools/kept_values_peer_check.py writes the same workbook and lets them compute it).
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::XlsxFixture;

struct Case {
  const char* formula;  // as the file writes it
  const char* value;    // LibreOffice's, as eval prints it
};

// A1:A4 x, y, x, z; B1:B4 10, 20, 30, 40; C1:C4 abc, c, de, fgh; D1:D4 the texts 1, 2, 3, 4.
const Case kIdioms[] = {
    {"SUMPRODUCT(LEN(C1:C4))", "9"},
    {"SUM(LARGE(B1:B4,{1,2,3}))", "90"},
    {"SUM(COUNTIF(A1:A4,{\"x\",\"y\"}))", "3"},
    {"SUMPRODUCT(--ISTEXT(A1:A4))", "4"},
    {"SUMPRODUCT(ISNUMBER(SEARCH(\"c\",C1:C4))*1)", "2"},
    {"COUNT(MATCH({10,40},B1:B4,0))", "2"},
    {"SUMPRODUCT(OFFSET(B1,0,0,2,1)*2)", "60"},
    {"SUM(CHOOSE({1,2},B1,B2))", "30"},
    {"SUMPRODUCT(SMALL(B1:B4,{1,2}))", "30"},
    {"SUM(SUMIF(A1:A4,{\"x\",\"y\"},B1:B4))", "60"},
    {"SUMPRODUCT(--(LEFT(C1:C4,1)=\"a\"))", "1"},
    {"SUMPRODUCT(ROW(B1:B4))", "10"},
    {"SUMPRODUCT(INDEX(B1:B4,0)*2)", "200"},
    {"SUMPRODUCT(INDIRECT(\"B1:B2\")*2)", "60"},
    {"SUMPRODUCT(IF(B1>0,B1:B2,0)*2)", "60"},
    {"SUMPRODUCT(CHOOSE(1,B1:B2,B3:B4)*2)", "60"},
    {"SUMPRODUCT(VALUE(D1:D4))", "10"},
    {"SUMPRODUCT(LEN(C1:C4)-LEN(SUBSTITUTE(C1:C4,\"c\",\"\")))", "2"},
    {"SUM(COUNTIFS(A1:A4,{\"x\",\"z\"},B1:B4,\">5\"))", "3"},
    {"SUMPRODUCT(EXACT(A1:A4,\"x\")*1)", "2"},
    {"SUM(VLOOKUP({\"x\",\"y\"},A1:B4,2,0))", "30"},
    {"SUMPRODUCT(MOD(B1:B4,3))", "4"},
    {"SUM(ROW(B1:B4))", "10"},
    {"SUMPRODUCT(--(OFFSET(B1,0,0,3,1)>15))", "2"},
};

// Computed over a stale value the file holds.
const Case kComputed[] = {
    {"SUM(B1:B4)", "100"},
    {"SUMPRODUCT(B1:B4,B1:B4)", "3000"},
    {"SUM(INDEX(B1:B4,0))", "100"},
    {"SUM(OFFSET(B1,0,0,2,1))", "30"},
    {"VLOOKUP(\"y\",A1:B4,2,0)", "20"},
    {"INDEX(B1:B4,MATCH(\"y\",A1:A4,0))*2", "40"},
    {"OFFSET(B1,1,0)*2", "40"},
    {"INDIRECT(\"B2\")*2", "40"},
    {"CHOOSE(2,B1,B2)*2", "40"},
    {"IF(B1>5,B2,B3)*2", "40"},
    {"COUNTIF(A1:A4,\"x\")", "2"},
    {"SUMIF(A1:A4,\"x\",B1:B4)", "40"},
    {"Paso400", "102"},  // 101 names, within what evaluation follows
};

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cellXml(const std::string& ref, std::string_view formula, std::string_view value) {
  return "<c r=\"" + ref + "\"><f>" + escaped(formula) + "</f>" +
         (value.empty() ? std::string() : "<v>" + std::string(value) + "</v>") + "</c>";
}

// The data, the idioms in column H from row 10 and the computed formulas in column J, each with the
// value LibreOffice gives when `stored`; the 500-name chain's =Paso1 in K1 with gnumeric's 501 then.
XlsxFixture idiomBook(bool stored) {
  const char* texts[] = {"x", "y", "x", "z", "abc", "c", "de", "fgh"};
  std::string rows;
  for (int i = 0; i < 4; ++i) {
    const std::string r = std::to_string(i + 1);
    const auto text = [&](const char* column, const std::string& content) {
      return "<c r=\"" + std::string(column) + r + "\" t=\"inlineStr\"><is><t>" + content + "</t></is></c>";
    };
    rows += "<row r=\"" + r + "\">" + text("A", texts[i]) + "<c r=\"B" + r + "\"><v>" + std::to_string((i + 1) * 10) +
            "</v></c>" + text("C", texts[i + 4]) + text("D", std::to_string(i + 1)) +
            (i == 0 ? cellXml("K1", "Paso1", stored ? "501" : "") : "") + "</row>";
  }
  const std::size_t count = std::max(std::size(kIdioms), std::size(kComputed));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string r = std::to_string(10 + i);
    rows += "<row r=\"" + r + "\">";
    if (i < std::size(kIdioms)) rows += cellXml("H" + r, kIdioms[i].formula, stored ? kIdioms[i].value : "");
    if (i < std::size(kComputed)) rows += cellXml("J" + r, kComputed[i].formula, "999");
    rows += "</row>";
  }
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml(rows)}};
  book.workbookExtra = "<definedNames>";
  for (int i = 1; i <= 500; ++i) {
    book.workbookExtra += "<definedName name=\"Paso" + std::to_string(i) + "\">" +
                          (i < 500 ? "Paso" + std::to_string(i + 1) + "+1" : std::string("2")) + "</definedName>";
  }
  book.workbookExtra += "</definedNames>";
  return book;
}

class CliKeptIdioms : public CliFolderTest {};

TEST_F(CliKeptIdioms, IdiomsKeepTheFileValuesAndTheRestIsComputed) {
  writeBytes(dir / "a.xlsx", idiomBook(true).zip());
  const RunResult recalc = run({"recalc", "a.xlsx", "--out", "b.xlsx"});
  ASSERT_EQ(recalc.code, 0) << recalc.err;
  EXPECT_NE(recalc.err.find("Fórmulas que el motor no puede calcular (anidamiento excesivo, rangos o matrices donde "
                            "se espera un solo valor, operaciones sobre rangos de varias celdas) conservadas "
                            "con el valor que tenían en el archivo, sin recalcular: 25 celdas (Hoja1!K1, "
                            "Hoja1!H10, Hoja1!H11, Hoja1!H12, Hoja1!H13 y 20 más)"),
            std::string::npos)
      << recalc.err;
  for (const char* file : {"a.xlsx", "b.xlsx"}) {
    EXPECT_EQ(eval(file, "K1"), "501\n") << file;
    for (std::size_t i = 0; i < std::size(kIdioms); ++i) {
      EXPECT_EQ(eval(file, "H" + std::to_string(10 + i)), std::string(kIdioms[i].value) + "\n")
          << file << " " << kIdioms[i].formula;
    }
    for (std::size_t i = 0; i < std::size(kComputed); ++i) {
      EXPECT_EQ(eval(file, "J" + std::to_string(10 + i)), std::string(kComputed[i].value) + "\n")
          << file << " " << kComputed[i].formula;
    }
  }
}

// Without a value in the file, the same formulas are computed as any other and end in what the engine
// gives: a range where one value is taken gives #VALUE! (LARGO), or a value that is no range's (ESTEXTO
// of several cells is FALSO), and evaluation past its depth #VALUE!.
TEST_F(CliKeptIdioms, WithoutFileValuesTheyAreComputed) {
  writeBytes(dir / "c.xlsx", idiomBook(false).zip());
  const RunResult recalc = run({"recalc", "c.xlsx", "--out", "d.xlsx"});
  ASSERT_EQ(recalc.code, 0) << recalc.err;
  EXPECT_EQ(recalc.err.find("conservadas con el valor"), std::string::npos) << recalc.err;
  EXPECT_EQ(eval("d.xlsx", "H10"), "#VALUE!\n");
  EXPECT_EQ(eval("d.xlsx", "H13"), "0\n");
  EXPECT_EQ(eval("d.xlsx", "K1"), "#VALUE!\n");
  EXPECT_EQ(eval("d.xlsx", "J10"), "100\n");
}

}  // namespace
}  // namespace brivane::cli::testing
