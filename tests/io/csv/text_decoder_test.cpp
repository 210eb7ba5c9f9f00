/*
 * Decodes byte samples with TextDecoder and compares the UTF-8 text that comes out. A CsvDialect
 * tells the decoder the encoding, how many BOM bytes to skip and whether to drop a declaration
 * line. The tests over the sample table go through decode, which uses a fresh decoder, feeds the
 * chunks in order and then calls finish, so a new sample is checked both whole and under all its
 * cuts. The last test drives a decoder by hand to see what it holds between feeds.
 */
#include "io/csv/text_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivane::io {
namespace {

using namespace std::string_literals;

// Writes no BOM, so a sample that needs one puts it in front. A character outside the BMP arrives
// as two units: U+1F600 is D83D DE00, in little-endian bytes 3D D8 00 DE.
std::string utf16Bytes(std::u16string_view units, bool bigEndian) {
  std::string out;
  for (char16_t u : units) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

CsvDialect dialect(TextEncoding encoding, std::uint64_t bom, bool sepLine) {
  CsvDialect d;
  d.encoding = encoding;
  d.bomLength = bom;
  d.sepLine = sepLine;
  return d;
}

// Without finish, an incomplete character at the end would stay in the decoder: in the
// odd-last-byte sample the lone 'b' becomes U+FFFD only once no more bytes can come.
std::string decode(const CsvDialect& d, const std::vector<std::string_view>& chunks) {
  TextDecoder decoder(d);
  std::string out;
  for (auto chunk : chunks) decoder.feed(chunk, out);
  decoder.finish(out);
  return out;
}

struct Sample {
  const char* name;
  CsvDialect dialect;
  std::string bytes;
  std::string expected;
};

std::vector<Sample> samples() {
  // Mixed line ends (kept as written), a quoted line break, characters of 2, 3 and 4 UTF-8 bytes (a
  // surrogate pair in UTF-16), and a declaration line to drop.
  const std::u16string text16 = u"sep=;\r\na;b\r\n\u00F1\u20AC\U0001F600;\"x\r\ny\"\rlast\r";
  const std::string text8 = "sep=;\r\na;b\r\n\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80;\"x\r\ny\"\rlast\r";
  const std::string expected = "a;b\r\n\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80;\"x\r\ny\"\rlast\r";
  // Samples with zero bytes use s literals, since a plain literal would end at its first NUL.
  // Literals are split after an escape such as \xD8 so that a following 'b' is not read as another
  // hex digit.
  return {
      {"UTF-8 with BOM", dialect(TextEncoding::Utf8, 3, true), "\xEF\xBB\xBF" + text8, expected},
      {"UTF-8 keeps the declaration line when not asked",
       dialect(TextEncoding::Utf8, 0, false), text8, "sep=;\r\n" + expected},
      {"UTF-16LE with BOM", dialect(TextEncoding::Utf16Le, 2, true),
       "\xFF\xFE" + utf16Bytes(text16, false), expected},
      {"UTF-16BE without BOM", dialect(TextEncoding::Utf16Be, 0, true), utf16Bytes(text16, true),
       expected},
      {"windows-1252", dialect(TextEncoding::Windows1252, 0, false), "caf\xE9;\x80\r\n\r\rx\r\n",
       "caf\xC3\xA9;\xE2\x82\xAC\r\n\r\rx\r\n"},
      {"declaration line split by CR LF only", dialect(TextEncoding::Utf8, 0, true), "sep=,\r\n1,2",
       "1,2"},
      {"declaration line without line end", dialect(TextEncoding::Utf8, 0, true), "sep=,", ""},
      {"declaration line ended by a last CR", dialect(TextEncoding::Utf8, 0, true), "sep=,\r", ""},
      {"declaration line ended by a lone CR", dialect(TextEncoding::Utf8, 0, true), "sep=,\r\r1\n", "\r1\n"},
      {"declaration line ended by LF", dialect(TextEncoding::Utf8, 0, true), "sep=,\n\n1", "\n1"},
      {"UTF-16 odd last byte", dialect(TextEncoding::Utf16Le, 0, false), "a\0\n\0b"s,
       "a\n\xEF\xBF\xBD"},
      {"UTF-16 lone high surrogate at the end", dialect(TextEncoding::Utf16Le, 0, false),
       "a\0\x3D\xD8"s, "a\xEF\xBF\xBD"},
      {"UTF-16 high surrogate and odd byte", dialect(TextEncoding::Utf16Be, 0, false),
       "\0a\xD8\x3D\0"s, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-16 CR before undecodable rest", dialect(TextEncoding::Utf16Le, 0, false), "\r\0x"s,
       "\r\xEF\xBF\xBD"},
      {"UTF-16 unpaired surrogates", dialect(TextEncoding::Utf16Le, 0, false),
       "\x00\xDC" "a\0\x3D\xD8" "b\0"s, "\xEF\xBF\xBD" "a\xEF\xBF\xBD" "b"},
      {"CRs only", dialect(TextEncoding::Utf8, 0, false), "\r\r\r\n\r", "\r\r\r\n\r"},
  };
}

TEST(TextDecoder, WholeFile) {
  for (const auto& s : samples()) EXPECT_EQ(decode(s.dialect, {s.bytes}), s.expected) << s.name;
}

// Every way of cutting each sample into three chunks (empty ones included) decodes the same:
// BOMs, CR LF pairs, multi-byte characters and surrogate pairs split across chunks.
TEST(TextDecoder, EverySplitDecodesTheSame) {
  for (const auto& s : samples()) {
    const std::string_view all = s.bytes;
    // A text of n bytes has (n+1)(n+2)/2 pairs of cuts, 21 for the five bytes of "sep=,", so long
    // samples make this test slow quickly.
    for (std::size_t i = 0; i <= all.size(); ++i) {
      for (std::size_t j = i; j <= all.size(); ++j) {
        const std::string got =
            decode(s.dialect, {all.substr(0, i), all.substr(i, j - i), all.substr(j)});
        ASSERT_EQ(got, s.expected) << s.name << " cut at " << i << ", " << j;
      }
    }
  }
}

TEST(TextDecoder, HoldsOnlyAFewBytesBetweenChunks) {
  TextDecoder decoder(dialect(TextEncoding::Utf16Le, 0, false));
  std::string out;
  // The CR comes out at once, without waiting for a possible LF. The high surrogate D83D must wait
  // for its partner, and 'b' is half a unit, so three bytes stay pending.
  decoder.feed("a\0\r\0\x3D\xD8" "b"s, out);
  EXPECT_EQ(out, "a\r");
  EXPECT_EQ(decoder.pending, "\x3D\xD8" "b");
  decoder.feed("\0"s, out);  // the low byte of 'b' completes a unit, which orphans the surrogate
  EXPECT_EQ(out, "a\r\xEF\xBF\xBD" "b");
  EXPECT_TRUE(decoder.pending.empty());
}

}  // namespace
}  // namespace brivane::io
