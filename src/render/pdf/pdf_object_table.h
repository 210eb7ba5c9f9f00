// The numbered indirect objects of one PDF file and their serialisation: header, objects, the classic
// cross-reference table, the file identifier and the trailer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/byte_sink.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {

class PdfObjectTable {
 public:
  // compress: streams without an explicit filter are deflated when longer than 32 bytes, on the
  // workers of `pool` (null: the run's shared pool).
  explicit PdfObjectTable(bool compress, io::WorkerPool* pool = nullptr) : compress_(compress), streams_(pool) {}

  bool compress() const { return compress_; }
  // Object numbers are positions + 1, never reused, generation 0. An entry left empty is written "null".
  int reserve();
  int add(std::string body);
  // A deflated stream's body is set once its batch is deflated, at the latest by flushStreams().
  int addStream(std::string_view extraDictionary, std::string_view data, std::string_view filter);
  void writeStreamObject(int number, std::string_view extraDictionary, std::string_view data,
                         std::string_view filter);
  // A stream body that is no object of the table (a page's content, numbered later), made as
  // writeStreamObject makes one and handed to `deliver` at the latest by flushStreams().
  void makeStreamBody(std::string data, std::function<void(std::string)> deliver);
  void flushStreams() { streams_.flush(); }
  void setBody(int number, std::string body);
  std::size_t size() const { return bodies_.size(); }

  // The whole file, the objects in number order; waiting streams are finished first. The table gives up
  // its bodies to the file: nothing more may be written with it.
  std::vector<std::uint8_t> writeHeaderAndXref(int rootObject, int infoObject);
  // The same bytes given to the sink as they are made, each body let go once written, so that a long
  // document is never held twice; false when the sink failed.
  bool writeFile(io::ByteSink& sink, int rootObject, int infoObject);

 private:
  bool compress_;
  PdfStreamBatch streams_;
  std::vector<std::string> bodies_;
};

// The identifier of a file from its bytes up to the end of its cross-reference table, fed piece by
// piece: two 64-bit accumulators over every byte, as 32 upper-case hexadecimal digits.
class PdfFileIdentifier {
 public:
  void add(std::string_view bytes);
  std::string text() const;

 private:
  std::uint64_t a_ = 0x14650FB0739D0383ULL;
  std::uint64_t b_ = 0x100000001B3ULL;
};

}  // namespace brivane::render
