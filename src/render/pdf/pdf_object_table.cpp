/*
 * Collects the numbered objects of a PDF in memory and writes them out as a complete file. An
 * object's number is its position in the list plus one, so numbers can be handed out before bodies
 * exist. Streams worth deflating are queued, and their bodies arrive later through a callback; the
 * queue is therefore flushed before anything is written. Writing records each object's offset for
 * the cross-reference table and feeds the same bytes to the file identifier.
 */
#include "render/pdf/pdf_object_table.h"

#include <cstdio>
#include <stdexcept>

#include "render/pdf/pdf_streams.h"

namespace brivane::render {

// Gives a number to refer to before the body is known; a body that is never set is written as
// "null".
int PdfObjectTable::reserve() {
  bodies_.emplace_back();
  return static_cast<int>(bodies_.size());
}

int PdfObjectTable::add(std::string body) {
  bodies_.push_back(std::move(body));
  return static_cast<int>(bodies_.size());
}

int PdfObjectTable::addStream(std::string_view extraDictionary, std::string_view data, std::string_view filter) {
  const int number = reserve();
  writeStreamObject(number, extraDictionary, data, filter);
  return number;
}

void PdfObjectTable::writeStreamObject(int number, std::string_view extraDictionary, std::string_view data,
                                       std::string_view filter) {
  if (!deflatesStream(compress_, data, filter)) {
    setBody(number, pdfStreamBody(compress_, extraDictionary, data, filter));
    return;
  }
  setBody(number, std::string());  // checks the number now
  // The dictionary and data are copied because the views may be gone when the work is done. The
  // callback holds this table's address, so the table must outlive the queued work.
  streams_.add(std::string(extraDictionary), std::string(data),
               [this, number](std::string body) { setBody(number, std::move(body)); });
}

// For a body kept outside the table. The callback may run before this returns or only later, so
// the result may be read only after flushStreams.
void PdfObjectTable::makeStreamBody(std::string data, std::function<void(std::string)> deliver) {
  if (!deflatesStream(compress_, data, "")) {
    deliver(pdfStreamBody(compress_, "", data, ""));
    return;
  }
  streams_.add(std::string(), std::move(data), std::move(deliver));
}

void PdfObjectTable::setBody(int number, std::string body) {
  if (number < 1 || static_cast<std::size_t>(number) > bodies_.size()) {
    throw std::out_of_range("PdfObjectTable::setBody: no object with that number");
  }
  bodies_[static_cast<std::size_t>(number) - 1] = std::move(body);
}

// Works byte by byte, so the result does not depend on how the file is cut into pieces.
void PdfFileIdentifier::add(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    a_ = (a_ ^ byte) * 0x100000001B3ULL;
    b_ = (b_ ^ byte) * 0x14650FB0739D0383ULL + 7;
  }
}

std::string PdfFileIdentifier::text() const {
  char text[33];
  std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(a_),
                static_cast<unsigned long long>(b_));
  return text;
}

std::vector<std::uint8_t> PdfObjectTable::writeHeaderAndXref(int rootObject, int infoObject) {
  io::StringSink sink;
  writeFile(sink, rootObject, infoObject);
  const std::string file = sink.take();
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

// Can be used once: each body is released after it is written. After a failed write the sink is
// not called again, and the result is false.
bool PdfObjectTable::writeFile(io::ByteSink& sink, int rootObject, int infoObject) {
  flushStreams();
  std::uint64_t offset = 0;
  PdfFileIdentifier identifier;
  bool ok = true;
  // Written in pieces of about this size, so that the sink sees few calls.
  constexpr std::size_t kPiece = 1u << 16;
  std::string piece;
  const auto flush = [&] {
    identifier.add(piece);
    ok = ok && sink.write(piece);
    piece.clear();
  };
  const auto append = [&](std::string_view text) {
    // Counts bytes when they are appended, not when they reach the sink, so offsets are right
    // while a piece is still waiting.
    offset += text.size();
    piece += text;
    if (piece.size() >= kPiece) flush();
  };
  append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

  std::vector<std::uint64_t> offsets;
  offsets.reserve(bodies_.size());
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    offsets.push_back(offset);
    append(std::to_string(i + 1));
    append(" 0 obj\n");
    append(bodies_[i].empty() ? std::string_view("null") : std::string_view(bodies_[i]));
    append("\nendobj\n");
    // Swapping with an empty string frees the memory, which clear() need not do.
    std::string().swap(bodies_[i]);
  }

  const std::uint64_t xref = offset;
  append("xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n");
  for (const std::uint64_t at : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, the space before the line break included, because
    // readers jump to an entry by its number.
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    append(line);
  }
  // Brings the last piece into the identifier before its text is taken; the trailer stays out, as
  // it contains that text.
  flush();

  const std::string id = identifier.text();
  piece = "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + std::to_string(rootObject) +
          " 0 R /Info " + std::to_string(infoObject) + " 0 R /ID [<" + id + "> <" + id + ">] >>\n" +
          "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  ok = ok && sink.write(piece);
  return ok;
}

}  // namespace brivane::render
