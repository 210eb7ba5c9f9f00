// The numbered indirect objects of one PDF file and their serialisation: header, objects, the classic
// cross-reference table, the file identifier and the trailer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::render {

class PdfObjectTable {
 public:
  // compress: streams without an explicit filter are deflated when longer than 32 bytes.
  explicit PdfObjectTable(bool compress) : compress_(compress) {}

  bool compress() const { return compress_; }
  // Object numbers are positions + 1, never reused, generation 0. An entry left empty is written "null".
  int reserve();
  int add(std::string body);
  int addStream(std::string_view extraDictionary, std::string_view data, std::string_view filter);
  void writeStreamObject(int number, std::string_view extraDictionary, std::string_view data,
                         std::string_view filter);
  void setBody(int number, std::string body);
  std::size_t size() const { return bodies_.size(); }

  // The whole file, the objects in number order.
  std::vector<std::uint8_t> writeHeaderAndXref(int rootObject, int infoObject) const;

 private:
  bool compress_;
  std::vector<std::string> bodies_;
};

// The identifier of a file from its bytes up to the end of its cross-reference table: two 64-bit
// accumulators over every byte, as 32 upper-case hexadecimal digits.
std::string pdfFileIdentifier(std::string_view bytes);

}  // namespace brivane::render
