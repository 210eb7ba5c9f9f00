#include "io/xml/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace brivane::io {
namespace {

TEST(XmlEscape, DropsControlsAndEscapesSpecials) {
  EXPECT_EQ(xmlEscape(std::string_view("a\x01<\x7F", 4), true), "a&lt;");
  EXPECT_EQ(xmlEscape(std::string_view("a\x01<\x7F", 4), false), "a&lt;\x7F");
  EXPECT_EQ(xmlEscape("&<>\"'", false), "&amp;&lt;&gt;&quot;&apos;");
  EXPECT_EQ(xmlEscape(std::string_view("\t\n\r\0x", 5), false), "\t\n\rx");
  EXPECT_EQ(xmlEscape("ñ\xFF", false), "ñ\xEF\xBF\xBD");
  // The noncharacters U+FFFE and U+FFFF are not XML characters; their neighbours are.
  EXPECT_EQ(xmlEscape("a\uFFFEb\uFFFFc\uFFFD\uFFFC", false), "abc\uFFFD\uFFFC");
}

// Element text keeps TAB and LF, which a reader gives back; a raw CR would come back as LF, and in an
// attribute value raw TAB, LF and CR would all come back as spaces.
TEST(XmlEscape, TextAndAttributeRules) {
  const struct {
    std::string_view given;
    std::string_view text;
    std::string_view attribute;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a\r\nb", "a&#13;\nb", "a&#13;&#10;b"},
      {"tab\there", "tab\there", "tab&#9;here"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;", "&lt;&amp;&gt;&quot;&apos;"},
      {std::string_view("a\x01\x7F_x0041_", 10), "a\x7F_x0041_", "a\x7F_x0041_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xmlText(c.given), c.text) << c.given;
    EXPECT_EQ(xmlAttribute(c.given), c.attribute) << c.given;
  }
}

// A cell text also keeps the control characters XML cannot hold, as _xHHHH_ escapes, and protects
// every pattern a reader would decode as one.
TEST(XmlEscape, CellTexts) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"_x0041_", "_x005F_x0041_"},
      {"a_x000D_b", "a_x005F_x000D_b"},
      {"_x00e9_x0041_", "_x005F_x00e9_x005F_x0041_"},  // the middle "_" ends one pattern and begins another
      {"_x004_", "_x004_"},
      {"_xZZZZ_", "_xZZZZ_"},
      {"__x0041_", "__x005F_x0041_"},
      {"sin nada", "sin nada"},
      {"a\x01" "b\x1F", "a_x0001_b_x001F_"},
      {"\x0B\x0C\x1B[0m", "_x000B__x000C__x001B_[0m"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr&#13;"},
      {"_x1234\x01", "_x005F_x1234_x0001_"},  // the escape of the control character closes the pattern
      {"_x1234\r", "_x1234&#13;"},           // a CR's reference begins no pattern
      {"\x01x0041_", "_x0001_x0041_"},         // an escape's own "_" starts nothing after it
      {"<\x02&>", "&lt;_x0002_&amp;&gt;"},
      // NUL is no character of a text: it is dropped before anything else, so it joins no pattern.
      {std::string("_x004\0" "1_", 8), "_x005F_x0041_"},
  };
  for (const auto& c : cases) EXPECT_EQ(xmlEscaped(c.text, kXmlCellTextEscaping), c.written) << c.text;
}

// What each escaping leaves out, so that a writer can say that a value lost characters.
TEST(XmlEscape, WhatAnEscapingDrops) {
  constexpr XmlEscaping kDataCell{.dropDelete = true, .carriageReturnReference = true};
  const struct {
    std::string text;
    bool cell;  // kXmlCellTextEscaping: control characters kept as escapes, NUL dropped
    bool data;  // controls and DEL dropped
    bool element;  // kXmlTextEscaping: controls dropped, DEL kept
  } cases[] = {
      {"plain ñ", false, false, false},
      {"tab\tlf\ncr\r", false, false, false},
      {"a\x01" "b", false, true, true},
      {std::string("a\0b", 3), true, true, true},
      {"a\x7F", false, true, false},
      {"\uFFFE", true, true, true},
      {"x\uFFFF", true, true, true},
      {"\uFFFD\uFFFC", false, false, false},
      {"\xEF\xBF", false, false, false},  // a cut sequence is repaired, not dropped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapingDropsCharacters(c.text, kXmlCellTextEscaping), c.cell) << c.text;
    EXPECT_EQ(escapingDropsCharacters(c.text, kDataCell), c.data) << c.text;
    EXPECT_EQ(escapingDropsCharacters(c.text, kXmlTextEscaping), c.element) << c.text;
  }
}

}  // namespace
}  // namespace brivane::io
