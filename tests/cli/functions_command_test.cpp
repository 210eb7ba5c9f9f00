// The functions command, run as a process, and its formatting helpers.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/functions_command.h"
#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

// Checks the function list in its three output forms (text table, Markdown and JSON) by running
// the program, and calls the category parser and the Markdown escaping directly. JSON output is
// parsed and read member by member, while table output is first split into lines here. The split
// drops the newlines, and a final newline adds no empty entry, so the number of lines equals the
// number of rows printed. Several tests compare two runs with each other instead of with a fixed
// text, which shows that two spellings of a filter select the same functions.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(CliFunctions, JsonListsTheWholeCatalogue) {
  const RunResult r = runCli({"functions", "--json"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(r.out.ends_with("}\n"));
  auto parsed = core::Json::parse(r.out);
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  const core::Json& doc = parsed.value();
  // With no filter, "count" equals "total". Adding or removing a function changes these three
  // numbers, the raw text below and the index 165 of the last entry.
  EXPECT_EQ(doc["total"].asNumber(0), 166);
  EXPECT_EQ(doc["count"].asNumber(0), 166);
  ASSERT_EQ(doc["functions"].size(), 166u);
  const core::Json expectedFirst{{"es", "SUMA"},
                                 {"en", "SUM"},
                                 {"category", "math"},
                                 {"categoryLabel", "Matemáticas y trigonometría"},
                                 {"signature", "SUMA(número1; [número2]; ...)"},
                                 {"description", "Suma todos los números de los argumentos y rangos."}};
  EXPECT_EQ(doc["functions"].at(0).dump(-1), expectedFirst.dump(-1));
  // Parsing hides the layout, so the raw text is checked as well: two spaces of indentation per
  // level, and "total" and "count" ahead of the list.
  EXPECT_TRUE(r.out.starts_with("{\n  \"total\": 166,\n  \"count\": 166,\n  \"functions\": [\n    {\n      \"es\": \"SUMA\",\n"));
  EXPECT_EQ(doc["functions"].at(165)["en"].stringValue(), "XIRR");
}

TEST(CliFunctions, NoMatch) {
  // A search without matches is a success with code 0. The notice goes to standard error, so a
  // script reading standard output gets no line that looks like a function.
  const RunResult text = runCli({"functions", "--search", "zzzz"});
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "no function matches\n");
  EXPECT_EQ(text.code, 0);

  // Markdown keeps its heading and separator rows even with no matches, so the output is still a
  // valid table.
  const RunResult markdown = runCli({"functions", "--search", "zzzz", "--markdown"});
  EXPECT_EQ(markdown.out, "| Nombre | Inglés | Categoría | Firma | Descripción |\n|---|---|---|---|---|\n");
  EXPECT_EQ(markdown.err, "no function matches\n");

  // JSON gives no notice, because the zero count and the empty list already say it.
  const RunResult json = runCli({"functions", "--search", "zzzz", "--json"});
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.code, 0);
  auto parsed = core::Json::parse(json.out);
  ASSERT_TRUE(parsed.ok());
  // The argument -1 differs from the expected 0, so a fallback value could not pass for a real
  // count.
  EXPECT_EQ(parsed.value()["count"].asNumber(-1), 0);
  EXPECT_EQ(parsed.value()["functions"].kind(), core::Json::Kind::Array);
  EXPECT_EQ(parsed.value()["functions"].size(), 0u);
}

TEST(CliFunctions, UsageErrors) {
  // Each choice is the keyword followed by its label in parentheses, and both forms are accepted
  // by --category. The list is part of an exactly compared message, so a new or renamed category
  // changes it.
  const std::string choices =
      "math (Matemáticas y trigonometría), logical (Lógicas), text (Texto), information (Información), "
      "date (Fecha y hora), lookup (Búsqueda y referencia), statistical (Estadísticas), financial (Financieras)";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"functions", "--markdown", "--json"}, "--markdown and --json cannot be combined"},
      {{"functions", "x"}, "unexpected argument 'x' (use --search to filter by name)"},
      {{"functions", "--category", "foo"}, "unknown category 'foo'; use one of: " + choices},
      {{"functions", "--search"}, "option '--search' needs a value"},
      {{"functions", "--en=1"}, "option '--en' takes no value"},
  };
  for (const Case& c : cases) {
    const RunResult r = runCli(c.args);
    // Cases are labelled by their second argument because the first is "functions" in all of them;
    // a case with one argument would read past the end of the vector.
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, usage(c.message)) << c.args[1];
    EXPECT_EQ(r.code, 2) << c.args[1];
  }
}

TEST(CliFunctions, CategoryByKeywordOrLabel) {
  const RunResult keyword = runCli({"functions", "--category", "lookup", "--json"});
  ASSERT_EQ(keyword.code, 0);
  auto parsed = core::Json::parse(keyword.out);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value()["count"].asNumber(0), 18);
  // The label matches with or without its accent and in any mix of case. The whole output is
  // compared, so the spelling used must not appear in it.
  for (const char* other : {"Búsqueda y referencia", "LOOKUP", "busqueda Y REFERENCIA"}) {
    const RunResult r = runCli({"functions", "--category", other, "--json"});
    EXPECT_EQ(r.out, keyword.out) << other;
  }
}

TEST(CliFunctions, SearchIgnoresCaseAndAccents) {
  const RunResult lower = runCli({"functions", "--search", "redond", "--json"});
  const RunResult upper = runCli({"functions", "--search", "REDOND", "--json"});
  EXPECT_EQ(lower.out, upper.out);
  auto parsed = core::Json::parse(lower.out);
  ASSERT_TRUE(parsed.ok());
  const core::Json& list = parsed.value()["functions"];
  // Only the first four matches are fixed, and further ones may follow. Their order is not
  // alphabetical: REDOND.MULT would otherwise come before REDONDEAR, since a dot sorts before a
  // letter.
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list.at(0)["es"].stringValue(), "REDONDEAR");
  EXPECT_EQ(list.at(1)["es"].stringValue(), "REDONDEAR.MAS");
  EXPECT_EQ(list.at(2)["es"].stringValue(), "REDONDEAR.MENOS");
  EXPECT_EQ(list.at(3)["es"].stringValue(), "REDOND.MULT");

  EXPECT_EQ(runCli({"functions", "--search", "día"}).out, runCli({"functions", "--search", "DIA"}).out);
}

// The logical category in English order: the three name columns padded to their widest entry plus 2,
// accented letters counting as one character.
TEST(CliFunctions, TextTableColumns) {
  const RunResult r = runCli({"functions", "--category", "logical", "--en"});
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> got = lines(r.out);
  // The widest entries are IFERROR (7), SI.CONJUNTO (11) and Lógicas (7), which gives columns of
  // 9, 13 and 9 characters. Lógicas takes 8 bytes in UTF-8, so padding by bytes would leave one
  // space after it instead of two.
  const std::vector<std::string> prefixes = {
      "AND      Y            Lógicas  ",  "FALSE    FALSO        Lógicas  ", "IF       SI           Lógicas  ",
      "IFERROR  SI.ERROR     Lógicas  ",  "IFNA     SI.ND        Lógicas  ", "IFS      SI.CONJUNTO  Lógicas  ",
      "NOT      NO           Lógicas  ",  "OR       O            Lógicas  ", "SWITCH   CAMBIAR      Lógicas  ",
      "TRUE     VERDADERO    Lógicas  ",  "XOR      XO           Lógicas  ",
  };
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(got.size(), prefixes.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].starts_with(prefixes[i])) << got[i];
  EXPECT_EQ(got[2], prefixes[2] + "SI(prueba_lógica; [valor_si_verdadero]; [valor_si_falso])");
  EXPECT_EQ(got[8],
            prefixes[8] + "CAMBIAR(expresión; valor1; resultado1; [predeterminado_o_valor2; resultado2]; ...)");
}

TEST(CliFunctions, MarkdownRows) {
  // With --en the English name moves to the first column, but the headings, category, signature
  // and description stay in Spanish.
  const RunResult r = runCli({"functions", "--search", "SWITCH", "--markdown", "--en"});
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> got = lines(r.out);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], "| Inglés | Nombre | Categoría | Firma | Descripción |");
  EXPECT_EQ(got[1], "|---|---|---|---|---|");
  EXPECT_EQ(got[2],
            "| SWITCH | CAMBIAR | Lógicas | `CAMBIAR(expresión; valor1; resultado1; [predeterminado_o_valor2; "
            "resultado2]; ...)` | Compara una expresión con una lista de valores y devuelve el resultado del primero "
            "que coincide. |");
}

TEST(CliFunctions, MarkdownCellEscapesOnlyBars) {
  // A bare bar would end the table cell, so each of the three gets a backslash. The backticks and
  // the final single backslash pass through unchanged.
  EXPECT_EQ(escapeMarkdownCell("a|b||c `x` \\"), "a\\|b\\|\\|c `x` \\");
}

// A keyword or a label has to match in full, apart from case. "Fecha" is only the start of the
// label "Fecha y hora", and "Date " carries a trailing space that is not trimmed, so both give no
// category.
TEST(CliFunctions, CategoryKeywords) {
  EXPECT_EQ(parseCategoryKeyword("Math"), formula::FunctionCategory::Math);
  EXPECT_EQ(parseCategoryKeyword("texto"), formula::FunctionCategory::Text);
  EXPECT_EQ(parseCategoryKeyword("fecha y hora"), formula::FunctionCategory::DateTime);
  EXPECT_EQ(parseCategoryKeyword("FINANCIAL"), formula::FunctionCategory::Financial);
  EXPECT_EQ(parseCategoryKeyword("Fecha"), std::nullopt);
  EXPECT_EQ(parseCategoryKeyword("Date "), std::nullopt);
}

}  // namespace
}  // namespace brivane::cli::testing
