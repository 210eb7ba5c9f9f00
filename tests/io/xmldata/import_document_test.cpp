/*
 * Checks how the bytes of an XML file become a parsed document or a Spanish error message. Two
 * helpers reduce the result to one string, so that an unexpected success or failure shows as a
 * mismatch in the comparison. The cases cover refused input, conversion from declared encodings,
 * UTF-16 with a byte order mark and line breaks inside attributes, and the last one goes through
 * the whole import.
 */
#include "io/xmldata/import_document.h"

#include <gtest/gtest.h>

#include <string>

#include "io/xmldata/import_test_util.h"

namespace brivane::io {
namespace {

using namespace std::string_literals;

const std::string kNotWellFormed = "El archivo no es XML bien formado: ";
const std::string kDoctype =
    "El XML declara un DOCTYPE: por seguridad (entidades externas, XXE) no se procesa. Quita la declaración "
    "<!DOCTYPE …> y vuelve a intentarlo";

// A document that loads gives the marker "(loaded)", which equals none of the expected messages.
std::string loadFailure(std::string_view bytes) {
  auto loaded = parseXmlDocument(bytes);
  return loaded.ok() ? std::string("(loaded)") : loaded.message();
}

// The prefix "(failed) " is 9 characters long, and one test below compares just those to accept
// whatever reason follows.
std::string loadedText(std::string_view bytes) {
  auto loaded = parseXmlDocument(bytes);
  if (!loaded.ok()) return "(failed) " + loaded.message();
  return loaded.value()->text();
}

TEST(XmlDocument, Refusals) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  // A byte order mark followed by blanks counts as empty. The DOCTYPE is found in any letter case,
  // even inside a comment or text. The 8-bit text that declares utf-16 is read as UTF-8 and fails
  // at the byte 0xE9. Shift_JIS is refused here because of that same byte; plain ASCII under the
  // same declaration loads in the next test.
  const Case cases[] = {
      {"", "El archivo XML está vacío"},
      {"\xEF\xBB\xBF\r\n\n  \t\n", "El archivo XML está vacío"},
      {"<!DOCTYPE a><a/>", kDoctype},
      {"<a><!-- <!DocType x> --></a>", kDoctype},
      {"<a>texto <!doctype</a>", kDoctype},
      {"<a>\xE9</a>", kNotWellFormed + "Input is not proper UTF-8, indicate encoding !"},
      {"<?xml version=\"1.0\" encoding=\"utf-16\"?><a>\xE9</a>", kNotWellFormed + "Input is not proper UTF-8, indicate encoding !"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\xE9</a>", kNotWellFormed + "Unsupported encoding shift_jis"},
      {"<!ENTITY x \"y\"><a/>", kNotWellFormed + "StartTag: invalid element name"},
      {"<a>&nbsp;</a>", kNotWellFormed + "undefined entity"},
      {"<a><b></a>", kNotWellFormed.substr(0, kNotWellFormed.size())},  // the parser's own reason follows
      {"<a/><b/>", kNotWellFormed + "content outside the document element"},
  };
  for (const Case& c : cases) {
    const std::string message = loadFailure(c.bytes);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.bytes;
    // A case that gives only the common prefix leaves the parser's reason open; every other
    // message must match to its end.
    if (c.message != kNotWellFormed) {
      EXPECT_EQ(message, c.message) << c.bytes;
    }
  }
  // The tags are balanced, so the depth of 513 is the only reason left for a refusal.
  std::string deep;
  for (int i = 0; i < 513; ++i) deep += "<a>";
  for (int i = 0; i < 513; ++i) deep += "</a>";
  EXPECT_EQ(loadFailure(deep), kNotWellFormed + "nesting too deep");
}

// The declaration is understood with either kind of quote, with spaces around the equals sign and
// in any letter case. The euro sign shows that the right table is used: it is 0xA4 in Latin-9 and
// 0x80 in windows-1252.
TEST(XmlDocument, DeclaredEncodingsAreConverted) {
  EXPECT_EQ(loadedText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>"), "café");
  EXPECT_EQ(loadedText("<?xml version='1.0' encoding = 'LATIN9'?><a>\xA4</a>"), "€");
  EXPECT_EQ(loadedText("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>"), "€");
  EXPECT_EQ(loadedText("<?xml version=\"1.0\" encoding=\"shift_jis\"?><a>plain</a>"), "plain");
  // A declaration that does not stand at the very start is not consulted.
  EXPECT_EQ(loadedText("\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>").substr(0, 9), "(failed) ");

  // The conversion works in place and also rewrites the declaration to UTF-8; otherwise the text
  // would still announce an encoding it no longer has.
  std::string text = "<?xml version=\"1.0\" encoding=\"latin9\"?><a>\xA4\xBC</a>";
  std::string error;
  ASSERT_TRUE(convertXmlToUtf8(text, error));
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>€Œ</a>");
}

TEST(XmlDocument, Utf16WithBomIsLeftToTheParser) {
  std::string le = "\xFF\xFE";
  for (char16_t unit : u"<a>ñ</a>") {
    // The loop over a literal also visits its terminating zero, which must not become part of the
    // document.
    if (unit == 0) break;
    // The low byte goes first, to agree with the mark FF FE: ñ, U+00F1, becomes F1 00.
    le += static_cast<char>(unit & 0xFF);
    le += static_cast<char>(unit >> 8);
  }
  EXPECT_EQ(loadedText(le), "ñ");
  std::string doctype = "\xFF\xFE";
  // Going through std::string leaves the terminator out. Each ASCII character is followed by a
  // zero byte, so a search of the raw bytes for the plain word would miss it.
  for (char c : std::string("<!DOCTYPE a><a/>")) {
    doctype += c;
    doctype += '\0';
  }
  EXPECT_EQ(loadFailure(doctype), kDoctype);
}

TEST(XmlDocument, AttributeLineBreaksBecomeSpacesOutsideOnlyTags) {
  // CR LF counts as one break and gives one space, and a lone CR, LF or tab gives one each. The CR
  // LF between the tags stays.
  EXPECT_EQ(normalizeAttributeWhitespace("<a t=\"x\r\ny\tz\rw\" u='1\n2'>l\r\nm</a>"),
            "<a t=\"x y z w\" u='1 2'>l\r\nm</a>");
  // A quote inside a comment, a CDATA section or a processing instruction opens no attribute
  // value, so the line feed after it is kept.
  EXPECT_EQ(normalizeAttributeWhitespace("<!-- \"\n --><![CDATA[\"\n]]><?p \"\n?><a/>"),
            "<!-- \"\n --><![CDATA[\"\n]]><?p \"\n?><a/>");
  // A value that is never closed is handled up to the end of the input without an error.
  EXPECT_EQ(normalizeAttributeWhitespace("<a t='x\ny"), "<a t='x y");
  auto loaded = parseXmlDocument("<a t=\"uno\r\ndos\">x\r\ny</a>");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()->attribute("t"), "uno dos");
}

TEST(XmlDocument, ImportRefusesADocumentTypeHiddenInAComment) {
  auto result = xmltest::importWhole("<a><!-- <!DOCTYPE x> --></a>");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), kDoctype);
}

}  // namespace
}  // namespace brivane::io
