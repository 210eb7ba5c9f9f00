#include "io/native/json_blanks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace brivane::io {
namespace {

// Runs of blanks outside strings keep their first character, whichever way the text is cut into pieces;
// strings keep everything, escaped quotes and backslashes included.
TEST(JsonBlanks, RunsOutsideStringsShrinkToTheirFirstCharacter) {
  const std::string text = "{ \"a  b\" :\n\t [1 ,  \"c\\\"  d\\\\\",\"\\\\\"  ]  \r\n}";
  const std::string expected = "{ \"a  b\" :\n[1 , \"c\\\"  d\\\\\",\"\\\\\" ] }";
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    JsonBlankShrinker shrinker;
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += piece) shrinker.feed(text.substr(at, piece), out);
    EXPECT_EQ(out, expected) << piece;
    EXPECT_TRUE(shrinker.shrunk());
  }
  JsonBlankShrinker compact;
  std::string out;
  compact.feed("{\"a\": [1, 2]}", out);
  EXPECT_FALSE(compact.shrunk());
}

// Pieces with nothing to drop are passed over without following their strings; the state must still be
// right when a later piece has blanks to drop. Random texts of blanks, quotes, backslashes and letters,
// cut at random, shrink as the one-character rule (keep) says.
TEST(JsonBlanks, PassedOverPiecesLeaveTheStateRight) {
  std::mt19937 random(2024);
  const std::string alphabet = "  \n\t\r\"\\a{,:xyz01";
  for (int round = 0; round < 2'000; ++round) {
    std::string text(random() % 300, ' ');
    // Long stretches without two blanks in a row, then a burst that has them.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool burst = (i / 40) % 3 == 2;
      const char c = alphabet[random() % alphabet.size()];
      text[i] = !burst && i > 0 && (c == ' ' || c == '\n' || c == '\t' || c == '\r') && text[i - 1] <= ' ' ? 'a' : c;
    }
    JsonBlankShrinker reference;
    std::string expected;
    for (const char c : text) {
      if (reference.keep(c)) expected.push_back(c);
    }
    JsonBlankShrinker shrinker;
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t piece = std::min<std::size_t>(1 + random() % 90, text.size() - at);
      shrinker.feed(std::string_view(text).substr(at, piece), out);
      at += piece;
    }
    ASSERT_EQ(out, expected) << text;
    EXPECT_EQ(shrinker.shrunk(), reference.shrunk()) << text;
  }
}

// An error position of the shrunk text is given back where the original text holds it; a message
// without a position is left as it is.
TEST(JsonBlanks, ErrorPositionsAreFoundInTheOriginalText) {
  const std::string original = "{\n\n   \"a\" :   \n  1  \n   x }";
  JsonBlankShrinker shrinker;
  std::string shrunk;
  shrinker.feed(original, shrunk);
  ASSERT_EQ(shrunk, "{\n\"a\" : 1 x }");
  const auto locate = [&](JsonPositionFinder& finder) { finder.feed(original); };
  EXPECT_EQ(relocateJsonError("El libro no es un JSON válido: Invalid JSON at line 2, column 9: expected ',' or '}'", locate),
            "El libro no es un JSON válido: Invalid JSON at line 5, column 4: expected ',' or '}'");
  EXPECT_EQ(relocateJsonError("Invalid JSON at line 2, column 12: unexpected end of input", locate),
            "Invalid JSON at line 5, column 7: unexpected end of input");
  EXPECT_EQ(relocateJsonError("La hoja 0 no es un objeto", locate), "La hoja 0 no es un objeto");
}

}  // namespace
}  // namespace brivane::io
