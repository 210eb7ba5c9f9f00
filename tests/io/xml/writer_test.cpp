/*
 * Compares the exact bytes that the XML writer produces for tags, attributes, integers and escaped
 * text, then has an outside reader check them. The comparisons build a document call by call and
 * look at the accumulated output. The last test writes the document to a temporary file and runs
 * xmllint on it through a shell, and it is skipped where that command is not installed.
 */
#include "io/xml/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "io/file_fixture.h"

namespace brivane::io {
namespace {

// The static local runs the command once per process and keeps the answer for later calls. Only an
// exit status of 0 counts as present.
bool haveXmllint() {
  static const bool present = std::system("xmllint --version >/dev/null 2>&1") == 0;
  return present;
}

// What libxml2 reads for an XPath string expression over the document (xmllint ends it with a line feed).
std::string xmllintString(const std::string& document, const std::string& expression) {
  fixture::TempDir dir;
  fixture::writeBytes(dir / "doc.xml", document);
  // The expression is placed between single quotes of a shell command, so it must not contain a
  // single quote itself. Error output is discarded, which means a failed read shows up as an empty
  // or wrong string in the caller's comparison.
  const std::string command =
      "xmllint --nonet --xpath '" + expression + "' '" + (dir / "doc.xml").string() + "' 2>/dev/null";
  std::string output;
  // If the pipe cannot be opened the function returns an empty string and does not fail by itself.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  // Just one line feed is removed, the one xmllint adds, so a value that ends in a line feed of
  // its own keeps it.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

TEST(XmlWriter, TagsAttributesAndText) {
  XmlWriter xml;
  xml.declaration(true);
  // Attribute values come as strings, as signed integers and as unsigned 64-bit integers in one
  // list; the integers are written as plain decimal digits.
  xml.startElement("sst", {{"xmlns", "urn:x"}, {"count", 3}, {"uniqueCount", std::uint64_t{2}}});
  xml.startElement("si");
  xml.startElement("t", {{"xml:space", "preserve"}});
  xml.text(" a&b ");
  xml.endElement("t");
  xml.endElement("si");
  xml.emptyElement("c", {{"r", "A1"}, {"s", -1}});
  xml.emptyElement("br");
  xml.raw("\n");
  xml.textElement("v", "1<2");
  xml.endElement("sst");
  EXPECT_EQ(xml.output(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<sst xmlns=\"urn:x\" count=\"3\" uniqueCount=\"2\"><si><t xml:space=\"preserve\"> a&amp;b </t></si>"
            "<c r=\"A1\" s=\"-1\"/><br/>\n<v>1&lt;2</v></sst>");

  XmlWriter plain;
  plain.declaration(false);
  // take() hands over the text and leaves the writer empty, which the size of 0 on the next line
  // confirms.
  EXPECT_EQ(plain.take(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  EXPECT_EQ(plain.size(), 0u);
}

TEST(XmlWriter, IntegerAttributesAtTheirLimits) {
  XmlWriter xml;
  // The smallest signed value has no positive counterpart in 64 bits, so it cannot be negated
  // before printing, and the largest unsigned one does not fit a signed type. Each is 20
  // characters long.
  const std::vector<XmlWriter::Attribute> attributes = {
      {"a", std::numeric_limits<std::int64_t>::min()},
      {"b", std::numeric_limits<std::uint64_t>::max()},
      {"c", 0},
  };
  xml.emptyElement("x", attributes);
  EXPECT_EQ(xml.output(), "<x a=\"-9223372036854775808\" b=\"18446744073709551615\" c=\"0\"/>");
}

TEST(XmlWriter, EscapingOfTextAndAttributes) {
  struct Case {
    std::string_view text;
    XmlEscaping escaping;
    std::string_view expected;
    std::string_view attribute;  // TAB, LF and CR always as references
  };
  // In the rows of six bytes the control byte 0x01 disappears under every setting, while 0x7F goes
  // only with dropDelete. kXmlTextEscaping turns CR into a reference and leaves LF alone. A byte
  // that is not valid UTF-8, such as a lone 0xE9, comes out as U+FFFD, the bytes EF BF BD.
  const Case cases[] = {
      {"plain text", {}, "plain text", "plain text"},
      {"ab<cd&ef>gh\"ij'kl", {}, "ab&lt;cd&amp;ef&gt;gh&quot;ij&apos;kl", "ab&lt;cd&amp;ef&gt;gh&quot;ij&apos;kl"},
      {std::string_view("a\r\nb\x01\x7F", 6), {}, "a\r\nb\x7F", "a&#13;&#10;b\x7F"},
      {std::string_view("a\r\nb\x01\x7F", 6), {.dropDelete = true}, "a\r\nb", "a&#13;&#10;b"},
      {std::string_view("a\r\nb\x01\x7F", 6), kXmlTextEscaping, "a&#13;\nb\x7F", "a&#13;&#10;b\x7F"},
      {"\r\t", {true, true}, "&#13;\t", "&#13;&#9;"},
      {"x\xEF\xBF\xBEy\xEF\xBB\xBFz", {}, "xy\xEF\xBB\xBFz", "xy\xEF\xBB\xBFz"},  // U+FFFE dropped, the BOM kept
      {"caf\xC3\xA9 \xE9t\xE9", {}, "caf\xC3\xA9 \xEF\xBF\xBDt\xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBF\xBDt\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // Text and attribute get a writer each, so that each output holds one result and nothing left
    // from the other.
    XmlWriter text(c.escaping);
    text.text(c.text);
    EXPECT_EQ(text.output(), c.expected) << c.text;
    XmlWriter attribute(c.escaping);
    attribute.emptyElement("e", {{"v", c.text}});
    EXPECT_EQ(attribute.output(), "<e v=\"" + std::string(c.attribute) + "\"/>") << c.text;
  }
}

// libxml2 reads back every text and attribute value as it was given, TAB, LF and CR included; the
// control byte is the one loss, by design.
TEST(XmlWriter, AnOutsideReaderGetsTheValuesBack) {
  if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  // An XML reader turns a raw CR LF in text into LF, and raw tabs and line breaks in an attribute
  // into spaces. The value survives only if the writer puts those characters as references.
  const std::string value = "<\"tab\t& 'quote'\r\nñ>";
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("r", {{"v", value}});
  xml.textElement("t", value);
  // The literal is split because a hex escape takes every hex digit after it, and b is one. The
  // length of 3 covers a, the control byte and b.
  xml.textElement("u", std::string_view("a\x01" "b", 3));
  xml.endElement("r");
  EXPECT_EQ(xmllintString(xml.output(), "string(/r/t)"), value);
  EXPECT_EQ(xmllintString(xml.output(), "string(/r/u)"), "ab");
  EXPECT_EQ(xmllintString(xml.output(), "string(/r/@v)"), value);
}

}  // namespace
}  // namespace brivane::io
