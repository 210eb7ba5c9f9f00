// The encoding of a whole document, from its byte-order mark, its first bytes and its declaration, and
// the document in UTF-8. Expected texts are the characters the encodings' own tables give.
#include "io/xml/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace brivane::io {
namespace {

using Form = XmlDocumentEncoding::Form;
using namespace std::string_literals;

// The text written in UTF-16 (ASCII only), in either byte order.
std::string utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  // The braces pick the initializer-list constructor, so each string holds exactly two chars, zero
  // byte included. '<' (0x3C) becomes 00 3C in big-endian order and 3C 00 in little-endian. The
  // high byte is fixed at zero, so characters beyond ASCII cannot pass through here; the rows
  // below splice their code units in as raw bytes.
  for (const char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// A byte-order mark outranks the declaration: the row with a UTF-8 mark names ISO-8859-1 and still
// expects Utf8, and the one with a UTF-16 LE mark names Shift_JIS without being refused.
TEST(XmlDocumentEncoding, FormOfTheHead) {
  const struct {
    const char* name;
    // Must be a std::string: the UTF-16 heads contain zero bytes, and a C string of the big-endian
    // "<a/>" would end before its first character.
    std::string head;
    Form form;
    // Tells the rows apart only when form is SingleByte; the others, refused ones included, expect
    // Utf8 here.
    XmlSourceEncoding singleByte;
    // Bytes taken by the mark itself: 3 for UTF-8, 2 for UTF-16, and 0 when UTF-16 is recognised
    // without one.
    std::size_t markLength;
    // The name as the document spells it, case kept ("Latin1"), even when refused. Empty when a
    // mark or UTF-16 settles the form, or when the declaration is cut before its end.
    const char* declared;
  } cases[] = {
      {"no declaration", "<a/>", Form::Utf8, XmlSourceEncoding::Utf8, 0, ""},
      {"UTF-8 declared", "<?xml version='1.0' encoding='UTF-8'?><a/>", Form::Utf8, XmlSourceEncoding::Utf8, 0, "UTF-8"},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>", Form::Utf8, XmlSourceEncoding::Utf8, 0,
       "US-ASCII"},
      {"UTF-8 mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", Form::Utf8, XmlSourceEncoding::Utf8,
       3, ""},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", Form::SingleByte,
       XmlSourceEncoding::Latin1, 0, "ISO-8859-1"},
      {"latin1, other case and spacing", "<?xml version='1.0' encoding = 'Latin1' ?><a/>", Form::SingleByte,
       XmlSourceEncoding::Latin1, 0, "Latin1"},
      {"ISO-8859-15", "<?xml version='1.0' encoding='iso-8859-15'?><a/>", Form::SingleByte, XmlSourceEncoding::Latin9,
       0, "iso-8859-15"},
      {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a/>", Form::SingleByte,
       XmlSourceEncoding::Windows1252, 0, "windows-1252"},
      {"UTF-16 named on bytes", "<?xml version='1.0' encoding='UTF-16'?><a/>", Form::Utf8, XmlSourceEncoding::Utf8, 0,
       "UTF-16"},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><a/>", Form::Refused, XmlSourceEncoding::Utf8, 0,
       "Shift_JIS"},
      {"EBCDIC name", "<?xml version='1.0' encoding='IBM037'?><a/>", Form::Refused, XmlSourceEncoding::Utf8, 0,
       "IBM037"},
      {"UTF-16 LE mark", "\xFF\xFE" + utf16("<?xml version='1.0' encoding='Shift_JIS'?><a/>", false), Form::Utf16Le,
       XmlSourceEncoding::Utf8, 2, ""},
      {"UTF-16 BE mark", "\xFE\xFF" + utf16("<a/>", true), Form::Utf16Be, XmlSourceEncoding::Utf8, 2, ""},
      {"UTF-16 LE without a mark", utf16("<?xml version='1.0' encoding='UTF-16'?><a/>", false), Form::Utf16Le,
       XmlSourceEncoding::Utf8, 0, ""},
      {"UTF-16 BE without a mark", utf16("<a/>", true), Form::Utf16Be, XmlSourceEncoding::Utf8, 0, ""},
      {"a declaration cut before its end", "<?xml version='1.0' encoding='Shift_JIS'", Form::Utf8,
       XmlSourceEncoding::Utf8, 0, ""},
      {"empty", "", Form::Utf8, XmlSourceEncoding::Utf8, 0, ""},
  };
  for (const auto& c : cases) {
    const XmlDocumentEncoding found = detectXmlDocumentEncoding(c.head);
    EXPECT_EQ(found.form, c.form) << c.name;
    EXPECT_EQ(found.singleByte, c.singleByte) << c.name;
    EXPECT_EQ(found.markLength, c.markLength) << c.name;
    EXPECT_EQ(found.declared, c.declared) << c.name;
  }
}

// Single-byte documents expect their declaration to name UTF-8 afterwards, while "us-ascii" and
// "UTF-16" stay as written.
TEST(XmlDocumentEncoding, WholeDocumentsInUtf8) {
  const struct {
    const char* name;
    // A hex escape swallows every hex digit after it, hence the literal split between \xF1 and
    // "and". The s suffix keeps zero bytes that would otherwise end the literal.
    std::string bytes;
    // No value means the document is refused, which differs from an empty text.
    std::optional<std::string> text;
  } cases[] = {
      {"ISO-8859-1, declaration renamed", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\xF1" "and\xFA</t>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>ñandú</t>"},
      {"ISO-8859-15 has the euro at A4", "<?xml version='1.0' encoding='ISO-8859-15'?><t>\xA4\xA6</t>",
       "<?xml version='1.0' encoding='UTF-8'?><t>€Š</t>"},
      {"windows-1252 has it at 80", "<?xml version='1.0' encoding='windows-1252'?><t>\x80\x93</t>",
       "<?xml version='1.0' encoding='UTF-8'?><t>€“</t>"},
      {"US-ASCII", "<?xml version='1.0' encoding='us-ascii'?><t>a</t>", "<?xml version='1.0' encoding='us-ascii'?><t>a</t>"},
      {"UTF-8 mark dropped, bad bytes repaired", "\xEF\xBB\xBF<t>\xF1</t>", "<t>\xEF\xBF\xBD</t>"},
      {"UTF-16 LE without a mark", utf16("<?xml version='1.0' encoding='UTF-16'?><t>", false) + "\xF1\x00"s + utf16("</t>", false),
       "<?xml version='1.0' encoding='UTF-16'?><t>ñ</t>"},
      {"UTF-16 BE with a mark and a pair", "\xFE\xFF" + utf16("<t>", true) + "\xD8\x3D\xDE\x00"s + utf16("</t>", true),
       "<t>😀</t>"},
      {"UTF-16 lone surrogate", "\xFF\xFE" + utf16("<t>", false) + "\x00\xD8"s + utf16("</t>", false),
       "<t>\xEF\xBF\xBD</t>"},
      {"refused", "<?xml version='1.0' encoding='Shift_JIS'?><t>\x82\xA0</t>", std::nullopt},
  };
  // Compares optionals, so the refused row passes only if no text comes back. The pair D83D DE00
  // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; a lone D800 becomes U+FFFD, bytes EF BF BD.
  for (const auto& c : cases) EXPECT_EQ(xmlDocumentToUtf8(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace brivane::io
