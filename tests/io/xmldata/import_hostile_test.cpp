// Hostile XML data files: each must end in a Spanish error or in warnings, within the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xmldata/import_test_util.h"

namespace brivane::io {
namespace {

using namespace std::string_literals;

using xmltest::importStreamed;
using xmltest::importWhole;

const std::string kDoctype =
    "El XML declara un DOCTYPE: por seguridad (entidades externas, XXE) no se procesa. Quita la declaración "
    "<!DOCTYPE …> y vuelve a intentarlo";
const std::string kNotWellFormed = "El archivo no es XML bien formado: ";

// The message is empty when ok is true.
struct Outcome {
  bool ok;
  std::string message;
};

// Sends the same bytes down either path and keeps only success or message, so that both can be
// held to one table of expectations.
Outcome run(bool streamed, std::string_view doc) {
  auto result = streamed ? importStreamed(doc) : importWhole(doc);
  if (result.ok()) return {true, ""};
  return {false, result.message()};
}

TEST(XmlHostile, RefusedOnBothPaths) {
  // Each entity repeats the one before it ten times, so lol3 would expand to 100 copies of lol.
  // The expected answer is the DOCTYPE refusal, which comes instead of any expansion.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  laughs += "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  laughs += "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>";
  std::string deep;
  for (int i = 0; i < 10'000; ++i) deep += "<a>";
  for (int i = 0; i < 10'000; ++i) deep += "</a>";
  struct Case {
    std::string doc;
    std::string message;
  };
  // The suffix s makes a std::string with its full length; without it, a document with an embedded
  // zero byte would end there and the case would test a shorter text. 0xD800 is 55296 in decimal,
  // the number in the expected message. Cases that give only the common prefix leave the parser's
  // reason open.
  const Case cases[] = {
      {laughs, kDoctype},
      {external, kDoctype},
      {deep, kNotWellFormed + "nesting too deep"},
      {"<r><v>1</v><v>2", kNotWellFormed},
      {"<r><v a=\"1>", kNotWellFormed},
      {"<r>&undefined;</r>", kNotWellFormed + "undefined entity"},
      {"<r><v>&#xD800;</v></r>", kNotWellFormed + "xmlParseCharRef: invalid xmlChar value 55296"},
      {"<r><v a=\"&#0;\"/></r>", kNotWellFormed + "xmlParseCharRef: invalid xmlChar value 0"},
      {"<r><v>1</v><v>2\0</v></r>"s, kNotWellFormed + "Char 0x0 out of allowed range"},
      {"<r><v/>\0</r>"s, kNotWellFormed + "Char 0x0 out of allowed range"},
      {"<r/>\0"s, kNotWellFormed + "Char 0x0 out of allowed range"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r>\xC3\x28</r>", kNotWellFormed},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><r>\xE9</r>", kNotWellFormed + "Unsupported encoding koi8-r"},
  };
  for (const Case& c : cases) {
    // Both paths have to give the same message, so that the user reads the same reason whichever
    // one handled the file.
    for (const bool streamed : {false, true}) {
      const Outcome outcome = run(streamed, c.doc);
      EXPECT_FALSE(outcome.ok) << c.doc.substr(0, 60) << (streamed ? " streamed" : " whole");
      EXPECT_EQ(outcome.message.substr(0, c.message.size()), c.message)
          << outcome.message << (streamed ? " streamed" : " whole");
    }
  }
}

TEST(XmlHostile, AHugeAttributeStopsTheScanner) {
  std::string doc = "<r><v a=\"";
  // 100 shifted by 20 bits is 104,857,600 bytes, that is 100 MiB in one tag, well past the 64 MiB
  // that the message names.
  doc.append(100u << 20, 'x');
  doc += "\"/><v/></r>";
  const Outcome outcome = run(true, doc);
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message,
            "El archivo XML contiene una etiqueta o un bloque de texto de más de 64 MiB seguidos; no se puede leer");
}

// Fields of an enclosing element repeated into very many records must not multiply without bound.
TEST(XmlHostile, InheritedFieldsDoNotMultiplyWithoutBound) {
  // Every item inherits the 5,000 fields that stand beside it. With 10,000 items in each of two
  // groups, copying them all would fill 5,000 x 20,000 = 100 million cells.
  std::string side;
  for (int i = 0; i < 5'000; ++i) side += "<s" + std::to_string(i) + ">v</s" + std::to_string(i) + ">";
  std::string items;
  for (int i = 0; i < 10'000; ++i) items += "<i k=\"" + std::to_string(i) + "\"/>";
  const std::string doc = "<r><o>" + side + items + "</o><o>" + side + items + "</o></r>";
  auto whole = importWhole(doc);
  ASSERT_TRUE(whole.ok()) << whole.message();
  const model::Sheet& sheet = *whole.value().workbook.sheetAt(0);
  EXPECT_EQ(sheet.name, "i");
  // The ceiling is 3 million cells with a margin of 1,024. The import still succeeds, and the
  // warning checked next is what tells the user about it.
  EXPECT_LE(sheet.cellCount(), 3'000'000u + 1'024u);
  EXPECT_FALSE(whole.value().warnings.empty());

  auto streamed = importStreamed(doc);
  ASSERT_TRUE(streamed.ok()) << streamed.message();
  // The streaming path is held to the same ceiling.
  EXPECT_LE(streamed.value().workbook.sheetAt(0)->cellCount(), 3'000'000u + 1'024u);
}

TEST(XmlHostile, ManyDistinctChildNamesStayLinear) {
  std::string doc = "<r>";
  // No name repeats, so comparing each new name with all earlier ones would take about 800 million
  // comparisons. No time is asserted: a slow search shows only as a long run.
  for (int i = 0; i < 40'000; ++i) doc += "<c" + std::to_string(i) + "/>";
  doc += "</r>";
  for (const bool streamed : {false, true}) {
    auto result = streamed ? importStreamed(doc) : importWhole(doc);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.value().warnings.front(),
              "El XML no contiene ninguna lista de elementos repetidos: se ha volcado como una única fila");
  }
}

// Lone surrogates of a UTF-16 document become U+FFFD, with one warning that counts them.
TEST(XmlHostile, LoneSurrogatesAreCounted) {
  // The three lone units are a high surrogate before a tag, a low one with no high before it, and
  // another high one before a tag. The literal is split after DC00 because the b that follows
  // would be read as a further hex digit.
  const std::u16string text = u"<r><v>a\xD800</v><v>\xDC00" u"b\xDBFF</v></r>";
  std::string doc = "\xFF\xFE";
  // Units are written low byte first to match the mark, so 0xD800 becomes 00 D8. A u16string has
  // no terminator in its range, so nothing has to be cut off.
  for (const char16_t unit : text) {
    doc += static_cast<char>(unit & 0xFF);
    doc += static_cast<char>(unit >> 8);
  }
  for (const bool streamed : {false, true}) {
    auto result = streamed ? importStreamed(doc) : importWhole(doc);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.value().warnings,
              std::vector<std::string>{"Se han cambiado por U+FFFD 3 caracteres que no eran UTF-16 válido"});
    EXPECT_EQ(xmltest::sheetRows(*result.value().workbook.sheetAt(0))[1], "1='a\xEF\xBF\xBD");
  }
}

// A document that the tree parser cannot take in bounded work (100,000 distinct attribute names in 1 MB)
// is read as the streaming path reads a larger file, with the same result.
TEST(XmlHostile, WhatTheTreeCannotTakeIsStreamed) {
  std::string doc = "<r><v";
  // The names a0 to a99999 are all different, while the values repeat the digits 0 to 6. The
  // second, empty v element added next makes v a repeated element.
  for (int i = 0; i < 100'000; ++i) doc += " a" + std::to_string(i) + "=\"" + std::to_string(i % 7) + "\"";
  doc += "/><v/></r>";
  auto whole = importWhole(doc);
  auto streamed = importStreamed(doc);
  ASSERT_TRUE(whole.ok()) << whole.message();
  ASSERT_TRUE(streamed.ok()) << streamed.message();
  // The dumps and the warnings must both agree, so the change of path is not visible to the user.
  EXPECT_EQ(xmltest::dumpWorkbook(whole.value().workbook), xmltest::dumpWorkbook(streamed.value().workbook));
  EXPECT_EQ(whole.value().warnings, streamed.value().warnings);
  // The first attribute, a0, has the value 0 % 7 = 0, and the cell must hold it as a number and
  // not as text.
  EXPECT_EQ(whole.value().workbook.sheetAt(0)->findCell(2, 1)->value, model::CellValue(0.0));
}

// A text node larger than the sampled structure cuts the sample: the document is not said to have no list,
// and what follows the cut still comes in, so nothing was left out and no warning says otherwise.
TEST(XmlHostile, ASampleCutShortDoesNotClaimThereIsNoList) {
  // 3 shifted by 20 bits gives a text of 3,145,728 characters, placed before the items so that the
  // list begins only after it.
  std::string doc = "<r><nota>" + std::string(3u << 20, 'x') + "</nota>";
  for (int i = 0; i < 5; ++i) doc += "<item><n>" + std::to_string(i) + "</n></item>";
  doc += "</r>";
  auto result = importStreamed(doc);
  ASSERT_TRUE(result.ok()) << result.message();
  // The comparison is with an empty list, so a warning of any kind fails the test.
  EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
  const std::string dump = xmltest::dumpWorkbook(result.value().workbook);
  // The space before and the line feed after the digit keep it from matching inside a longer
  // value. The failure output is cut to 2,000 characters because the dump can carry the text of 3
  // MiB.
  for (int i = 0; i < 5; ++i) EXPECT_NE(dump.find(" " + std::to_string(i) + "\n"), std::string::npos) << dump.substr(0, 2000);
}

}  // namespace
}  // namespace brivane::io
