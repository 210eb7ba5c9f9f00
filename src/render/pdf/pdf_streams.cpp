/*
 * Writes the basic pieces of PDF syntax, namely numbers, text strings, path operators and stream
 * bodies, and deflates streams in batches. A stream added to the batch waits until a size or count
 * limit, or an explicit flush, sends the batch to the worker pool. The bodies are then put
 * together on the flushing thread and delivered in the order they were added. Numbers in paths and
 * points go through appendPdfNumber, which fixes their precision at four decimals.
 */
#include "render/pdf/pdf_streams.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "core/utf.h"
#include "io/common/worker_pool.h"

namespace brivane::render {
namespace {

// zlib format (the window-bits argument 0), level 9, finished before the bytes are taken.
std::string deflated(std::string_view data) {
  juce::MemoryOutputStream sink(256);
  {
    juce::GZIPCompressorOutputStream zip(sink, 9, 0);
    zip.write(data.data(), data.size());
    zip.flush();
  }
  return std::string(static_cast<const char*>(sink.getData()), sink.getDataSize());
}

void appendNumbers(std::string& out, std::initializer_list<float> values) {
  bool first = true;
  for (float v : values) {
    if (!first) out += ' ';
    first = false;
    appendPdfNumber(out, v);
  }
}

// The length counts only the bytes as stored, after any deflating, and not the line breaks around
// them. filterText must bring its own leading space, while extraDictionary is given one here.
std::string streamBody(std::string_view bytes, std::string_view filterText, std::string_view extraDictionary) {
  std::string body = "<< /Length " + std::to_string(bytes.size()) + std::string(filterText);
  if (!extraDictionary.empty()) {
    body += ' ';
    body += extraDictionary;
  }
  body += " >>\nstream\n";
  body += bytes;
  body += "\nendstream";
  return body;
}

constexpr std::string_view kFlateFilter = " /Filter /FlateDecode";
// A batch holds at most this much data waiting, so that memory stays a few pages' worth.
constexpr std::size_t kBatchBytes = 2u << 20;
constexpr std::size_t kBatchStreams = 512;

}  // namespace

// A named filter means the data is already encoded, so it is not deflated again. Data of exactly
// the limit's length stays plain.
bool deflatesStream(bool compress, std::string_view data, std::string_view filter) {
  return filter.empty() && compress && data.size() > kLargestPlainStream;
}

// Deflates at once on the calling thread, without the batch. The filter is inserted as given, so
// it must bring its own slash, as in /DCTDecode.
std::string pdfStreamBody(bool compress, std::string_view extraDictionary, std::string_view data,
                          std::string_view filter) {
  if (deflatesStream(compress, data, filter)) return streamBody(deflated(data), kFlateFilter, extraDictionary);
  if (!filter.empty()) return streamBody(data, " /Filter " + std::string(filter), extraDictionary);
  return streamBody(data, "", extraDictionary);
}

// A full batch is flushed from in here, so deliver may run before add returns, and whatever it
// refers to must be ready by then.
void PdfStreamBatch::add(std::string extraDictionary, std::string data, std::function<void(std::string)> deliver) {
  pendingBytes_ += data.size();
  pending_.push_back({std::move(extraDictionary), std::move(data), std::move(deliver)});
  if (pendingBytes_ >= kBatchBytes || pending_.size() >= kBatchStreams) flush();
}

void PdfStreamBatch::flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  // The batch is taken out before anything is delivered, so a deliver that adds another stream
  // starts a new batch and does not change the vector being walked.
  work.swap(pending_);
  pendingBytes_ = 0;
  // Workers only deflate; the bodies that stay are made here, so that what the document keeps comes from
  // this thread's heap and not from each worker's, which would hold it apart from the memory freed here.
  std::vector<std::string> deflatedData(work.size());
  io::WorkerPool& pool = pool_ != nullptr ? *pool_ : io::WorkerPool::shared();
  // Each call writes only the slot of its own index, so the workers need no lock. The loop below
  // relies on all slots being filled when forEach returns.
  pool.forEach(work.size(), [&](std::size_t i) { deflatedData[i] = deflated(work[i].data); });
  for (std::size_t i = 0; i < work.size(); ++i) {
    // Swapping with an empty string frees the memory, where clear() could keep it. Input and
    // deflated bytes go as soon as they are used, so the batch shrinks while its bodies are made.
    std::string().swap(work[i].data);
    std::string body = streamBody(deflatedData[i], kFlateFilter, work[i].extraDictionary);
    std::string().swap(deflatedData[i]);
    work[i].deliver(std::move(body));
  }
}

namespace {

// The correctly rounded text through to_chars, for what the quick way cannot decide.
void appendSlowly(std::string& out, double value) {
  // Fixed notation of the largest doubles takes 309 digits; the buffer holds every finite value.
  std::array<char, 330> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 4);
  std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  // A tiny negative value reaches this point as "-0": -0.0000499995 is first written as "-0.0000",
  // then loses its zeros and its point.
  if (text == "-0" || text.empty()) text = "0";
  out += text;
}

}  // namespace

// PDF numbers have no exponent form, so the text is always plain decimal with trailing zeros
// removed; NaN and infinities become 0. For -12.3456789 the scaled value is 123456.789, which
// rounds to 123457 units and gives "-12.3457".
void appendPdfNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // Page coordinates are small: below 800,000 the value in ten-thousandths is off by less than 2^-19, so
  // away from a tie its rounding gives the digits to_chars would. Ties and large values take that way.
  const double scaled = std::abs(value) * 10000;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  // The margin of 1e-5 is wider than the possible error of 2^-19, about 1.9e-6, so a value whose
  // rounding that error could turn goes the slow way.
  if (!(scaled < 8e9) || std::abs(fraction - 0.5) < 1e-5) {
    appendSlowly(out, value);
    return;
  }
  auto units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  // Tested before the sign is written, so that -0.00001 gives "0" and not "-0".
  if (units == 0) {
    out += '0';
    return;
  }
  if (value < 0) out += '-';
  const std::uint64_t integer = units / 10000;
  std::uint64_t decimals = units % 10000;
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, integer);
  out.append(digits, written.ptr);
  if (decimals == 0) return;
  // count keeps the zeros that lead the decimals. For 2.05 they are 500, cut to 5 with count 2;
  // filling from the back then gives "05".
  int count = 4;
  while (decimals % 10 == 0) {
    decimals /= 10;
    --count;
  }
  out += '.';
  char fractionDigits[4];
  for (int i = count - 1; i >= 0; --i) {
    fractionDigits[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  out.append(fractionDigits, static_cast<std::size_t>(count));
}

std::string formatPdfNumber(double value) {
  std::string out;
  appendPdfNumber(out, value);
  return out;
}

std::string formatPdfNumber(float value) { return formatPdfNumber(static_cast<double>(value)); }

std::string formatPdfPoint(float x, float y) { return formatPdfNumber(x) + " " + formatPdfNumber(y); }

// The leading FEFF marks the text as big-endian UTF-16, and hexadecimal digits need no escaping:
// "A" becomes <FEFF0041>. A character above U+FFFF takes two units, so eight digits.
std::string pdfTextString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::u16string units = core::utf8ToUtf16(utf8);
  std::string out = "<FEFF";
  out.reserve(out.size() + units.size() * 4 + 1);
  for (char16_t unit : units) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  }
  out += '>';
  return out;
}

// Other characters are dropped, not replaced: "en_GB" becomes "enGB". The result holds nothing
// that would need escaping in a PDF string, and may be empty.
std::string pdfLanguageTag(std::string_view tag) {
  std::string out;
  for (char c : tag) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') out += c;
  }
  return out;
}

std::string pathOperators(const juce::Path& path) {
  constexpr float kTwoThirds = 0.6666667f;
  std::string out;
  float currentX = 0, currentY = 0, startX = 0, startY = 0;
  juce::Path::Iterator it(path);
  while (it.next()) {
    switch (it.elementType) {
      case juce::Path::Iterator::startNewSubPath:
        appendNumbers(out, {it.x1, it.y1});
        out += " m\n";
        currentX = startX = it.x1;
        currentY = startY = it.y1;
        break;
      case juce::Path::Iterator::lineTo:
        appendNumbers(out, {it.x1, it.y1});
        out += " l\n";
        currentX = it.x1;
        currentY = it.y1;
        break;
      // PDF has only cubic curves, so the same curve is written with both control points two
      // thirds of the way from an end to the quadratic one. From (0, 0) over (3, 3) to (6, 0) they
      // are (2, 2) and (4, 2).
      case juce::Path::Iterator::quadraticTo: {
        const float c1x = currentX + kTwoThirds * (it.x1 - currentX);
        const float c1y = currentY + kTwoThirds * (it.y1 - currentY);
        const float c2x = it.x2 + kTwoThirds * (it.x1 - it.x2);
        const float c2y = it.y2 + kTwoThirds * (it.y1 - it.y2);
        appendNumbers(out, {c1x, c1y, c2x, c2y, it.x2, it.y2});
        out += " c\n";
        currentX = it.x2;
        currentY = it.y2;
        break;
      }
      case juce::Path::Iterator::cubicTo:
        appendNumbers(out, {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3});
        out += " c\n";
        currentX = it.x3;
        currentY = it.y3;
        break;
      case juce::Path::Iterator::closePath:
        out += "h\n";
        // Closing moves the current point back to the start of the subpath; a quadratic curve that
        // follows directly is computed from there.
        currentX = startX;
        currentY = startY;
        break;
    }
  }
  return out;
}

}  // namespace brivane::render
