#include "io/xml/node.h"
#include "io/xml/parse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace brivane::io {
namespace {

XmlParseResult parse(std::string_view text, std::int64_t maxDepth = 512, bool protect = false) {
  return parseXml(text, XmlParseLimits{maxDepth, protect});
}

TEST(ParseXml, ErrorCodes) {
  struct Case {
    std::string text;
    std::int32_t code;
    std::int64_t maxDepth = 512;
  };
  const std::vector<Case> cases = {
      {"<a/>", 0},
      {"", 1},
      {" \r\n\t", 1},
      {"<!doctype x><a/>", 2},
      {"<a><![CDATA[<!ENTITY x 'y'>]]></a>", 2},
      {"<a><!-- <!DocType --></a>", 2},
      {"<a>&nbsp;</a>", 3},
      {"<a>&#X41;</a>", 3},
      {"<a>&#0;</a>", 3},
      {"<a>&#xD800;</a>", 3},
      {"<a>&#xFFFE;</a>", 3},
      {"<a>&#1114112;</a>", 3},
      {"<a>&#00000000065;</a>", 3},  // the ';' 13 characters after the '&'
      {"<a>&amp</a>", 3},
      {"<a x='&bogus;'/>", 3},
      {"<a>&#x41;&#65;&#0000000065;&#x10FFFF;</a>", 0},
      {"<a><b><c/></b></a>", 0, 2},
      {"<a><b><c></c></b></a>", 4, 2},
      {"<a/><b/>", 5},
      {"<a/>x", 5},
      {"x<a/>", 5},
      {"<a/> \r\n\t", 0},
      {"<?xml version='1.0'?>\n<a/>\n<!-- after --><?pi after?>\n", 0},
  };
  for (const Case& c : cases) {
    const XmlParseResult result = parse(c.text, c.maxDepth);
    EXPECT_EQ(result.errorCode, c.code) << c.text;
    EXPECT_EQ(result.root != nullptr, c.code == 0) << c.text;
    if (c.code >= 1 && c.code <= 4) {
      EXPECT_EQ(result.message, "") << c.text;
    }
  }
  EXPECT_EQ(parse("<a/><b/>").message, "content outside the document element");
}

TEST(ParseXml, ReferencesDecode) {
  const XmlParseResult result = parse("<a x='&amp;&lt;&#x41;'>&#65;&gt;&quot;&apos;</a>");
  ASSERT_EQ(result.errorCode, 0);
  EXPECT_EQ(result.root->attribute("x"), "&<A");
  EXPECT_EQ(result.root->text(), "A>\"'");
}

TEST(ParseXml, MalformedDocumentsFailWithCodeFive) {
  // The parser's own wording is free; what matters is that nothing is accepted.
  for (const char* text : {"<a></b>", "<a x='1' x='2'/>", "<a x='1'y='2'/>", "<a>", "<a x='<'/>", "<a><b></a>"}) {
    const XmlParseResult result = parse(text);
    EXPECT_EQ(result.errorCode, 5) << text;
    EXPECT_EQ(result.root, nullptr) << text;
    EXPECT_FALSE(result.message.empty()) << text;
  }
}

TEST(ParseXml, ProcessingInstructionsAnywhere) {
  const XmlParseResult result =
      parse("<?xml version='1.0'?><?style x?><a>x<?pi a?> <?pi b?>y<b/><?c?></a><?after?>");
  ASSERT_NE(result.root, nullptr) << result.message;
  EXPECT_EQ(result.root->text(), "x y");
  EXPECT_EQ(result.root->childElements().size(), 1u);
  EXPECT_EQ(parse("<a>x<?pi?>y</a>").root->text(), "xy");
}

TEST(ParseXml, SelfClosingRootHasNoChildren) {
  const XmlParseResult result = parse("<a/>");
  ASSERT_NE(result.root, nullptr);
  EXPECT_EQ(result.root->localName, "a");
  EXPECT_TRUE(result.root->childNodes.empty());
  EXPECT_EQ(result.root->parent, nullptr);
}

TEST(ParseXml, WhitespaceProtection) {
  const std::string preserved = "<t xml:space='preserve'>  </t>";
  const std::string lineEnd = "<t>\r\n</t>";
  {
    const XmlParseResult result = parse(preserved, 512, true);
    ASSERT_NE(result.root, nullptr);
    ASSERT_EQ(result.root->childNodes.size(), 1u);
    EXPECT_EQ(result.root->childNodes[0].kind, XmlNode::Kind::Text);
    EXPECT_EQ(result.root->childNodes[0].value, "  ");
    EXPECT_EQ(result.root->findAttributeNs("http://www.w3.org/XML/1998/namespace", "space")[0], "preserve");
  }
  {
    const XmlParseResult result = parse(lineEnd, 512, true);
    ASSERT_NE(result.root, nullptr);
    EXPECT_EQ(result.root->text(), "\n");
  }
  for (const std::string& text : {preserved, lineEnd}) {
    const XmlParseResult result = parse(text, 512, false);
    ASSERT_NE(result.root, nullptr);
    EXPECT_TRUE(result.root->childNodes.empty()) << text;
  }
  // Content that is not only whitespace is kept either way, and attribute values are untouched.
  const XmlParseResult mixed = parse("<t a=' \t '> x </t>", 512, true);
  ASSERT_NE(mixed.root, nullptr);
  EXPECT_EQ(mixed.root->text(), " x ");
  EXPECT_EQ(mixed.root->attribute("a"), " \t ");
}

TEST(ParseXml, Utf16AndRepairedBytes) {
  const std::string utf8 = "<a x='\xC3\xB1'>\xE2\x82\xAC</a>";
  std::string utf16 = "\xFF\xFE";
  for (const char16_t unit : std::u16string(u"<a x='ñ'>€</a>")) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  std::string utf16be = "\xFE\xFF";
  for (const char16_t unit : std::u16string(u"<a x='ñ'>€</a>")) {
    utf16be += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit & 0xFF);
  }
  for (const std::string& text : {utf8, "\xEF\xBB\xBF" + utf8, utf16, utf16be}) {
    const XmlParseResult result = parse(text);
    ASSERT_NE(result.root, nullptr) << result.message;
    EXPECT_EQ(result.root->attribute("x"), "\xC3\xB1");
    EXPECT_EQ(result.root->text(), "\xE2\x82\xAC");
  }
  const XmlParseResult latin = parse("<a>caf\xE9</a>");
  ASSERT_NE(latin.root, nullptr);
  EXPECT_EQ(latin.root->text(), "caf\xEF\xBF\xBD");
}

TEST(ParseXml, SpanishLettersInNames) {
  const XmlParseResult result = parse("<año mañana='1'><niño>x</niño></año>");
  ASSERT_NE(result.root, nullptr) << result.message;
  EXPECT_EQ(result.root->localName, "año");
  EXPECT_EQ(result.root->attribute("mañana"), "1");
  ASSERT_NE(result.root->firstChild("niño"), nullptr);
  EXPECT_EQ(result.root->firstChild("niño")->text(), "x");
}

TEST(ParseXml, Namespaces) {
  const XmlParseResult result = parse("<x:a xmlns:x='u' x:b='1' c='2'/>");
  ASSERT_NE(result.root, nullptr);
  const XmlNode& a = *result.root;
  EXPECT_EQ(a.namespaceUri, "u");
  EXPECT_EQ(a.localName, "a");
  EXPECT_EQ(a.qualifiedName, "x:a");
  ASSERT_EQ(a.attributes.size(), 3u);
  EXPECT_EQ(a.attributes[0].namespaceUri, "");  // the declaration itself
  EXPECT_EQ(a.attributes[1].namespaceUri, "u");
  EXPECT_EQ(a.attributes[1].localName, "b");
  EXPECT_EQ(a.attributes[2].namespaceUri, "");
  EXPECT_EQ(a.findAttribute("x"), nullptr);
  ASSERT_NE(a.findAttributeByQName("xmlns:x"), nullptr);
  EXPECT_EQ(*a.findAttributeByQName("xmlns:x"), "u");
  ASSERT_NE(a.findAttributeNs("u", "b"), nullptr);
  EXPECT_EQ(*a.findAttributeNs("u", "b"), "1");
  EXPECT_EQ(a.findAttributeNs("", "b"), nullptr);
  EXPECT_EQ(a.attribute("c"), "2");

  EXPECT_EQ(parse("<a xmlns='u'/>").root->namespaceUri, "u");

  // Scopes nest, a redeclaration wins below it, an unbound prefix gives no namespace.
  const XmlParseResult nested = parse(
      "<r xmlns='d' xmlns:p='one'><p:a/><b xmlns:p='two'><p:c/></b><q:e/><f xmlns=''/></r>");
  ASSERT_NE(nested.root, nullptr) << nested.message;
  const std::vector<const XmlNode*> children = nested.root->childElements();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(nested.root->namespaceUri, "d");
  EXPECT_EQ(children[0]->namespaceUri, "one");
  EXPECT_EQ(children[1]->namespaceUri, "d");
  EXPECT_EQ(children[1]->firstChild("c")->namespaceUri, "two");
  EXPECT_EQ(children[2]->namespaceUri, "");
  EXPECT_EQ(children[2]->localName, "e");
  EXPECT_EQ(children[3]->namespaceUri, "");
}

TEST(ParseXml, TreeAndLookups) {
  const XmlParseResult result = parse("<r><a k='1'>x<b>y</b></a>t<a k='2'/><c/><a k='3'>z</a></r>");
  ASSERT_NE(result.root, nullptr);
  const XmlNode& r = *result.root;
  ASSERT_EQ(r.childNodes.size(), 5u);
  EXPECT_EQ(r.childNodes[1].kind, XmlNode::Kind::Text);
  EXPECT_EQ(r.text(), "xytz");
  const std::vector<const XmlNode*> as = r.children("a");
  ASSERT_EQ(as.size(), 3u);
  EXPECT_EQ(as[0]->attribute("k"), "1");
  EXPECT_EQ(as[2]->attribute("k"), "3");
  EXPECT_EQ(r.firstChild("a"), as[0]);
  EXPECT_EQ(r.firstChild("missing"), nullptr);
  EXPECT_EQ(r.childElements().size(), 4u);
  EXPECT_EQ(as[0]->attribute("missing"), "");
  for (const XmlNode& child : r.childNodes) EXPECT_EQ(child.parent, &r);
  EXPECT_EQ(as[0]->firstChild("b")->parent, as[0]);

  // A text node answers nothing.
  const XmlNode& textNode = r.childNodes[1];
  EXPECT_EQ(textNode.firstChild("a"), nullptr);
  EXPECT_EQ(textNode.text(), "");
  EXPECT_TRUE(textNode.childElements().empty());
}

TEST(ParseXml, BoolAttribute) {
  const XmlParseResult result = parse("<a p='1' q='true' r='TRUE' s=' 1' t='yes' u='0'/>");
  ASSERT_NE(result.root, nullptr);
  EXPECT_TRUE(result.root->boolAttribute("p"));
  EXPECT_TRUE(result.root->boolAttribute("q"));
  for (const char* name : {"r", "s", "t", "u", "absent"}) EXPECT_FALSE(result.root->boolAttribute(name)) << name;
}

TEST(ParseXml, ManyAttributesKeepTheirOrder) {
  std::string text = "<a";
  for (int i = 0; i < 100; ++i) text += " n" + std::to_string(i) + "='" + std::to_string(i * 7) + "'";
  text += "/>";
  const XmlParseResult result = parse(text);
  ASSERT_NE(result.root, nullptr);
  ASSERT_EQ(result.root->attributes.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(result.root->attributes[static_cast<std::size_t>(i)].qualifiedName, "n" + std::to_string(i));
    EXPECT_EQ(result.root->attributes[static_cast<std::size_t>(i)].value, std::to_string(i * 7));
  }
}

// Inputs built to make the XML parser recurse without end or work quadratically must be refused
// quickly instead.
TEST(ParseXml, HostileInputsAreRefusedQuickly) {
  const auto nested = [](std::string_view open, int count, std::string_view close) {
    std::string text(open);
    for (int i = 0; i < count; ++i) text += "<b>";
    text += close;
    return text;
  };
  std::vector<std::string> hostile = {
      // Quotes and comments that a tag walk reads differently from the parser.
      nested("<r><a \">", 200000, "\"></a></r>"),
      nested("<r></a \">", 200000, "\"></r>"),
      nested("<r><a <!-- ' -->>", 200000, "'></a></r>"),
      nested("<r><?x > <a ' ?>", 200000, "'></a></r>"),
  };
  std::string names = "<r>";
  for (int i = 0; i < 60000; ++i) names += "<n" + std::to_string(i) + "/>";
  hostile.push_back(names + "</r>");
  std::string references = "<r a='";
  for (int i = 0; i < 60000; ++i) references += "xxxxxxxxxxxxxxxxxxxxxxxxx&amp;";
  hostile.push_back(references + "'/>");

  for (const std::string& text : hostile) {
    const auto started = std::chrono::steady_clock::now();
    const XmlParseResult result = parse(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(result.root, nullptr) << text.substr(0, 40);
    EXPECT_NE(result.errorCode, 0) << text.substr(0, 40);
    EXPECT_LT(seconds, 5.0) << text.substr(0, 40);
  }
}

TEST(XmlEscape, DropsControlsAndEscapesSpecials) {
  EXPECT_EQ(xmlEscape(std::string_view("a\x01<\x7F", 4), true), "a&lt;");
  EXPECT_EQ(xmlEscape(std::string_view("a\x01<\x7F", 4), false), "a&lt;\x7F");
  EXPECT_EQ(xmlEscape("&<>\"'", false), "&amp;&lt;&gt;&quot;&apos;");
  EXPECT_EQ(xmlEscape(std::string_view("\t\n\r\0x", 5), false), "\t\n\rx");
  EXPECT_EQ(xmlEscape("ñ\xFF", false), "ñ\xEF\xBF\xBD");
  // The noncharacters U+FFFE and U+FFFF are not XML characters; their neighbours are.
  EXPECT_EQ(xmlEscape("a\uFFFEb\uFFFFc\uFFFD\uFFFC", false), "abc\uFFFD\uFFFC");
}

TEST(XmlText, OuterWhitespace) {
  EXPECT_TRUE(hasOuterWhitespace(" x"));
  EXPECT_TRUE(hasOuterWhitespace("x\n"));
  EXPECT_TRUE(hasOuterWhitespace("\vx"));
  EXPECT_TRUE(hasOuterWhitespace(std::string_view("x\0", 2)));
  EXPECT_FALSE(hasOuterWhitespace("\fx"));
  EXPECT_FALSE(hasOuterWhitespace("x"));
  EXPECT_FALSE(hasOuterWhitespace(""));
}

TEST(XmlText, DoctypeOrEntity) {
  EXPECT_TRUE(hasDoctypeOrEntity("<?xml?><!DOCTYPE a><a/>"));
  EXPECT_TRUE(hasDoctypeOrEntity("<a><!--<!doctype--></a>"));
  EXPECT_TRUE(hasDoctypeOrEntity("<!EnTiTy"));
  EXPECT_FALSE(hasDoctypeOrEntity("<! DOCTYPE a>"));
  EXPECT_FALSE(hasDoctypeOrEntity("<!DOCTYP"));
  EXPECT_FALSE(hasDoctypeOrEntity("DOCTYPE"));
}

}  // namespace
}  // namespace brivane::io
