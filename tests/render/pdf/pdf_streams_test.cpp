/*
 * Checks the text and bytes that the PDF writer's low-level helpers produce: numbers, UTF-16 text
 * strings, language tags, stream bodies and path operators. Number formatting is held to the C
 * library's own output, and compressed streams are inflated again with zlib to recover their
 * input. The batch test takes pdfStreamBody, called one stream at a time, as its reference, so a
 * mistake shared by both routes shows up in the single-stream checks instead.
 */
#include "render/pdf/pdf_streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "io/common/worker_pool.h"

namespace brivane::render {
namespace {

// Expected texts are what C's printf("%.4f") gives (checked with Python), trailing zeros dropped.
TEST(PdfNumbers, FourDecimalsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  // Rounding follows the stored binary value, not the decimal literal. The double nearest 0.00005
  // lies just above the tie and rounds up to 0.0001, while the one nearest 0.00015 lies just below
  // and also gives 0.0001. Results that round to zero lose their minus sign, and NaN and
  // infinities are written as 0.
  const Case cases[] = {
      {0.75, "0.75"},          {100, "100"},           {595.2755905511812, "595.2756"}, {-12.5, "-12.5"},
      {0.00004, "0"},          {-0.00004, "0"},        {1e-9, "0"},                     {-0.0, "0"},
      {2, "2"},                {0.1, "0.1"},           {0.00005, "0.0001"},             {0.00015, "0.0001"},
      {-0.00005, "-0.0001"},   {1.23456, "1.2346"},    {123456789.12345, "123456789.1234"},
      {std::nan(""), "0"},     {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatPdfNumber(c.value), c.text) << c.value;
  EXPECT_EQ(formatPdfNumber(0.1f), "0.1");
  // The cast comes before the multiplication, so the float's rounding shows: 1122.51965 x 0.75
  // gives 841.8897, where the full double would give 841.8898.
  EXPECT_EQ(formatPdfNumber(static_cast<float>(1122.5196850393702) * 0.75), "841.8897");
  EXPECT_EQ(formatPdfPoint(1.5f, -2.0f), "1.5 -2");

  // Values whose fixed text is longer than any small buffer come out whole.
  const std::string big = formatPdfNumber(1e300);
  EXPECT_EQ(big.size(), 301u);
  EXPECT_TRUE(big.starts_with("100000000000000005250476025520"));
  EXPECT_TRUE(big.ends_with("40160"));
  // A minus sign and 309 digits make the 310 characters.
  const std::string lowest = formatPdfNumber(std::numeric_limits<double>::lowest());
  EXPECT_EQ(lowest.size(), 310u);
  EXPECT_TRUE(lowest.starts_with("-17976931348623157081452742373"));

  // Many values, ties and near-ties included, agree with printf("%.4f") of the C library.
  std::uint64_t seed = 11;
  std::string appended;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps 53 bits, as many as a double holds exactly, and dividing by 2^53 puts unit
    // in [0, 1).
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    double value = (unit - 0.5) * (i % 3 == 0 ? 2e4 : i % 3 == 1 ? 2e6 : 20);
    if (i % 5 == 0) value = std::round(value * 10000) / 10000 + 0.00005;  // a tie in decimal
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4f", value);
    // The trimming order matters: "-0.0000" becomes "-0.", then "-0", then "0". The point stops
    // the zero loop, so "100.0000" ends as "100" and not "1".
    std::string text = expected;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    ASSERT_EQ(formatPdfNumber(value), text) << std::hexfloat << value;
    appended.clear();
    appendPdfNumber(appended, value);
    ASSERT_EQ(appended, text);
  }
}

TEST(PdfTextStrings, Utf16WithByteOrderMark) {
  EXPECT_EQ(pdfTextString("Hoja"), "<FEFF0048006F006A0061>");
  EXPECT_EQ(pdfTextString(""), "<FEFF>");
  EXPECT_EQ(pdfTextString("ñ€"), "<FEFF00F120AC>");
  // U+1F600 lies beyond the 16-bit range and becomes the surrogate pair D83D DE00.
  EXPECT_EQ(pdfTextString("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>");
  // A byte that is not valid UTF-8 becomes the replacement character U+FFFD.
  EXPECT_EQ(pdfTextString("a\xFF"), "<FEFF0061FFFD>");
  EXPECT_EQ(pdfLanguageTag("es_ES (Spain)"), "esESSpain");
  EXPECT_EQ(pdfLanguageTag("es-ES"), "es-ES");
  EXPECT_EQ(pdfLanguageTag("ñ ()"), "");
}

// `size` must be at least the inflated length, otherwise uncompress reports an error. It replaces
// `length` with the real count, which trims the result.
std::string inflate(std::string_view data, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  out.resize(length);
  return out;
}

TEST(PdfStreams, CompressedFromThirtyThreeBytes) {
  const std::string bytes32(32, 'a');
  EXPECT_EQ(pdfStreamBody(true, "", bytes32, ""), "<< /Length 32 >>\nstream\n" + bytes32 + "\nendstream");

  const std::string bytes33 = "0.75 0 0 -0.75 0 841.8897 cm\nq Q\n";
  ASSERT_EQ(bytes33.size(), 33u);
  const std::string body = pdfStreamBody(true, "", bytes33, "");
  const std::string head = "<< /Length ";
  ASSERT_TRUE(body.starts_with(head));
  // The compressed length is read from the dictionary rather than fixed here, then used to cut out
  // the data and find what follows it.
  const std::size_t lengthEnd = body.find(' ', head.size());
  const std::size_t length = std::stoul(body.substr(head.size(), lengthEnd - head.size()));
  const std::string rest = " /Filter /FlateDecode >>\nstream\n";
  ASSERT_EQ(body.substr(lengthEnd, rest.size()), rest);
  const std::string stored = body.substr(lengthEnd + rest.size(), length);
  EXPECT_EQ(body.substr(lengthEnd + rest.size() + length), "\nendstream");
  // 78 DA is the zlib header for a 32 KB window at the highest level class.
  EXPECT_EQ(stored.substr(0, 2), "\x78\xDA");
  EXPECT_EQ(inflate(stored, 100), bytes33);

  const std::string large(5000, 'z');
  EXPECT_EQ(pdfStreamBody(false, "", large, ""), "<< /Length 5000 >>\nstream\n" + large + "\nendstream");
  EXPECT_EQ(pdfStreamBody(true, "/Type /XObject", "JPEGDATA", "/DCTDecode"),
            "<< /Length 8 /Filter /DCTDecode /Type /XObject >>\nstream\nJPEGDATA\nendstream");
  EXPECT_EQ(pdfStreamBody(true, "/Subtype /Image", "", ""), "<< /Length 0 /Subtype /Image >>\nstream\n\nendstream");
}

TEST(PdfStreams, BatchesGiveTheBytesOfOneCore) {
  // Streams of assorted sizes and contents, more than one batch holds, on the calling thread alone and
  // with workers.
  std::vector<std::string> data;
  std::uint32_t seed = 7;
  for (int i = 0; i < 600; ++i) {
    std::string text;
    // Lengths start at 33, so every stream is long enough to be compressed.
    const int length = 33 + (i * 977) % 6000;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>(i % 3 == 0 ? 'a' + (seed >> 16) % 4 : (seed >> 16) & 0xFF);
    }
    data.push_back(std::move(text));
  }
  for (const unsigned threads : {0u, 4u}) {
    io::WorkerPool pool(threads);
    PdfStreamBatch batch(&pool);
    std::vector<std::string> bodies(data.size());
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < data.size(); ++i) {
      // `i` is captured by value because the loop moves on before a callback may run; `bodies` and
      // `order` are captured by reference and must outlive the flush.
      batch.add("/N " + std::to_string(i), data[i], [&, i](std::string body) {
        bodies[i] = std::move(body);
        order.push_back(i);
      });
    }
    batch.flush();
    EXPECT_TRUE(batch.empty());
    // Stops here on a wrong count, since the loop below indexes `order`.
    ASSERT_EQ(order.size(), data.size()) << threads;
    for (std::size_t i = 0; i < data.size(); ++i) {
      EXPECT_EQ(order[i], i) << threads;
      EXPECT_EQ(bodies[i], pdfStreamBody(true, "/N " + std::to_string(i), data[i], "")) << threads << " " << i;
    }
  }
}

TEST(PdfPaths, ConstructionOperators) {
  juce::Path rectangle;
  rectangle.startNewSubPath(1, 2);
  rectangle.lineTo(11, 2);
  rectangle.lineTo(11, 22.5f);
  rectangle.lineTo(1, 22.5f);
  rectangle.closeSubPath();
  EXPECT_EQ(pathOperators(rectangle), "1 2 m\n11 2 l\n11 22.5 l\n1 22.5 l\nh\n");

  // A quadratic curve from (0,0) through control (3,3) to (6,0) is the cubic with controls (2,2), (4,2).
  juce::Path curves;
  curves.startNewSubPath(0, 0);
  curves.quadraticTo(3, 3, 6, 0);
  curves.cubicTo(1, 2, 3, 4, 5, 6);
  // Each cubic control lies two thirds of the way from an end point to the quadratic control: 0 +
  // 2/3 x 3 = 2 and 6 - 2/3 x 3 = 4.
  EXPECT_EQ(pathOperators(curves), "0 0 m\n2 2 4 2 6 0 c\n1 2 3 4 5 6 c\n");
  EXPECT_EQ(pathOperators(juce::Path()), "");
}

}  // namespace
}  // namespace brivane::render
