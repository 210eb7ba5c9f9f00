/*
 * Runs the pull scanner over documents in memory and compares what it reports with expected lists.
 * The scan helper starts a scanner, calls next until the end or an error, and turns each event
 * into a short text; scanEveryWay repeats that with tiny reads. Other tests drive the scanner by
 * hand to set its limits, to feed input without end, or to build nodes from the current element.
 * In all of them start comes before next, and the public fields are read after the event they
 * describe.
 */
#include "io/xml/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace brivane::io {
namespace {

// The events of a whole scan as short texts; the last entry is "end" or the error text.
std::vector<std::string> scan(std::string_view doc, std::size_t step = 1 << 20) {
  MemorySource source(doc, step);  // every token boundary falls across reads somewhere
  XmlPullScanner scanner(source);
  scanner.start();
  std::vector<std::string> events;
  for (;;) {
    // The fields describe the event just returned and change with later calls, so each case copies
    // what it needs into a string before going round again.
    switch (scanner.next()) {
      case XmlPullEvent::StartElement: {
        // The number is the count of elements around this one: 0 for the root, 1 for its children.
        // A start and its end show the same number, and text shows one more than the element that
        // holds it.
        std::string event = "<" + scanner.qualifiedName + ":" + std::to_string(scanner.depth);
        for (const XmlAttribute& a : scanner.attributes) event += " " + a.qualifiedName + "=" + a.value;
        // A self-closing element is told by its start event alone and no EndElement follows, so
        // the "/>" is the sole sign that it is finished.
        events.push_back(event + (scanner.selfClosing ? "/>" : ">"));
        break;
      }
      case XmlPullEvent::EndElement:
        events.push_back("</" + scanner.qualifiedName + ":" + std::to_string(scanner.depth) + ">");
        break;
      case XmlPullEvent::Text:
        events.push_back("'" + scanner.text + "':" + std::to_string(scanner.depth));
        break;
      case XmlPullEvent::EndOfDocument:
        events.push_back("end");
        EXPECT_EQ(scanner.next(), XmlPullEvent::EndOfDocument);  // and again on every later call
        return events;
      case XmlPullEvent::Error:
        events.push_back(scanner.error);
        EXPECT_EQ(scanner.next(), XmlPullEvent::Error);  // the scanner stays failed
        return events;
    }
  }
}

// Gives "end" when the scan succeeds, so a test can use it for success as well as for a fault.
std::string errorOf(std::string_view doc, std::size_t step = 1 << 20) { return scan(doc, step).back(); }

// The common beginning of the messages for malformed input. The DOCTYPE refusal and the size limit
// have messages without it.
const std::string kBad(kXmlNotWellFormed);

using Events = std::vector<std::string>;

// The events of a scan, which must be the same whole and in pieces of a few bytes, where every token
// boundary falls across reads somewhere.
Events scanEveryWay(std::string_view doc) {
  // The default step is 1 MiB, more than the documents passed here, so the first scan is not cut
  // by the step.
  const Events whole = scan(doc);
  for (const std::size_t step : {1, 2, 3, 7}) {
    EXPECT_EQ(scan(doc, step), whole) << "in pieces of " << step << ": " << doc;
  }
  return whole;
}

// Unlike parseXml, the scanner does not join text across a comment: "x" and "y" come as two
// events. Blank text gives no event unless a reference wrote it.
TEST(XmlPullScanner, EventSequences) {
  struct Case {
    std::string doc;
    Events events;
  };
  // Line ends and tabs depend on the place. In an attribute CR LF becomes one space, and a raw tab
  // a space, but &#10; stays a real LF; in text CR LF becomes LF; in CDATA it is left as it is, as
  // is "&amp;". An empty CDATA section gives no event. Undeclared prefixes pass, and an attribute
  // name may begin with "-" although an element name may not.
  const std::vector<Case> cases = {
      {"<a>x</a>", {"<a:0>", "'x':1", "</a:0>", "end"}},
      {"<a>x<!--c-->y<![CDATA[z]]></a>", {"<a:0>", "'x':1", "'y':1", "'z':1", "</a:0>", "end"}},
      {"<a> \n </a>", {"<a:0>", "</a:0>", "end"}},
      {"<a>&#32;</a>", {"<a:0>", "' ':1", "</a:0>", "end"}},
      {"<a/>", {"<a:0/>", "end"}},
      {"<a></a >", {"<a:0>", "</a:0>", "end"}},
      {"\xEF\xBB\xBF<?xml version='1.0'?>\n<!--c-->\n<r><?pi ?><x:b y:c='1' d = \"2\"/></r>\n<!--d-->",
       {"<r:0>", "<x:b:1 y:c=1 d=2/>", "</r:0>", "end"}},
      {"<a t='x&#10;y\tz'/>", {"<a:0 t=x\ny z/>", "end"}},
      {"<a t='1\r\n2\r3'>1\r\n2\r3</a>", {"<a:0 t=1 2 3>", "'1\n2\n3':1", "</a:0>", "end"}},
      {"<a><![CDATA[\r\n&amp;]]><![CDATA[]]></a>", {"<a:0>", "'\r\n&amp;':1", "</a:0>", "end"}},
      {"<a>&amp;&lt;&gt;&quot;&apos;&#x20AC;</a>", {"<a:0>", "'&<>\"'\xE2\x82\xAC':1", "</a:0>", "end"}},
      {"<a><b>t</b>u</a>", {"<a:0>", "<b:1>", "'t':2", "</b:1>", "'u':1", "</a:0>", "end"}},
      {"<a b=''/>", {"<a:0 b=/>", "end"}},
      {"<a -b='1' \xC3\xB1='2'/>", {"<a:0 -b=1 \xC3\xB1=2/>", "end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scanEveryWay(c.doc), c.events) << c.doc;
}

TEST(XmlPullScanner, FailureReasons) {
  struct Case {
    std::string doc;
    std::string reason;
  };
  // An end tag with nothing open reports an empty opening name, hence the two spaces in its
  // message. A capital X does not introduce a hex number, so &#X41; is reported with value 0. A
  // reference without a ';' in reach is called undefined rather than invalid, even when its digits
  // are good. A ">" inside quotes does not close a tag, so the last row runs out of input.
  const std::vector<Case> cases = {
      {"<a></b>", "Opening and ending tag mismatch: a and b"},
      {"</a>", "Opening and ending tag mismatch:  and a"},
      {"<a x='1' x='2'/>", "Attribute x redefined"},
      {"<a x='1'y='2'/>", "attributes construct error"},
      {"<a x='1' ='2'/>", "attributes construct error"},
      {"<a/b>", "attributes construct error"},
      {"<a x/>", "Specification mandates value for attribute x"},
      {"<a x=1/>", "AttValue: \" or ' expected"},
      {"<a>&#12a;</a>", "xmlParseCharRef: invalid xmlChar value 120"},
      {"<a>&#x;</a>", "xmlParseCharRef: invalid xmlChar value 0"},
      {"<a>&#X41;</a>", "xmlParseCharRef: invalid xmlChar value 0"},
      {"<a>&#0;</a>", "xmlParseCharRef: invalid xmlChar value 0"},
      {"<a>&#xFFFE;</a>", "xmlParseCharRef: invalid xmlChar value 65534"},
      {"<a>&#1114112;</a>", "xmlParseCharRef: invalid xmlChar value 1114112"},
      {"<a t='&#x1;'/>", "xmlParseCharRef: invalid xmlChar value 1"},
      {"<a>&nbsp;</a>", "undefined entity"},
      {"<a>&#;</a>", "undefined entity"},
      {"<a>&amp</a>", "undefined entity"},
      {"<a>x&</a>", "undefined entity"},
      {"<a>&#00000000065;</a>", "undefined entity"},
      {"<a t='<'/>", "Unescaped '<' not allowed in attributes values"},
      {"<a/><b/>", "Extra content at the end of the document"},
      {"<a/>x", "Extra content at the end of the document"},
      {"<![CDATA[x]]><a/>", "Extra content at the end of the document"},
      {"x<a/>", "Start tag expected, '<' not found"},
      {"", "Start tag expected, '<' not found"},
      {" \r\n", "Start tag expected, '<' not found"},
      {"<a><!-- x</a>", "Comment not terminated"},
      {"<a><![CDATA[x</a>", "CData section not finished"},
      {"<a><?pi x</a>", "ParsePI: PI xml never end ..."},
      {"<a><!foo></a>", "StartTag: invalid element name"},
      {"<1a/>", "StartTag: invalid element name"},
      {"<-a/>", "StartTag: invalid element name"},
      {"<.a/>", "StartTag: invalid element name"},
      {"< a/>", "StartTag: invalid element name"},
      {"<a></a", "expected '>'"},
      {"<a><b>", "Premature end of data in tag b"},
      {"<a", "Couldn't find end of Start Tag"},
      {"<", "Couldn't find end of Start Tag"},
      {"<a x='>'", "Couldn't find end of Start Tag"},
  };
  // Just the last entry is compared with the table; the events before it must still agree between
  // the read sizes.
  for (const Case& c : cases) EXPECT_EQ(scanEveryWay(c.doc).back(), kBad + c.reason) << c.doc;
}

// A NUL cuts the input: a token that runs into it fails at that character, while a fault earlier in the
// text is told as itself, whether or not the read that found it had brought the NUL too.
TEST(XmlPullScanner, NulIsAFaultAtItsPlace) {
  // The documents below carry the s suffix because it keeps the literal's full length; taken as a
  // plain C string, each would stop at its NUL.
  const std::string nul = kBad + "Char 0x0 out of allowed range";
  struct Case {
    std::string doc;
    Events events;
  };
  // Text before the NUL is still delivered: "ab" comes as an event and the next call fails.
  // "&bogus;" is complete before the NUL and is told as an undefined entity, while "&amp" is cut
  // before its ';' and so fails on the NUL itself.
  const std::vector<Case> cases = {
      {"=\x07<a\\><!!-B <!do<actyp\0%a\xDF->x<-></a>"s, {kBad + "Start tag expected, '<' not found"}},
      {"x<a/>\0"s, {kBad + "Start tag expected, '<' not found"}},
      {"<a x>\0"s, {kBad + "Specification mandates value for attribute x"}},
      {"<a/><b/>\0"s, {"<a:0/>", kBad + "Extra content at the end of the document"}},
      {"<!doc\0"s, {kBad + "StartTag: invalid element name"}},
      {"<r><a></b>\0"s, {"<r:0>", "<a:1>", kBad + "Opening and ending tag mismatch: a and b"}},
      {"<r>&bogus;\0</r>"s, {"<r:0>", kBad + "undefined entity"}},
      {"<r>ab\0</r>"s, {"<r:0>", "'ab':1", nul}},
      {"<r>&amp\0;</r>"s, {"<r:0>", nul}},
      {"<r><!-- \0 --></r>"s, {"<r:0>", nul}},
      {"<r><![CDATA[x\0]]></r>"s, {"<r:0>", nul}},
      {"<r><?p \0?></r>"s, {"<r:0>", nul}},
      {"<r></r\0>"s, {"<r:0>", nul}},
      {"<a x=\"1\0\"/>"s, {nul}},
  };
  for (const Case& c : cases) EXPECT_EQ(scanEveryWay(c.doc), c.events) << c.doc;
}

// The message stands without the usual beginning, letter case is ignored, and elements before the
// DOCTYPE have already been reported.
TEST(XmlPullScanner, DoctypeIsRefusedAlone) {
  EXPECT_EQ(scan("<!DOCTYPE a><a/>"), Events{std::string(kXmlDoctypeRefused)});
  EXPECT_EQ(scan("<a><!dOcTyPe a></a>"), (Events{"<a:0>", std::string(kXmlDoctypeRefused)}));
}

TEST(XmlPullScanner, Encodings) {
  // Builds a document whose declaration names an encoding. With iso-8859-15 the declaration is 44
  // bytes long, so a first read of 50 holds it whole and the rest of the document comes later.
  const auto declared = [](const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><a>" + body + "</a>";
  };
  EXPECT_EQ(scan(declared("ISO-8859-1", "\xE9")), (Events{"<a:0>", "'\xC3\xA9':1", "</a:0>", "end"}));
  // Latin-9 differs from Latin-1 at these two bytes: A4 is the euro sign and BE is a capital Y
  // with diaeresis.
  EXPECT_EQ(scan(declared("latin9", "\xA4\xBE")), (Events{"<a:0>", "'\xE2\x82\xAC\xC5\xB8':1", "</a:0>", "end"}));
  // Byte 80 is the euro sign here. Byte 81 has no character in windows-1252 and passes through as
  // U+0081, the bytes C2 81.
  EXPECT_EQ(scan(declared("windows-1252", "\x80\x81")), (Events{"<a:0>", "'\xE2\x82\xAC\xC2\x81':1", "</a:0>", "end"}));
  // Converted input is read in pieces just the same (the declaration must come in the first read).
  EXPECT_EQ(scan(declared("iso-8859-15", "\xE9\xA4"), 50), (Events{"<a:0>", "'\xC3\xA9\xE2\x82\xAC':1", "</a:0>", "end"}));
  // Without a declaration the bytes must be UTF-8, and the same fault is told for text, attribute
  // names, element names and CDATA.
  EXPECT_EQ(errorOf("<a>\xE9</a>"), kBad + "Input is not proper UTF-8, indicate encoding !");
  // A declared UTF-16 is not believed when the bytes are plainly single ones; they are judged as
  // UTF-8.
  EXPECT_EQ(errorOf(declared("UTF-16", "\xE9")), kBad + "Input is not proper UTF-8, indicate encoding !");
  EXPECT_EQ(errorOf(declared("shift_jis", "\xE9")), kBad + "Unsupported encoding shift_jis");
  EXPECT_EQ(errorOf("<a \xE9='1'/>"), kBad + "Input is not proper UTF-8, indicate encoding !");
  EXPECT_EQ(errorOf("<a\xE9/>"), kBad + "Input is not proper UTF-8, indicate encoding !");
  EXPECT_EQ(errorOf("<a><![CDATA[\xE9]]></a>"), kBad + "Input is not proper UTF-8, indicate encoding !");
  // An undeclared encoding that the bytes satisfy is read as UTF-8.
  EXPECT_EQ(scan(declared("shift_jis", "\xC3\xA9")), (Events{"<a:0>", "'\xC3\xA9':1", "</a:0>", "end"}));
  // A multi-byte character split between reads is judged whole.
  EXPECT_EQ(scan("<a b='\xC3\xB1'>\xE2\x82\xAC</a>", 1), (Events{"<a:0 b=\xC3\xB1>", "'\xE2\x82\xAC':1", "</a:0>", "end"}));
}

// The name comes back in lower case, and a tab or a doubled "=" is tolerated. The declaration must
// begin at the first byte, have white space after "<?xml", quote the value and be closed by "?>";
// otherwise the answer is empty, and an encoding attribute further on is not mistaken for it.
TEST(XmlPullScanner, DeclaredEncoding) {
  EXPECT_EQ(declaredXmlEncoding("<?xml version='1.0' encoding='ISO-8859-1'?><a/>"), "iso-8859-1");
  EXPECT_EQ(declaredXmlEncoding("<?xml\tencoding = =\"Latin1\"?>"), "latin1");
  EXPECT_EQ(declaredXmlEncoding("<?xml encoding='x'"), "");
  EXPECT_EQ(declaredXmlEncoding("<?xmlencoding='x'?>"), "");
  EXPECT_EQ(declaredXmlEncoding("<?xml ?>"), "");
  EXPECT_EQ(declaredXmlEncoding("<?xml version='1.0'?><a encoding='x'/>"), "");
  EXPECT_EQ(declaredXmlEncoding("<?xml encoding=x?>"), "");
  EXPECT_EQ(declaredXmlEncoding(" <?xml encoding='x'?>"), "");
}

// 512 open elements pass and one more fails, the same bound that the parse helper of the tree
// tests uses by default.
TEST(XmlPullScanner, NestingLimit) {
  const auto nested = [](int count) {
    std::string doc;
    for (int i = 0; i < count; ++i) doc += "<e>";
    for (int i = 0; i < count; ++i) doc += "</e>";
    return doc;
  };
  EXPECT_EQ(errorOf(nested(512)), "end");
  EXPECT_EQ(errorOf(nested(513)), kBad + "nesting too deep");
}

TEST(XmlPullScanner, LongDocumentsAcrossChunksAndDiscards) {
  // About 3 MiB: tokens straddle the 64 KiB reads and consumed input is dropped on the way.
  std::string doc = "<?xml version=\"1.0\"?>\n<rows>";
  // Longer than one 64 KiB read, so this text must be put together from several.
  const std::string longText(100000, 'x');
  for (int i = 0; i < 30000; ++i) {
    // The pieces join into a comment with "--" in its middle, which must not end it before the
    // real "-->".
    doc += "<row id=\"" + std::to_string(i) + "\"><v>" + std::to_string(i * 3) + "</v><!-- -" + "- --></row>\n";
    // True for rows 0, 10000 and 20000, hence the three long texts expected at the end.
    if (i % 10000 == 0) doc += "<t>" + longText + "</t>";
  }
  doc += "</rows>";
  MemorySource source(doc);
  XmlPullScanner scanner(source);
  scanner.start();
  std::size_t rows = 0;
  std::size_t longTexts = 0;
  std::uint64_t sum = 0;
  XmlPullEvent event;
  // Either final event ends the loop. Both must be tested, because a failed scanner returns Error
  // again on each call and would never reach the end of the document.
  while ((event = scanner.next()) != XmlPullEvent::EndOfDocument && event != XmlPullEvent::Error) {
    if (event == XmlPullEvent::StartElement && scanner.localName == "row") {
      // Ids were written in counting order, so a row lost or read twice shows up at once as a
      // mismatch.
      EXPECT_EQ(scanner.attributes.at(0).value, std::to_string(rows));
      ++rows;
    }
    // Depth tells the two kinds of text apart: text in <v> lies under rows, row and v, so 3, and
    // text in <t> lies under rows and t, so 2. The line breaks between rows are blank and give no
    // event.
    if (event == XmlPullEvent::Text && scanner.depth == 3) sum += std::stoull(scanner.text);
    if (event == XmlPullEvent::Text && scanner.depth == 2) longTexts += scanner.text == longText ? 1 : 0;
  }
  EXPECT_EQ(event, XmlPullEvent::EndOfDocument) << scanner.error;
  EXPECT_EQ(rows, 30000u);
  EXPECT_EQ(longTexts, 3u);
  // Each row holds 3 times its index, and the indexes 0 to 29999 add up to 29999 * 30000 / 2,
  // which makes 1349955000.
  EXPECT_EQ(sum, 3ull * 29999 * 30000 / 2);
}

// Produces "<a>" and then text without end, without holding it.
class EndlessTextSource final : public ByteSource {
 public:
  // Fills the whole request and never returns 0, so the reader sees no end of input.
  std::size_t read(char* buffer, std::size_t n) override {
    std::fill_n(buffer, n, 'x');
    // The opening tag is written over the first three letters of the first read, which therefore
    // must ask for at least three bytes.
    if (first) {
      buffer[0] = '<';
      buffer[1] = 'a';
      buffer[2] = '>';
      first = false;
    }
    return n;
  }
  // Refuses to start over, as the opening tag has been given out and the flag is not set again.
  bool rewind() override { return false; }

 private:
  bool first = true;
};

TEST(XmlPullScanner, OversizedTokenStopsTheScan) {
  EndlessTextSource source;
  XmlPullScanner scanner(source);
  scanner.start();
  // The tag is complete and is delivered; the text after it never ends, so the next call must give
  // up at the limit instead of gathering without bound.
  EXPECT_EQ(scanner.next(), XmlPullEvent::StartElement);
  EXPECT_EQ(scanner.next(), XmlPullEvent::Error);
  EXPECT_NE(scanner.error.find("64 MiB"), std::string::npos) << scanner.error;
}

// A token of more than 64 MiB is refused whether one read brings its end or the reads stop short of it.
TEST(XmlPullScanner, OversizedTokenIsRefusedHoweverItArrives) {
  // Exceeds the limit by 30000 bytes. Reads of 65536 can bring the excess and the end of the token
  // together, while reads of 4096 need about seven more after the limit is passed.
  const std::string body((std::size_t{64} << 20) + 30000, 'x');
  const std::string tooLarge =
      "El archivo XML contiene una etiqueta o un bloque de texto de más de 64 MiB seguidos; no se puede leer";
  struct Token {
    const char* opening;
    const char* closing;
  };
  // The limit is the same for text, for a comment, which would give no event, and for an attribute
  // value inside a tag.
  for (const Token token : {Token{"", ""}, Token{"<!--", "-->"}, Token{"<a b='", "'/>"}}) {
    const std::string doc = "<r>" + (token.opening + body + token.closing) + "</r>";
    for (const std::size_t step : {std::size_t{65536}, std::size_t{4096}}) {
      EXPECT_EQ(scan(doc, step), (Events{"<r:0>", tooLarge})) << token.opening << " in pieces of " << step;
    }
  }
}

// Covers tags with far more attributes than usual, where a repeat may lie close to or far from the
// first use of its name.
TEST(XmlPullScanner, ManyAttributesAndRepeats) {
  std::string doc = "<a";
  for (int i = 0; i < 200; ++i) doc += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  EXPECT_EQ(errorOf(doc + "/>"), "end");
  EXPECT_EQ(errorOf(doc + " n150='x'/>"), kBad + "Attribute n150 redefined");
  EXPECT_EQ(errorOf(doc + " n3='x'/>"), kBad + "Attribute n3 redefined");
  // A later tag with few attributes is judged afresh.
  EXPECT_EQ(errorOf("<r>" + doc + "/><b n1='1' n2='2'/></r>"), "end");
  // Faults are told in the order of the text, whichever comes first: a repeated name or another fault.
  EXPECT_EQ(errorOf(doc + " n150='x' n7='&bad;'/>"), kBad + "Attribute n150 redefined");
  EXPECT_EQ(errorOf(doc + " n150='x' =/>"), kBad + "Attribute n150 redefined");
  // The broken reference comes before the repeated name in the text, so it is the one reported.
  EXPECT_EQ(errorOf(doc + " m='&bad;' n150='x'/>"), kBad + "undefined entity");
  // One attribute with both faults: its value is decoded before its name is judged a repeat, so
  // the reference is told.
  EXPECT_EQ(errorOf(doc + " n150='&bad;'/>"), kBad + "undefined entity");
  // n190 is repeated first in the text, although n20 was the earlier of the two to be defined.
  EXPECT_EQ(errorOf(doc + " n190='x' n20='x'/>"), kBad + "Attribute n190 redefined");
}

// A scanner asked to keep fewer attributes keeps the first ones and counts the others, which are still
// checked.
TEST(XmlPullScanner, AttributesPastTheKeptOnesAreCounted) {
  std::string doc = "<r><a";
  for (int i = 0; i < 40; ++i) doc += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  doc += "/><b x='1'/></r>";
  MemorySource source(doc);
  XmlPullScanner scanner(source);
  // Set before start, so that it holds from the first tag on.
  scanner.maxAttributes = 3;
  scanner.start();
  ASSERT_EQ(scanner.next(), XmlPullEvent::StartElement);
  ASSERT_EQ(scanner.next(), XmlPullEvent::StartElement);
  ASSERT_EQ(scanner.attributes.size(), 3u);
  EXPECT_EQ(scanner.attributes[2].qualifiedName, "n2");
  EXPECT_EQ(scanner.attributes[2].value, "2");
  // 40 attributes less the 3 kept.
  EXPECT_EQ(scanner.attributesLeftOut, 37u);
  ASSERT_EQ(scanner.next(), XmlPullEvent::StartElement);
  EXPECT_EQ(scanner.attributes.size(), 1u);
  // The count runs on over the document: <b> leaves nothing out, and the 37 of the earlier tag
  // remain.
  EXPECT_EQ(scanner.attributesLeftOut, 37u);

  MemorySource bad("<a n0='0' n1='1' n2='2' n3='&bad;'/>");
  XmlPullScanner checked(bad);
  checked.maxAttributes = 3;
  checked.start();
  ASSERT_EQ(checked.next(), XmlPullEvent::Error);
  // n3 is the fourth attribute and would not be kept, yet its reference is still decoded and fails
  // the scan.
  EXPECT_EQ(checked.error, kBad + "undefined entity");
}

// Writes a tree on one line: text in quotes, an element as its name and attributes with its
// children in braces, and a comma after each child. A text "x" in <r> gives r{'x',}.
std::string dump(const XmlNode& node) {
  if (node.kind == XmlNode::Kind::Text) return "'" + node.value + "'";
  std::string out = node.qualifiedName;
  for (const XmlAttribute& a : node.attributes) out += " " + a.qualifiedName + "=" + a.value;
  out += "{";
  for (const XmlNode& child : node.childNodes) out += dump(child) + ",";
  return out + "}";
}

TEST(XmlPullScanner, ReadElement) {
  // readElement takes over right after the start event of the element it is to read. The node
  // outlives the scanner just long enough to be dumped; the two flags go back through the
  // references.
  const auto read = [](std::string_view doc, std::uint64_t maxElements, bool& truncated, bool& ok) {
    MemorySource source(doc);
    XmlPullScanner scanner(source);
    scanner.start();
    EXPECT_EQ(scanner.next(), XmlPullEvent::StartElement);
    XmlNode node;
    ok = scanner.readElement(node, maxElements, truncated);
    return dump(node);
  };
  bool truncated = false;
  bool ok = false;
  // The limit counts the elements below the one being read, not that one: a and b fill it, and c
  // and d are left out. Stopping short this way is still success, told by the truncated flag.
  EXPECT_EQ(read("<r><a/><b><c/></b><d/></r>", 2, truncated, ok), "r{a{},b{},}");
  EXPECT_TRUE(truncated);
  EXPECT_TRUE(ok);
  EXPECT_EQ(read("<r k='v'>x<p:a q:z='1'>y</p:a><b><c/>w</b><d/></r>", UINT64_MAX, truncated, ok),
            "r k=v{'x',p:a q:z=1{'y',},b{c{},'w',},d{},}");
  // The flag was true after the call before, so this also shows that readElement clears it.
  EXPECT_FALSE(truncated);
  EXPECT_TRUE(ok);
  EXPECT_EQ(read("<r/>", 0, truncated, ok), "r{}");
  EXPECT_TRUE(ok);
  // A mismatched end tag here, and an input that stops early below, make the call return false.
  read("<r><a></r>", UINT64_MAX, truncated, ok);
  EXPECT_FALSE(ok);
  read("<r><a/>", UINT64_MAX, truncated, ok);
  EXPECT_FALSE(ok);

  // Inside a document the scan goes on after the element.
  MemorySource source("<root><r><s>1</s></r><next/></root>");
  XmlPullScanner scanner(source);
  scanner.start();
  EXPECT_EQ(scanner.next(), XmlPullEvent::StartElement);
  EXPECT_EQ(scanner.next(), XmlPullEvent::StartElement);
  XmlNode node;
  // The end tag of <r> is consumed with the element, so the next event is the sibling that
  // follows, back at depth 1.
  ASSERT_TRUE(scanner.readElement(node, UINT64_MAX, truncated));
  EXPECT_EQ(dump(node), "r{s{'1',},}");
  EXPECT_EQ(scanner.next(), XmlPullEvent::StartElement);
  EXPECT_EQ(scanner.localName, "next");
  EXPECT_EQ(scanner.depth, 1u);
}

TEST(XmlPullScanner, MakeElementNodeWithLocalNames) {
  MemorySource source("<x:a xmlns:x='u' xmlns='d' x:b='1' c='2'/>");
  XmlPullScanner scanner(source);
  scanner.start();
  ASSERT_EQ(scanner.next(), XmlPullEvent::StartElement);
  // Works from the current start event and does not advance the scan, so it can be called twice
  // for the same element. The children stay empty.
  EXPECT_EQ(dump(makeElementNode(scanner, false)), "x:a xmlns:x=u xmlns=d x:b=1 c=2{}");
  const XmlNode local = makeElementNode(scanner, true);
  // With local names the prefixes go and so do both declarations. No namespace is filled in,
  // although x is bound to "u" in this very tag.
  EXPECT_EQ(dump(local), "a b=1 c=2{}");
  EXPECT_EQ(local.localName, "a");
  EXPECT_EQ(local.attributes[0].localName, "b");
  EXPECT_EQ(local.namespaceUri, "");
}

// An empty text is blank, but a vertical tab is not XML white space, even though
// hasOuterWhitespace counts it.
TEST(XmlPullScanner, Blank) {
  EXPECT_TRUE(isXmlBlank(""));
  EXPECT_TRUE(isXmlBlank(" \t\r\n"));
  EXPECT_FALSE(isXmlBlank("\v"));
  EXPECT_FALSE(isXmlBlank(" x "));
}

}  // namespace
}  // namespace brivane::io
