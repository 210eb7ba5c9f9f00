/*
 * Checks the formula parser from the outside: the trees it builds, the messages and positions it
 * reports, its nesting and height limits, and how Node copies, moves and compares. Small trees go
 * through parse(), which prints them with describe() so that a whole structure compares as one
 * string, and errors come back from it with an "error: " prefix. Tests that need the Node itself,
 * such as those reading height(), use tree(), which expects the text to parse. Positions in
 * messages count from 1.
 */
#include "formula/parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brivane::formula {
namespace {

// The locale decides the separators: Spanish takes ";" between arguments, "," for decimals and "\"
// between array rows, while English takes ",", "." and ";" for the same three.
constexpr auto ES = FormulaLocale::Spanish;
constexpr auto EN = FormulaLocale::English;

// Column letters have no zero digit, so each step takes col - 1 before dividing: 28 gives 27 % 26
// = 1, "B", then 27 / 26 = 1, "A", hence "AB". A column of 0 or less gives an empty string.
std::string letters(std::int32_t col) {
  std::string s;
  for (; col > 0; col = (col - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
  return s;
}

// The two "$" marks are independent, since either coordinate of a reference may be absolute
// without the other.
std::string corner(bool colAbs, std::int32_t col, bool rowAbs, std::int32_t row) {
  return (colAbs ? "$" : "") + letters(col) + (rowAbs ? "$" : "") + std::to_string(row);
}

// A tree as a compact S-expression: (+ 1 2), SUM(1, _), A1, Hoja!$A$1:B2, {1,2;3,4}.
void describe(const Node& n, std::ostream& out) {
  // Indexed by the numeric value of OperatorCode, so this order must follow the enum's; a
  // reordered enum would print wrong operators.
  static const char* ops[] = {"=", "<>", "<", "<=", ">", ">=", "&", "+", "-", "*", "/", "^"};
  switch (n.kind()) {
    case NodeKind::Number: out << n.number(); break;
    case NodeKind::Text: out << '"' << n.text() << '"'; break;
    case NodeKind::Boolean: out << (n.boolean() ? "TRUE" : "FALSE"); break;
    case NodeKind::Error: out << errorText(n.error()); break;
    case NodeKind::CellReference:
      if (n.sheet()) out << *n.sheet() << '!';
      out << corner(n.colAbsolute(), n.col(), n.rowAbsolute(), n.row());
      break;
    case NodeKind::RangeReference:
      // A range keeps its sheet under its own accessor; sheet() serves single cells.
      if (n.rangeSheet()) out << *n.rangeSheet() << '!';
      out << corner(n.c1Absolute(), n.c1(), n.r1Absolute(), n.r1()) << ':'
          << corner(n.c2Absolute(), n.c2(), n.r2Absolute(), n.r2());
      // "A:A" has the same corners as the range written out from row 1 to 1048576, so the suffix
      // is what tells a whole column or row apart in the expected strings.
      if (n.wholeColumn()) out << "[cols]";
      if (n.wholeRow()) out << "[rows]";
      break;
    case NodeKind::Name: out << "name:" << n.text(); break;
    case NodeKind::Operation:
      // Every operation is printed in parentheses, which makes precedence and associativity
      // visible: "1-2-3" becomes (- (- 1 2) 3).
      out << '(' << ops[static_cast<int>(n.op())] << ' ';
      describe(n.children()[0], out);
      out << ' ';
      describe(n.children()[1], out);
      out << ')';
      break;
    case NodeKind::Sign:
      out << (n.negate() ? "(neg " : "(pos ");
      describe(n.children()[0], out);
      out << ')';
      break;
    case NodeKind::Percent:
      out << "(% ";
      describe(n.children()[0], out);
      out << ')';
      break;
    case NodeKind::Call: {
      out << n.text() << '(';
      bool first = true;
      for (const Node& c : n.children()) {
        if (!first) out << ", ";
        first = false;
        describe(c, out);
      }
      out << ')';
      break;
    }
    case NodeKind::Array: {
      out << '{';
      bool firstRow = true;
      // Rows are joined by ";" and elements by "," whatever the locale, so the Spanish {1;2\3;4}
      // prints as {1,2;3,4}.
      for (const auto& row : n.arrayRows()) {
        if (!firstRow) out << ';';
        firstRow = false;
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i > 0) out << ',';
          const Value& v = row[i];
          if (v.isNumber()) out << v.number();
          if (v.isText()) out << '"' << v.text() << '"';
          if (v.isBoolean()) out << (v.boolean() ? "TRUE" : "FALSE");
          if (v.isError()) out << errorText(v.errorCode());
        }
      }
      out << '}';
      break;
    }
    // An omitted argument is a node of its own, so "SUMA(1;;2)" prints as SUM(1, _, 2) with three
    // arguments.
    case NodeKind::Empty: out << '_'; break;
  }
}

// Describes the tree or returns the parser's message, so one string comparison covers both
// outcomes.
std::string parse(std::string_view text, FormulaLocale locale = ES) {
  const ParseResult result = parseFormula(text, locale);
  if (const auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  std::ostringstream out;
  describe(std::get<Node>(result), out);
  return out.str();
}

// ADD_FAILURE records the message but does not leave the function; on an error std::get then
// throws, which ends the calling test instead of handing it a made-up tree.
Node tree(std::string_view text, FormulaLocale locale = ES) {
  ParseResult result = parseFormula(text, locale);
  if (const auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << text << ": " << *error;
  return std::get<Node>(std::move(result));
}

TEST(Parser, Trees) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A sign binds tighter than "^" and a percent tighter than a sign, and "^" groups from the left.
  // Range corners are sorted by column and by row separately, each "$" travelling with its own
  // coordinate: "$B2:A$1" becomes A$1:$B2. Function names are looked up in any letter case and
  // stored under their English name.
  const Case cases[] = {
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"2^3^2", "(^ (^ 2 3) 2)"},
      {"-2^2", "(^ (neg 2) 2)"},
      {"-5%", "(neg (% 5))"},
      {"50%%", "(% (% 50))"},
      {"+-1", "(pos (neg 1))"},
      {"\"a\"&\"b\"=\"ab\"", "(= (& \"a\" \"b\") \"ab\")"},
      {"1<2=VERDADERO", "(= (< 1 2) TRUE)"},
      {"(1+2)*3", "(* (+ 1 2) 3)"},
      {"SUM()", "SUM()"},
      {"SUMA(1;;2)", "SUM(1, _, 2)"},
      {"suma(1;)", "SUM(1, _)"},
      {"SI(A1>0;\"sí\";#N/D)", "IF((> A1 0), \"sí\", #N/A)"},
      {"año(hoy())", "YEAR(TODAY())"},
      {"XO(1;0)", "XO(1, 0)"},
      {"Mi_Total*2", "(* name:Mi_Total 2)"},
      {"Hoja1!#REF!+1", "(+ #REF! 1)"},
      {"B2:A1", "A1:B2"},
      {"$B2:A$1", "A$1:$B2"},
      {"A:A", "A$1:A$1048576[cols]"},
      {"$C:B", "B$1:$C$1048576[cols]"},
      {"3:1", "$A1:$XFD3[rows]"},
      {"$3:5", "$A$3:$XFD5[rows]"},
      {"'Mi hoja'!A1", "Mi hoja!A1"},
      {"'It''s'!$A$1", "It's!$A$1"},
      {"Datos!B3:C4", "Datos!B3:C4"},
      {"{1;2\\3;4}", "{1,2;3,4}"},
      {"{-1;+2;\"x\";VERDADERO;#N/A}", "{-1,2,\"x\",TRUE,#N/A}"},
      {"{Hoja1!#REF!}", "{#REF!}"},
      {"  1 + 2 ", "(+ 1 2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

TEST(Parser, EnglishNotation) {
  EXPECT_EQ(parse("SUM(1,2.5,A1)", EN), "SUM(1, 2.5, A1)");
  EXPECT_EQ(parse("{1,2;3,4}", EN), "{1,2;3,4}");
  // In English ";" only parts array rows, so it is an unexpected token where an argument should
  // start, and a missing ")" once an argument has been read.
  EXPECT_EQ(parse("SUM(;2)", EN), "error: Token inesperado ';' en la posición 5");
  EXPECT_EQ(parse("SUM(1;2)", EN), "error: Se esperaba ')' en la posición 6");
  EXPECT_EQ(parse("SUM(\\2)", EN), "error: Token inesperado '\\' en la posición 5");
  // Equality compares what was parsed, not how it was written, so both notations of one formula
  // give equal trees; the next check makes sure that different arguments still differ.
  EXPECT_TRUE(tree("SUMA(1;2,5)") == tree("SUM(1,2.5)", EN));
  EXPECT_FALSE(tree("SUMA(1;2)") == tree("SUMA(1;3)"));
}

TEST(Parser, Errors) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Messages quote a token in its normalised form: "2,5" appears as 2.5, VERDADERO as true, #N/D
  // as #N/A, and a text without its quotes. Uneven array rows are reported at the opening brace,
  // not at the short row.
  const Case cases[] = {
      {"", "Fórmula vacía"},
      {"   ", "Fórmula vacía"},
      {"1+", "Se esperaba una expresión al final de la fórmula"},
      {"-", "Se esperaba una expresión al final de la fórmula"},
      {"(1", "Se esperaba ')' al final de la fórmula"},
      {"(1;2)", "Se esperaba ')' en la posición 3"},
      {"1)", "Token inesperado ')' en la posición 2"},
      {"*2", "Token inesperado '*' en la posición 1"},
      {"=1", "Token inesperado '=' en la posición 1"},
      {"1 2,5", "Token inesperado '2.5' en la posición 3"},
      {"1 VERDADERO", "Token inesperado 'true' en la posición 3"},
      {"1 #N/D", "Token inesperado '#N/A' en la posición 3"},
      {"1 \"x\"", "Token inesperado 'x' en la posición 3"},
      {"SUMA(1;2", "Se esperaba ')' al final de la fórmula"},
      {"SUMA(1 2)", "Se esperaba ')' en la posición 8"},
      {"SUMA(1\\2)", "Se esperaba ')' en la posición 7"},
      {"SUMA(\\2)", "Token inesperado '\\' en la posición 6"},
      {"{1;2\\3}", "Las filas de la constante de matriz deben tener el mismo número de elementos en la posición 1"},
      {"{}", "Constante de matriz vacía en la posición 2"},
      {"{-\"a\"}", "Se esperaba un número en la constante de matriz en la posición 3"},
      {"{-", "Se esperaba un número en la constante de matriz al final de la fórmula"},
      {"{A1}", "Elemento no válido en la constante de matriz en la posición 2"},
      {"{1;", "Fin inesperado en la constante de matriz al final de la fórmula"},
      {"{1;2", "Se esperaba '}' al final de la fórmula"},
      {"{1 2}", "Se esperaba '}' en la posición 4"},
      {"!", "Token inesperado '!' en la posición 1"},
      {"1+@", "Carácter inesperado '@' en la posición 3"},
      {"SUMA(1;2))", "Token inesperado ')' en la posición 10"},
      // The whole text is scanned before it is parsed: an error of the scan wins over a parse error
      // that comes before it.
      {"1)@", "Carácter inesperado '@' en la posición 3"},
      {"*2+\"abc", "Cadena de texto sin cerrar en la posición 4"},
      {"{}$", "Referencia inválida en la posición 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), std::string("error: ") + c.expected) << c.text;
}

TEST(Parser, NestingLimit) {
  const auto nested = [](int levels) { return std::string(levels, '(') + "1" + std::string(levels, ')'); };
  // 128 levels are the most allowed; the 129th parenthesis is refused at its own position.
  EXPECT_EQ(parse(nested(128)), "1");
  EXPECT_EQ(parse(nested(129)), "error: Fórmula demasiado anidada en la posición 129");

  // Calls with arguments count as levels too; the error points at the function name.
  std::string calls;
  // Each "ABS(" takes four characters, so the 129th name starts at 128 * 4 + 1 = 513.
  for (int i = 0; i < 129; ++i) calls += "ABS(";
  calls += "1" + std::string(129, ')');
  EXPECT_EQ(parse(calls), "error: Fórmula demasiado anidada en la posición 513");
  // Cutting the first "ABS(" and the last ")" leaves 128 calls, which parse; the start of the
  // printed tree is enough to tell it from an error.
  EXPECT_EQ(parse(calls.substr(4, calls.size() - 5)).substr(0, 8), "ABS(ABS(");
  // An empty call adds no level.
  EXPECT_EQ(parse(nested(128).replace(128, 1, "PI()")), "PI()");

  // The deepest recursion the limits allow: every level climbs all five precedences first.
  std::string steep;
  // Each round adds five operators and one call to the height, so the tree stands 128 * 6 + 1 =
  // 769 high, inside the 1,024 allowed, and only the nesting limit is touched.
  for (int i = 0; i < 128; ++i) steep += "1=1&1+1*-1^SI(";
  steep += "1" + std::string(128, ')');
  EXPECT_EQ(tree(steep).kind(), NodeKind::Operation);

  // Far beyond the limit: an error, not a crash.
  EXPECT_EQ(parse(nested(100'000)), "error: Fórmula demasiado anidada en la posición 129");
  // With nothing closed, the depth error must still come before any complaint about a missing ")".
  EXPECT_EQ(parse(std::string(100'000, '(')), "error: Fórmula demasiado anidada en la posición 129");
  // ... unless the scan finds an error further on.
  EXPECT_EQ(parse(std::string(100'000, '(') + "1?"), "error: Carácter inesperado '?' en la posición 100002");
}

TEST(Parser, HeightLimit) {
  // Gives operators + 1 terms; with a one-character operator the text is 2 * operators + 1
  // characters long.
  const auto chain = [](int operators, const char* op) {
    std::string s = "1";
    for (int i = 0; i < operators; ++i) s += std::string(op) + "1";
    return s;
  };
  // A chain of operators is walked along its first operands in a loop, so it is no nesting: however
  // long (a formula of 8,192 characters holds 4,096 terms), it stands one above its highest operand.
  for (const int operators : {1023, 1024, 4095, 100'000}) EXPECT_EQ(tree(chain(operators, "+")).height(), 2);
  EXPECT_EQ(tree(chain(5000, "^")).height(), 2);
  // Operators of every precedence chain alike: (((1*2)-1-...-1)&"x")="y".
  EXPECT_EQ(tree("1*2" + chain(3000, "-").substr(1) + "&\"x\"=\"y\"").height(), 2);
  // What stands in it still counts: an operand 1,023 high makes the chain 1,024, one higher fails.
  EXPECT_EQ(tree(chain(2000, "+") + "+" + std::string(1022, '-') + "1").height(), 1024);
  // The operand alone is 1,024 high and passes; adding it would make the chain 1,025, so the error
  // is at the "+" that joins it, just after the 4,001 characters of the chain.
  EXPECT_EQ(parse(chain(2000, "+") + "+" + std::string(1023, '-') + "1"),
            "error: Fórmula demasiado anidada en la posición 4002");
  // A leaf is 1 high and each sign adds one, so 1,023 signs reach exactly 1,024 and one more fails
  // at the outermost sign.
  EXPECT_EQ(tree(std::string(1023, '-') + "1").height(), 1024);
  EXPECT_EQ(parse(std::string(1024, '-') + "1"), "error: Fórmula demasiado anidada en la posición 1");
  // Signs are applied from the one next to the operand outwards: in a run of any length the error is
  // at the 1,024th from the operand, whatever stands inside.
  const struct {
    std::string text;
    std::size_t position;
  } signRuns[] = {
      {std::string(1025, '-') + "1", 2},
      {std::string(2049, '+') + "1", 1026},
      {std::string(1'000'000, '-') + "1", 998'977},
      // The group inside is 11 high (ten signs and its 1), so the 1,014th sign outside it fails.
      {std::string(1100, '-') + "(" + std::string(10, '-') + "1)", 87},
      {"2*" + std::string(5000, '-') + "1+3", 3 + 5000 - 1024},
  };
  // With n signs starting the text before a plain number, the failing one is at n - 1024 + 1:
  // 1,025 signs give 2, and 2,049 give 1026.
  for (const auto& run : signRuns) {
    EXPECT_EQ(parse(run.text), "error: Fórmula demasiado anidada en la posición " + std::to_string(run.position))
        << run.text.size();
  }
  EXPECT_EQ(parse(std::string(1'000'000, '-') + "1@"), "error: Carácter inesperado '@' en la posición 1000002");
  // Plus signs are kept as nodes, so they count towards the height just as minus signs do.
  EXPECT_EQ(tree(std::string(511, '-') + std::string(512, '+') + "1").height(), 1024);
  EXPECT_EQ(tree("1" + std::string(1023, '%')).height(), 1024);
  // Percents stack outwards to the right, so the failing one is the last: the 1,024th, after the
  // single digit.
  EXPECT_EQ(parse("1" + std::string(1024, '%')), "error: Fórmula demasiado anidada en la posición 1025");
  // Long flat argument lists are shallow too.
  std::string many = "SUMA(1";
  for (int i = 0; i < 200'000; ++i) many += ";1";
  many += ")";
  const Node big = tree(many);
  EXPECT_EQ(big.children().size(), 200'001u);
  EXPECT_EQ(big.height(), 2);
}

// Why a text did not parse, for callers that answer a refusal by nesting otherwise than a fault of syntax.
TEST(Parser, FailuresSayWhy) {
  const struct {
    std::string text;
    ParseFailure failure;
  } cases[] = {
      {std::string(129, '(') + "1" + std::string(129, ')'), ParseFailure::TooNested},
      {std::string(1025, '-') + "1", ParseFailure::TooNested},
      {"SUMA(1;", ParseFailure::Syntax},
      {"SUMA(Tabla1[Importe])", ParseFailure::Syntax},
      // An error of the scan is the one given, wherever it lies.
      {std::string(200, '(') + "1?", ParseFailure::Syntax},
  };
  for (const auto& c : cases) {
    // Starts from the opposite of the expected value, so the check passes only if the parser
    // writes the reason itself.
    ParseFailure failure = c.failure == ParseFailure::Syntax ? ParseFailure::TooNested : ParseFailure::Syntax;
    EXPECT_EQ(parseFormula(c.text, ES, &failure).index(), 1u) << c.text;
    EXPECT_EQ(failure, c.failure) << c.text;
  }
}

TEST(Parser, HostileInputGivesMessages) {
  // The explicit length keeps the NUL byte, which a plain C string would end at. Malformed UTF-8,
  // huge row numbers and a million digits follow.
  for (const std::string& text : {std::string("\xFF\xFE\x00", 3), std::string("SUMA(\"\xC3"), std::string("1e99999"),
                                 std::string("A99999999999999999999"), std::string("$A$99999999999999"),
                                 std::string("{1;2;"), std::string(1'000'000, '1') + "+"}) {
    const ParseResult result = parseFormula(text, ES);
    // Either outcome is accepted here; what counts is that parsing returns, and that a refusal
    // carries a message.
    if (const auto* error = std::get_if<std::string>(&result)) {
      EXPECT_FALSE(error->empty());
    }
  }
  // A literal too large for a double becomes infinity in a formula, whereas parseNumberText
  // refuses "1E400".
  EXPECT_EQ(parse(std::string(1'000'000, '9')), "inf");
}

TEST(Parser, TreesCopyMoveAndCompare) {
  Node original = tree("SI(Hoja2!A1>0;\"texto largo de prueba\";{1;\"a\"\\2;3})+DESCONOCIDA(B:B;Nombre)");
  const Node copy = original;
  EXPECT_TRUE(copy == original);
  // The copy must stand on its own, with its call name and nested array rows still readable from
  // the new root.
  const Node branch = original.children()[0];  // a subtree copied out of its tree
  EXPECT_EQ(branch.kind(), NodeKind::Call);
  EXPECT_EQ(branch.text(), "IF");
  EXPECT_EQ(branch.children()[2].arrayRows()[1][0].number(), 2);
  Node moved = std::move(original);
  EXPECT_TRUE(moved == copy);
  EXPECT_EQ(moved.children()[1].text(), "DESCONOCIDA");
  std::vector<Node> nodes;
  // The vector grows without a reserve, so earlier nodes are relocated several times; the 38th
  // must still hold its own sheet name.
  for (int i = 0; i < 50; ++i) nodes.push_back(tree("'Hoja " + std::to_string(i) + "'!A1"));
  EXPECT_EQ(*nodes[37].sheet(), "Hoja 37");
  Node assigned;
  assigned = copy;
  // Self-assignment must leave the node fit to be overwritten by a tree of another shape.
  assigned = assigned;
  assigned = tree("1");
  EXPECT_EQ(assigned.number(), 1);
}

TEST(Parser, DefaultsForFieldsOfOtherKinds) {
  // Accessors may be called on a node of any kind: those that do not apply to a cell reference
  // answer a fixed default or an empty list.
  const Node n = tree("A1");
  EXPECT_EQ(n.number(), 0);
  EXPECT_EQ(n.text(), "");
  EXPECT_EQ(n.error(), ErrorCode::Value);
  EXPECT_EQ(n.op(), OperatorCode::Add);
  EXPECT_EQ(n.r1(), 1);
  EXPECT_FALSE(n.rangeSheet().has_value());
  EXPECT_TRUE(n.children().empty());
  EXPECT_TRUE(n.arrayRows().empty());
  EXPECT_EQ(Node().kind(), NodeKind::Empty);
}

TEST(Parser, ReferencesInOrder) {
  // References come out left to right as written, through calls, signs and percents. Array
  // constants and names add nothing, and a reference without a sheet keeps nullopt instead of
  // being given one.
  const auto refs = referencesOf(tree("SUMA(A1;Hoja2!B2:C3)+{1}+Nombre-'Mi hoja'!D4*-E5%"));
  const std::vector<WrittenReference> expected = {
      {std::nullopt, 1, 1, 1, 1},
      {std::string("Hoja2"), 2, 2, 3, 3},
      {std::string("Mi hoja"), 4, 4, 4, 4},
      {std::nullopt, 5, 5, 5, 5},
  };
  EXPECT_EQ(refs, expected);
  // A quoted text that looks like a cell is still only text.
  EXPECT_TRUE(referencesOf(tree("\"A1\"")).empty());
}

}  // namespace
}  // namespace brivane::formula
