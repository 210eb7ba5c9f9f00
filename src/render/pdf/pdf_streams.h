// The small serialisers every part of the PDF writer shares, which fix the file's exact bytes: stream
// objects with their Flate rule, the one number format, text strings, the language tag and path operators.
#pragma once

#include <string>
#include <string_view>

namespace juce {
class Path;
}

namespace brivane::render {

// Streams of this many bytes or fewer are stored as they are even when compression is on.
inline constexpr std::size_t kLargestPlainStream = 32;

// The body of a stream object (without its number line): with a filter the data are stored as given
// under that filter; else, compressing and longer than kLargestPlainStream, deflated in the zlib format
// at level 9 under /FlateDecode; else plain. The filter precedes `extraDictionary`.
std::string pdfStreamBody(bool compress, std::string_view extraDictionary, std::string_view data,
                          std::string_view filter);

// At most four decimals, trailing zeros dropped; NaN, infinities and what rounds to zero give "0".
std::string formatPdfNumber(double value);
std::string formatPdfNumber(float value);
std::string formatPdfPoint(float x, float y);

// A hexadecimal UTF-16BE string with its byte-order mark: "Hoja" gives <FEFF0048006F006A0061>.
std::string pdfTextString(std::string_view utf8);
// Only the ASCII letters, digits and "-" of the tag, in order.
std::string pdfLanguageTag(std::string_view tag);
// The path's construction operators (m, l, c, h), quadratic curves raised to cubics; no painting operator.
std::string pathOperators(const juce::Path& path);

}  // namespace brivane::render
