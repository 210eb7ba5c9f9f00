// Colour texts of styles: "#rgb" and "#rrggbb" in either case, always opaque; anything else is no colour.
#include "render/cell/cell_decorations.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace brivane::render {
namespace {

TEST(HexColour, ParsesShortAndLongForms) {
  const struct {
    const char* text;
    // Alpha is the top byte, then red, green and blue; a short form doubles each digit, so "#abc"
    // gives 0xffaabbcc.
    std::uint32_t colour;
  } cases[] = {
      {"#abc", 0xffaabbcc}, {"#aabbcc", 0xffaabbcc}, {"#ABCDEF", 0xffabcdef}, {"#aBc", 0xffaabbcc},
      {"#000", 0xff000000}, {"#fff", 0xffffffff}, {"#000000", 0xff000000}, {"#FFFFFF", 0xffffffff},
      {"#0f0F0f", 0xff0f0f0f}, {"#123456", 0xff123456},
  };
  for (const auto& c : cases) {
    const std::optional<std::uint32_t> colour = parseHexColour(c.text);
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(colour.has_value()) << c.text;
    EXPECT_EQ(*colour, c.colour) << c.text;
  }
}

TEST(HexColour, RejectsEverythingElse) {
  // Held as std::string so that the text with a NUL keeps its 4 bytes, the length of a valid
  // "#rgb". "#-12" and "#+12345" also have valid lengths, but a sign is no hex digit. The last
  // literal is split because "\xA1bc" would read b and c as part of the escape.
  for (const std::string& text : std::initializer_list<std::string>{"", "#", "#abcd", "#aabbccdd", "#ggg", "#12345g", "red", "abc", "aabbcc", "#ab",
                                 "#abcde", " #abc", "#abc ", "##abcd", "#-12", "#+12345", "0xabcdef",
                                 std::string("#ab\0", 4), "#\xC3\xA1" "bc"}) {
    EXPECT_FALSE(parseHexColour(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace brivane::render
