// The bound on a tree's memory: parts as writers make them, however large, stay within twenty times
// their size, and a text of many tiny elements is refused at the bound instead of being built. The
// names the nodes share stay each node's own when one is changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/xml/parse.h"

namespace brivane::io {
namespace {

// Both bound tests multiply the length in bytes of their own text by this factor, so a change to
// it moves what must be accepted and what must be refused together.
constexpr std::uint64_t kTimesItsSize = 20;

// Every parse of this file goes through here, so two calls with the same text differ in the bound
// alone. A bound of 0 switches the check off, which is how the tests below get a tree whatever its
// size.
XmlParseResult parseBounded(const std::string& text, std::uint64_t bound) {
  XmlParseLimits limits{512, true};
  limits.maxTreeBytes = bound;
  return parseXml(text, limits);
}

// Calls item with 0 up to count - 1 and joins the results in that order; a count of 0 gives an
// empty string. Callers that need numbering from 1 add the one themselves.
std::string repeated(int count, const std::function<std::string(int)>& item) {
  std::string text;
  for (int i = 0; i < count; ++i) text += item(i);
  return text;
}

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

TEST(XmlTreeBound, PartsAsWritersMakeThemStayWithinTwentyTimesTheirSize) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"notes with a run of properties each, as this program writes them",
       "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors><commentList>" +
           repeated(3000, [](int i) {
             // Cell references need rows from 1, so the index 0 becomes A1 and 2999 becomes A3000,
             // while the text keeps the index as it is: n0 to n2999.
             return "<comment ref=\"A" + std::to_string(i + 1) + "\" authorId=\"0\"><text><r><rPr><sz val=\"9\"/>"
                    "<rFont val=\"Tahoma\"/></rPr><t>n" + std::to_string(i) + "</t></r></text></comment>";
           }) +
           "</commentList></comments>"},
      {"notes of plain text",
       "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors><commentList>" +
           repeated(3000, [](int i) {
             return "<comment ref=\"B" + std::to_string(i + 1) + "\" authorId=\"0\"><text><t>x</t></text></comment>";
           }) +
           "</commentList></comments>"},
      {"notes of an author's name in bold and the text, with every property",
       "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors><commentList>" +
           repeated(2000, [](int i) {
             // Both runs of the note use this same list of properties; the first only puts a bold
             // element before it.
             const std::string font = "<sz val=\"9\"/><color indexed=\"81\"/><rFont val=\"Tahoma\"/><family val=\"2\"/>";
             return "<comment ref=\"C" + std::to_string(i + 1) + "\" authorId=\"0\" shapeId=\"0\"><text><r><rPr><b/>" +
                    font + "</rPr><t>Ana:</t></r><r><rPr>" + font + "</rPr><t xml:space=\"preserve\">\nnota</t></r>"
                    "</text></comment>";
           }) +
           "</commentList></comments>"},
      {"defined names",
       "<workbook xmlns=\"" + kMain + "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\"/></sheets><definedNames>" +
           repeated(5000, [](int i) {
             return "<definedName name=\"N" + std::to_string(i) + "\">Hoja1!$A$1</definedName>";
           }) +
           "</definedNames></workbook>"},
      {"a table of 16,384 columns",
       "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:XFD2\"><tableColumns count=\"16384\">" +
           repeated(16384, [](int i) {
             // The ids run from 1 to 16384, which agrees with the count attribute and with the
             // last column, XFD, of the table's range.
             return "<tableColumn id=\"" + std::to_string(i + 1) + "\" name=\"C" + std::to_string(i + 1) + "\"/>";
           }) +
           "</tableColumns></table>"},
      {"relationships",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           repeated(3000, [](int i) {
             return "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + std::to_string(i) +
                    ".xml\"/>";
           }) +
           "</Relationships>"},
  };
  for (const auto& c : cases) {
    // The bound follows the length of each case, so a part of 100,000 bytes may take 2,000,000 for
    // its tree. The cases therefore test the cost per byte, and more repetitions do not loosen or
    // tighten them much.
    const XmlParseResult result = parseBounded(c.text, kTimesItsSize * c.text.size());
    EXPECT_EQ(result.errorCode, 0) << c.what;
    EXPECT_NE(result.root, nullptr) << c.what;
  }
}

TEST(XmlTreeBound, AFloodOfTinyElementsIsRefusedAtTheBound) {
  // What makes these texts costly is how few bytes buy a node. At twenty times the size, an
  // element of 4 bytes such as <a/> brings 80 bytes of allowance, <a b=''/> with 9 brings 180, and
  // <a>x</a> with 8 brings 160.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty elements", "<r xmlns=\"" + kMain + "\">" + repeated(200'000, [](int) { return "<a/>"; }) + "</r>"},
      {"empty elements of an empty attribute", "<r>" + repeated(100'000, [](int) { return "<a b=''/>"; }) + "</r>"},
      {"elements of one character", "<r>" + repeated(100'000, [](int) { return "<a>x</a>"; }) + "</r>"},
  };
  for (const auto& c : cases) {
    const XmlParseResult refused = parseBounded(c.text, kTimesItsSize * c.text.size());
    // Code 6 is the refusal for the bound, and the null root shows that no half-built tree is
    // handed out with it.
    EXPECT_EQ(refused.errorCode, 6) << c.what;
    EXPECT_EQ(refused.root, nullptr) << c.what;
    // Without the bound the same text is a tree like any other.
    const XmlParseResult built = parseBounded(c.text, 0);
    EXPECT_EQ(built.errorCode, 0) << c.what;
    EXPECT_NE(built.root, nullptr) << c.what;
  }
}

// The nodes of a tree share their names; a copy whose name is changed, or a name given new text, leaves
// every other node with its own.
TEST(XmlTreeNames, ChangingOneNodesNameLeavesTheOthersTheirs) {
  // The two x:a elements agree in local name, qualified name and namespace, so all three can be
  // shared between them; b stands apart, without a prefix.
  const XmlParseResult result = parseBounded("<r xmlns:x='u'><x:a/><x:a/><b/></r>", 0);
  // This has to stop the test, since the next line dereferences the root.
  ASSERT_NE(result.root, nullptr) << result.message;
  const std::vector<XmlNode>& children = result.root->childNodes;
  ASSERT_EQ(children.size(), 3u);

  // Each name of the copy is changed by a different route: assignment of a literal, assign(), and
  // assignment of a std::string. Every route has to detach the copy from the shared text before
  // writing.
  XmlNode copy = children[0];
  copy.localName = "c";
  copy.qualifiedName.assign("x:c");
  copy.namespaceUri = std::string("v");
  EXPECT_EQ(copy.localName, "c");
  EXPECT_EQ(copy.qualifiedName, "x:c");
  EXPECT_EQ(copy.namespaceUri, "v");
  // Index 0 is the node the copy was made from, and index 1 is a sibling with equal names that was
  // never copied; a write into shared text could show in either.
  for (const std::size_t i : {0u, 1u}) {
    EXPECT_EQ(children[i].localName, "a");
    EXPECT_EQ(children[i].qualifiedName, "x:a");
    EXPECT_EQ(children[i].namespaceUri, "u");
  }

  XmlName name = children[2].localName;
  name.clear();
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(children[2].localName, "b");
  // Taking the name from the node again matters: after clear() the variable no longer holds the
  // node's text, and assign() would be tried on an empty name instead of a shared one.
  name = children[2].localName;
  name.assign("d");
  EXPECT_EQ(children[2].localName, "b");
  // The lookup by name must still match the original text, and the comparison is of addresses:
  // firstChild returns the node inside childNodes, not a copy.
  EXPECT_EQ(result.root->firstChild("b"), &children[2]);
}

}  // namespace
}  // namespace brivane::io
