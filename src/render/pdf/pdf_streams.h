// The small serialisers every part of the PDF writer shares, which fix the file's exact bytes: stream
// objects with their Flate rule, the one number format, text strings, the language tag and path operators.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace juce {
class Path;
}

namespace brivane::io {
class WorkerPool;
}

namespace brivane::render {

// Streams of this many bytes or fewer are stored as they are even when compression is on.
inline constexpr std::size_t kLargestPlainStream = 32;

// The body of a stream object (without its number line): with a filter the data are stored as given
// under that filter; else, compressing and longer than kLargestPlainStream, deflated in the zlib format
// at level 9 under /FlateDecode; else plain. The filter precedes `extraDictionary`.
std::string pdfStreamBody(bool compress, std::string_view extraDictionary, std::string_view data,
                          std::string_view filter);

// Whether pdfStreamBody would deflate the data: the costly case, worth doing apart.
bool deflatesStream(bool compress, std::string_view data, std::string_view filter);

// Stream bodies whose deflating waits until enough have gathered, then runs on the calling thread and
// the workers of a pool. Each stream is deflated on its own, so the bytes are those pdfStreamBody gives;
// flush() returns once every stream of the batch is done. One thread at a time uses a batch.
class PdfStreamBatch {
 public:
  // Null: the run's shared pool.
  explicit PdfStreamBatch(io::WorkerPool* pool = nullptr) : pool_(pool) {}

  // `deliver` receives the body pdfStreamBody(true, extraDictionary, data, "") would give, in the order
  // of adding, at the latest when the batch is flushed; a full batch flushes itself.
  void add(std::string extraDictionary, std::string data, std::function<void(std::string)> deliver);
  void flush();
  bool empty() const { return pending_.empty(); }

 private:
  struct Pending {
    std::string extraDictionary;
    std::string data;
    std::function<void(std::string)> deliver;
  };
  io::WorkerPool* pool_;
  std::vector<Pending> pending_;
  std::size_t pendingBytes_ = 0;
};

// At most four decimals, trailing zeros dropped; NaN, infinities and what rounds to zero give "0".
std::string formatPdfNumber(double value);
// The same text appended to `out`, without a string of its own: content streams are mostly numbers.
void appendPdfNumber(std::string& out, double value);
std::string formatPdfNumber(float value);
std::string formatPdfPoint(float x, float y);

// A hexadecimal UTF-16BE string with its byte-order mark: "Hoja" gives <FEFF0048006F006A0061>.
std::string pdfTextString(std::string_view utf8);
// Only the ASCII letters, digits and "-" of the tag, in order.
std::string pdfLanguageTag(std::string_view tag);
// The path's construction operators (m, l, c, h), quadratic curves raised to cubics; no painting operator.
std::string pathOperators(const juce::Path& path);

}  // namespace brivane::render
