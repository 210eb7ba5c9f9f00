/*
 * Feeds small and large documents to parseXml and checks both sides of its answer: the error code
 * with its message, and the tree under root. The ParseXml tests go through the parse helper, which
 * fills in the limits, and then walk the tree with the lookups of XmlNode. Tests that take
 * pointers into the tree keep the result in a local while they use them. The last tests check two
 * helpers that judge a plain string without building a tree.
 */
#include "io/xml/node.h"
#include "io/xml/parse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace brivane::io {
namespace {

// The defaults are 512 levels of nesting and no protection of whitespace-only content. Tests of
// either limit pass their own values, which fill XmlParseLimits in the order depth, protection.
XmlParseResult parse(std::string_view text, std::int64_t maxDepth = 512, bool protect = false) {
  return parseXml(text, XmlParseLimits{maxDepth, protect});
}

// The rows group by code: 1 for an empty or blank text, 2 for a DOCTYPE or ENTITY opening, 3 for a
// reference that cannot be decoded, 4 for nesting past the limit and 5 for other malformed input.
// Code 2 comes up even when the opening stands inside a comment or a CDATA section, where it would
// declare nothing.
TEST(ParseXml, ErrorCodes) {
  struct Case {
    std::string text;
    std::int32_t code;
    // Used by the rows that give just a text and a code; the two nesting rows pass 2 instead.
    std::int64_t maxDepth = 512;
  };
  // References are held to a length: with ten decimal digits, or an x and nine hex digits, the ';'
  // stands 12 characters after the '&' and the row passes, while eleven digits give code 3. The
  // number 1114112 is 0x110000, one past the last code point. At a depth limit of 2, a
  // self-closing <c/> under two open elements still passes, but <c></c> opens a third level and
  // gives 4.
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
      {"<a>&#x000000041;</a>", 0},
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
    // A root exists exactly when the code is 0, so no failure hands back a partial tree.
    EXPECT_EQ(result.root != nullptr, c.code == 0) << c.text;
    // Codes 1 to 4 say all there is to say and leave the message empty; code 5 covers many faults
    // and needs its text.
    if (c.code >= 1 && c.code <= 4) {
      EXPECT_EQ(result.message, "") << c.text;
    }
  }
  EXPECT_EQ(parse("<a/><b/>").message, "content outside the document element");
}

TEST(ParseXml, ReferencesDecode) {
  // Named, decimal and hexadecimal references decode alike in attribute values and in text: 0x41
  // and 65 are both "A". The decoded "<" and "&" are plain characters and open no markup.
  const XmlParseResult result = parse("<a x='&amp;&lt;&#x41;'>&#65;&gt;&quot;&apos;</a>");
  ASSERT_EQ(result.errorCode, 0);
  EXPECT_EQ(result.root->attribute("x"), "&<A");
  EXPECT_EQ(result.root->text(), "A>\"'");
}

// The rows are a mismatched end tag, a repeated attribute, no space between attributes, an element
// left open, a raw "<" in a value and crossed tags.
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
  // Instructions stand before, inside and after the root, and none becomes a node. The lone space
  // between two of them survives because it joins "x" and "y" into one text that is not blank.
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
  // A null parent marks the root, so a walk upwards can stop there.
  EXPECT_EQ(result.root->parent, nullptr);
}

// Protection is the caller's choice: the document's own xml:space='preserve' does not keep the two
// spaces when the flag is off, as the loop over both texts shows.
TEST(ParseXml, WhitespaceProtection) {
  const std::string preserved = "<t xml:space='preserve'>  </t>";
  const std::string lineEnd = "<t>\r\n</t>";
  {
    const XmlParseResult result = parse(preserved, 512, true);
    ASSERT_NE(result.root, nullptr);
    ASSERT_EQ(result.root->childNodes.size(), 1u);
    EXPECT_EQ(result.root->childNodes[0].kind, XmlNode::Kind::Text);
    EXPECT_EQ(result.root->childNodes[0].value, "  ");
    // The lookup returns a pointer to the value, so [0] reads the whole string and not its first
    // character. The xml prefix resolves here without a declaration in the document.
    EXPECT_EQ(result.root->findAttributeNs("http://www.w3.org/XML/1998/namespace", "space")[0], "preserve");
  }
  {
    const XmlParseResult result = parse(lineEnd, 512, true);
    ASSERT_NE(result.root, nullptr);
    // The CR LF pair counts as one line end and reaches the tree as a single LF.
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
  // Each character of this text fits in one UTF-16 unit, so splitting units into bytes is enough.
  // Low byte first matches the FF FE mark: U+20AC is written as AC 20, and in the loop below as 20
  // AC.
  for (const char16_t unit : std::u16string(u"<a x='ñ'>€</a>")) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  std::string utf16be = "\xFE\xFF";
  for (const char16_t unit : std::u16string(u"<a x='ñ'>€</a>")) {
    utf16be += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit & 0xFF);
  }
  // The same document in four forms must give the same UTF-8 values, and the byte order mark must
  // not count as content before the root.
  for (const std::string& text : {utf8, "\xEF\xBB\xBF" + utf8, utf16, utf16be}) {
    const XmlParseResult result = parse(text);
    ASSERT_NE(result.root, nullptr) << result.message;
    EXPECT_EQ(result.root->attribute("x"), "\xC3\xB1");
    EXPECT_EQ(result.root->text(), "\xE2\x82\xAC");
  }
  // A lone E9 is no complete UTF-8 sequence. It is replaced by U+FFFD, the bytes EF BF BD, and the
  // parse goes on, whereas the pull scanner refuses such a byte.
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

// Declarations stay in the attribute list next to ordinary attributes but carry no namespace
// themselves. An attribute without a prefix has no namespace either.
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
  // Lookup by plain name does not take xmlns:x for an attribute called "x"; the full qualified
  // name is needed to reach the declaration.
  EXPECT_EQ(a.findAttribute("x"), nullptr);
  ASSERT_NE(a.findAttributeByQName("xmlns:x"), nullptr);
  EXPECT_EQ(*a.findAttributeByQName("xmlns:x"), "u");
  ASSERT_NE(a.findAttributeNs("u", "b"), nullptr);
  EXPECT_EQ(*a.findAttributeNs("u", "b"), "1");
  // An empty namespace means "in none" and is no wildcard, so the attribute bound to "u" is not
  // found.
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
  // firstChild goes by local name: "c" finds the element written p:c. The nearer declaration gives
  // it "two" where its uncle p:a has "one".
  EXPECT_EQ(children[1]->firstChild("c")->namespaceUri, "two");
  // An undeclared prefix is no error: the name is still split at the colon and the namespace is
  // left empty.
  EXPECT_EQ(children[2]->namespaceUri, "");
  EXPECT_EQ(children[2]->localName, "e");
  // xmlns='' cancels the inherited default "d" for the element that carries it.
  EXPECT_EQ(children[3]->namespaceUri, "");

  // A declaration ends with its element, self-closing or not.
  const XmlParseResult ended = parse("<r xmlns:p='one'><a xmlns:p='two'/><b xmlns:q='x'><q:c/></b><p:d/><q:e/></r>");
  ASSERT_NE(ended.root, nullptr) << ended.message;
  EXPECT_EQ(ended.root->firstChild("b")->firstChild("c")->namespaceUri, "x");
  // The element before it bound p to "two" and closed itself, so p means "one" again here. The q
  // of <b> is gone in the same way for the last element.
  EXPECT_EQ(ended.root->firstChild("d")->namespaceUri, "one");
  EXPECT_EQ(ended.root->firstChild("e")->namespaceUri, "");
}

TEST(ParseXml, TreeAndLookups) {
  const XmlParseResult result = parse("<r><a k='1'>x<b>y</b></a>t<a k='2'/><c/><a k='3'>z</a></r>");
  ASSERT_NE(result.root, nullptr);
  const XmlNode& r = *result.root;
  // Three <a>, one <c> and the text "t" between them make five nodes; childElements leaves the
  // text out and gives four.
  ASSERT_EQ(r.childNodes.size(), 5u);
  EXPECT_EQ(r.childNodes[1].kind, XmlNode::Kind::Text);
  // text() gathers from all depths in document order: "x" and "y" from the first <a>, then the
  // root's own "t", then "z".
  EXPECT_EQ(r.text(), "xytz");
  const std::vector<const XmlNode*> as = r.children("a");
  ASSERT_EQ(as.size(), 3u);
  EXPECT_EQ(as[0]->attribute("k"), "1");
  EXPECT_EQ(as[2]->attribute("k"), "3");
  EXPECT_EQ(r.firstChild("a"), as[0]);
  EXPECT_EQ(r.firstChild("missing"), nullptr);
  EXPECT_EQ(r.childElements().size(), 4u);
  // attribute() cannot tell a missing attribute from an empty one; findAttribute, which gives
  // null, can.
  EXPECT_EQ(as[0]->attribute("missing"), "");
  for (const XmlNode& child : r.childNodes) EXPECT_EQ(child.parent, &r);
  EXPECT_EQ(as[0]->firstChild("b")->parent, as[0]);

  // A text node answers nothing.
  const XmlNode& textNode = r.childNodes[1];
  EXPECT_EQ(textNode.firstChild("a"), nullptr);
  EXPECT_EQ(textNode.text(), "");
  EXPECT_TRUE(textNode.childElements().empty());
}

// Just "1" and "true" count as true, compared exactly: capitals, a leading space, other words and
// a missing attribute are all false.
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
  // Puts 200000 opening <b> tags, 600000 characters, between a beginning and an end, far past the
  // default depth of 512.
  const auto nested = [](std::string_view open, int count, std::string_view close) {
    std::string text(open);
    for (int i = 0; i < count; ++i) text += "<b>";
    text += close;
    return text;
  };
  const std::vector<std::string> hostile = {
      // Quotes and comments that a tag walk reads differently from the parser.
      nested("<r><a \">", 200000, "\"></a></r>"),
      nested("<r></a \">", 200000, "\"></r>"),
      nested("<r><a <!-- ' -->>", 200000, "'></a></r>"),
      nested("<r><?x > <a ' ?>", 200000, "'></a></r>"),
  };
  for (const std::string& text : hostile) {
    const auto started = std::chrono::steady_clock::now();
    const XmlParseResult result = parse(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Which code refuses the text is left open. The message shows 40 characters because the whole
    // input would flood the log.
    EXPECT_EQ(result.root, nullptr) << text.substr(0, 40);
    EXPECT_NE(result.errorCode, 0) << text.substr(0, 40);
    EXPECT_LT(seconds, 5.0) << text.substr(0, 40);
  }
}

// Many distinct names, attribute values dense with references and many namespace declarations are
// well formed, and read whole.
TEST(ParseXml, LargeNameSetsReferencesAndDeclarationsAreRead) {
  std::string names = "<r>";
  for (int i = 0; i < 60000; ++i) names += "<n" + std::to_string(i) + "/>";
  const XmlParseResult named = parse(names + "</r>");
  ASSERT_NE(named.root, nullptr) << named.message;
  ASSERT_EQ(named.root->childNodes.size(), 60000u);
  EXPECT_EQ(named.root->childNodes[59999].qualifiedName, "n59999");

  // Each round adds 25 letters and one reference, which decodes to a single "&", so the value
  // grows by 26 characters a round.
  std::string references = "<r a='";
  for (int i = 0; i < 60000; ++i) references += "xxxxxxxxxxxxxxxxxxxxxxxxx&amp;";
  const XmlParseResult referenced = parse(references + "'/>");
  ASSERT_NE(referenced.root, nullptr) << referenced.message;
  const std::string value = referenced.root->attribute("a");
  EXPECT_EQ(value.size(), 60000u * 26);
  // The last 27 characters are the "&" of the round before, 25 letters and the final "&", which
  // shows that nothing was lost or shifted at the end.
  EXPECT_EQ(value.substr(value.size() - 27), "&xxxxxxxxxxxxxxxxxxxxxxxxx&");

  // Every child declares a prefix of its own besides the root's many.
  std::string declared = "<r";
  for (int i = 0; i < 20000; ++i) declared += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i) + "'";
  declared += ">";
  // Child i takes its element name from the root's prefix p<i> and its attribute from a q that it
  // declares itself, bound to a new value each time.
  for (int i = 0; i < 20000; ++i) declared += "<p" + std::to_string(i) + ":c xmlns:q='v" + std::to_string(i) + "' q:a='1'/>";
  const XmlParseResult scoped = parse(declared + "</r>");
  ASSERT_NE(scoped.root, nullptr) << scoped.message;
  ASSERT_EQ(scoped.root->childNodes.size(), 20000u);
  // The first, a middle and the last child stand for the rest. Index 1 is q:a, since the
  // declaration of q comes first in the list.
  for (const std::size_t i : {std::size_t{0}, std::size_t{12345}, std::size_t{19999}}) {
    const XmlNode& child = scoped.root->childNodes[i];
    EXPECT_EQ(child.namespaceUri, "u" + std::to_string(i));
    EXPECT_EQ(child.attributes[1].namespaceUri, "v" + std::to_string(i));
  }
}

// Text split by comments and processing instructions is one text; text of nothing but XML white space
// between elements is left out; whitespace-only content is kept with protection on. Other spaces are
// characters like any other.
TEST(ParseXml, TextBlocksAndWhitespace) {
  struct Case {
    std::string text;
    bool protect;
    std::vector<std::string> texts;  // the root's text children in order
  };
  // Protection keeps blank text that is the whole content of an element, not the indentation
  // between child elements, and blanks beside a CDATA section are dropped too. In the CR,
  // instruction, LF row the two characters are not adjacent, so each becomes a line end of its own
  // and the text is two LFs.
  const std::vector<Case> cases = {
      {"<a>x<!--c-->y<?p q?>z</a>", false, {"xyz"}},
      {"<a>x<!--c-->y<?p q?>z</a>", true, {"xyz"}},
      {"<a> <b/>\n\t<c/>\r\n</a>", false, {}},
      {"<a> <b/>\n\t<c/>\r\n</a>", true, {}},
      {"<a> x <b/></a>", false, {" x "}},
      {"<a> <!--c-->\t</a>", false, {}},
      {"<a> <!--c-->\t</a>", true, {" \t"}},
      {"<a>\r<?p?>\n</a>", true, {"\n\n"}},
      // White space written as a reference is content only where whitespace content is kept.
      {"<a>&#32;<b/>&#10;</a>", false, {}},
      {"<a>&#32;<b/>&#10;</a>", true, {" ", "\n"}},
      // A CDATA section is a text of its own, blank or not; an empty one splits nothing.
      {"<a> <![CDATA[ ]]> </a>", false, {" "}},
      {"<a> <![CDATA[ ]]> </a>", true, {" "}},
      {"<a>x<![CDATA[]]>\t</a>", false, {"x\t"}},
      {"<a>x<![CDATA[y]]>z</a>", false, {"x", "y", "z"}},
      // Spaces that are not XML white space: ideographic space, em space, line separator.
      {"<a>\u3000</a>", false, {"\u3000"}},
      {"<a>\u2003\u2028<b/></a>", true, {"\u2003\u2028"}},
  };
  for (const Case& c : cases) {
    const XmlParseResult result = parse(c.text, 512, c.protect);
    ASSERT_NE(result.root, nullptr) << c.text << ": " << result.message;
    std::vector<std::string> texts;
    // Element children are skipped, so a row fixes the texts and their order but not where they
    // stand among the elements.
    for (const XmlNode& child : result.root->childNodes) {
      if (!child.isElement()) texts.push_back(child.value);
    }
    EXPECT_EQ(texts, c.texts) << c.text << (c.protect ? " (protected)" : "");
  }
}

// Children are placed as their parents end, in vectors of any size: every parent pointer must name
// the node that holds the child.
TEST(ParseXml, ParentsOfAWideTree) {
  // Each round adds six nodes: <a>, its "t", <b>, <c/>, "u" and the "v" after it. That gives the
  // 18000 checked below.
  std::string text = "<r>";
  for (int i = 0; i < 3000; ++i) text += "<a>t<b><c/>u</b></a>v";
  const XmlParseResult result = parse(text + "</r>");
  ASSERT_NE(result.root, nullptr) << result.message;
  std::size_t checked = 0;
  // A lambda has no name to call itself by, so it is handed to itself as an argument. The return
  // type is spelled out because the body calls it before a type could be deduced.
  const auto check = [&](const auto& self, const XmlNode& node) -> void {
    for (const XmlNode& child : node.childNodes) {
      // Addresses are compared, so a node moved after its children were given their parent would
      // fail here.
      EXPECT_EQ(child.parent, &node);
      ++checked;
      self(self, child);
    }
  };
  check(check, *result.root);
  EXPECT_EQ(checked, 3000u * 6);
}

TEST(ParseXml, DeclaredEncodingIsNotConsulted) {
  // The bytes are UTF-8 whatever the declaration says; callers convert before parsing.
  const XmlParseResult result = parse("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xB1</a>");
  ASSERT_NE(result.root, nullptr) << result.message;
  // Read as ISO-8859-1, these two bytes would be two characters and come back as four bytes.
  EXPECT_EQ(result.root->text(), "\xC3\xB1");
}

// NUL and vertical tab count as outer whitespace while form feed does not. The NUL row gives its
// length, since a plain literal would end before it.
TEST(XmlText, OuterWhitespace) {
  EXPECT_TRUE(hasOuterWhitespace(" x"));
  EXPECT_TRUE(hasOuterWhitespace("x\n"));
  EXPECT_TRUE(hasOuterWhitespace("\vx"));
  EXPECT_TRUE(hasOuterWhitespace(std::string_view("x\0", 2)));
  EXPECT_FALSE(hasOuterWhitespace("\fx"));
  EXPECT_FALSE(hasOuterWhitespace("x"));
  EXPECT_FALSE(hasOuterWhitespace(""));
}

// A search of the raw text, blind to case and to comments, that asks for nothing after the word.
// The "<!" must touch a complete word, so a space or a missing last letter makes it false.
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
