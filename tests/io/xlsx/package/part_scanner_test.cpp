// A part read window by window: malformed UTF-8 repaired as a whole read repairs it wherever the windows
// cut its sequences, a UTF-16 part converted whole, a single-byte part converted as its declaration
// says, an encoding no reader here knows refused, and a DOCTYPE or ENTITY declaration seen wherever the
// windows cut it.
#include "io/xlsx/package/part_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/utf.h"
#include "io/xml/parse.h"

namespace brivane::io {
namespace {

// Everything the source hands out, read `readSize` bytes at a time from a raw source that gives
// `pieceSize` bytes at a time.
std::string readAll(std::string_view raw, std::size_t pieceSize, std::size_t readSize, bool* doctype = nullptr) {
  MemorySource memory(raw, pieceSize);
  PartSource source(memory);
  std::string out;
  std::string buffer(readSize, '\0');
  for (std::size_t got; (got = source.read(buffer.data(), readSize)) > 0;) out.append(buffer, 0, got);
  source.drain();
  if (doctype != nullptr) *doctype = source.sawDoctypeOrEntity();
  return out;
}

TEST(PartSource, RepairsAsAWholeReadDoes) {
  // Pieces of text: ASCII, well-formed sequences of every length, and bytes that start none.
  const std::string pieces[] = {"<a>", "x", "\xC3\xB1", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x80", "\xC3",
                                "\xE2\x82", "\xED\xA0\x80", "\xC0\x80", "\xF4\x90\x80\x80", "</a>"};
  std::mt19937 random(77);
  for (int i = 0; i < 300; ++i) {
    std::string raw;
    for (unsigned n = random() % 40; n > 0; --n) raw += pieces[random() % std::size(pieces)];
    const std::string expected = core::repairUtf8(raw);
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
      for (const std::size_t readSize : {std::size_t{1}, std::size_t{4}, std::size_t{9}, std::size_t{65536}}) {
        EXPECT_EQ(readAll(raw, pieceSize, readSize), expected) << raw << " " << pieceSize << " " << readSize;
      }
    }
  }
}

TEST(PartSource, ConvertsUtf16Whole) {
  std::string raw = "\xFF\xFE";
  for (const char c : std::string("<a>\xF1</a>")) raw += {c, '\0'};
  for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    EXPECT_EQ(readAll(raw, pieceSize, 5), normalizeXmlText(raw)) << pieceSize;
  }
  EXPECT_EQ(readAll("\xFF", 1, 5), "\xEF\xBF\xBD");
  EXPECT_EQ(readAll("", 1, 5), "");
}

// The declaration decides wherever the windows cut it; the text comes out in UTF-8 (the declaration is
// not looked at again: the scanner over the part takes every part as UTF-8).
TEST(PartSource, ConvertsTheDeclaredEncoding) {
  const std::string latin1Head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n";
  const std::string body = std::string(3000, ' ') + "<t>";
  std::string utf16Raw;
  for (const char c : "<?xml version='1.0' encoding='UTF-16'?><t>") {
    if (c != '\0') utf16Raw += {c, '\0'};
  }
  const struct {
    const char* name;
    std::string raw;
    std::string text;
    std::string refused;
  } cases[] = {
      {"ISO-8859-1", latin1Head + body + "\xF1" "and\xFA</t>", latin1Head + body + "ñandú</t>", ""},
      {"windows-1252", "<?xml version='1.0' encoding='cp1252'?><t>\x80</t>", "<?xml version='1.0' encoding='cp1252'?><t>€</t>",
       ""},
      {"UTF-16 without a mark", utf16Raw + std::string("\xF1\x00<\x00/\x00t\x00>\x00", 10),
       "<?xml version='1.0' encoding='UTF-16'?><t>ñ</t>", ""},
      {"US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><t>a</t>", "<?xml version='1.0' encoding='US-ASCII'?><t>a</t>",
       ""},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><t>\x82\xA0</t>", "", "Shift_JIS"},
  };
  for (const auto& c : cases) {
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      for (const std::size_t readSize : {std::size_t{1}, std::size_t{5}, std::size_t{65536}}) {
        MemorySource memory(c.raw, pieceSize);
        PartSource source(memory);
        std::string out;
        std::string buffer(readSize, '\0');
        for (std::size_t got; (got = source.read(buffer.data(), readSize)) > 0;) out.append(buffer, 0, got);
        EXPECT_EQ(out, c.text) << c.name << " " << pieceSize << " " << readSize;
        EXPECT_EQ(source.refusedEncoding(), c.refused) << c.name;
      }
    }
  }
  // A declaration written in UTF-16 is seen once the part is converted.
  std::string doctype = "\xFF\xFE";
  for (const char c : std::string("<!DOCTYPE a><a/>")) doctype += {c, '\0'};
  bool declaration = false;
  readAll(doctype, 3, 8, &declaration);
  EXPECT_TRUE(declaration);
}

TEST(PartSource, SeesADeclarationWhereverTheWindowsCutIt) {
  const struct {
    const char* text;
    bool declaration;
  } cases[] = {{"<!DOCTYPE w>", true}, {"<!entity e 'x'>", true}, {"<!-- <!DocType --><!ENTITY", true},
               {"<!DOCTYP", false},    {"< !DOCTYPE", false},     {"<!ENTIT", false}};
  for (const auto& c : cases) {
    for (std::size_t offset = 0; offset < 20; ++offset) {
      const std::string raw = std::string(offset, ' ') + "<a>\xFF" + c.text + std::string(offset, ' ') + "</a>";
      for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{4}, std::size_t{9}, std::size_t{16}}) {
        bool declaration = false;
        readAll(raw, pieceSize, 8, &declaration);
        EXPECT_EQ(declaration, c.declaration) << c.text << " " << offset << " " << pieceSize;
      }
    }
  }
  // A scan that stops early still has the rest watched once drained.
  const std::string late = "<a/>" + std::string(100'000, ' ') + "<!DOCTYPE x>";
  MemorySource memory(late, 4096);
  PartSource source(memory);
  char head[4];
  source.read(head, sizeof head);
  source.drain();
  EXPECT_TRUE(source.sawDoctypeOrEntity());
}

}  // namespace
}  // namespace brivane::io
