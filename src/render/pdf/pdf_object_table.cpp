#include "render/pdf/pdf_object_table.h"

#include <cstdio>
#include <stdexcept>

#include "render/pdf/pdf_streams.h"

namespace brivane::render {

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
  streams_.add(std::string(extraDictionary), std::string(data),
               [this, number](std::string body) { setBody(number, std::move(body)); });
}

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

std::string pdfFileIdentifier(std::string_view bytes) {
  std::uint64_t a = 0x14650FB0739D0383ULL;
  std::uint64_t b = 0x100000001B3ULL;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    a = (a ^ byte) * 0x100000001B3ULL;
    b = (b ^ byte) * 0x14650FB0739D0383ULL + 7;
  }
  char text[33];
  std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

std::vector<std::uint8_t> PdfObjectTable::writeHeaderAndXref(int rootObject, int infoObject) {
  flushStreams();
  std::vector<std::uint8_t> file;
  const auto append = [&file](std::string_view text) { file.insert(file.end(), text.begin(), text.end()); };
  append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::size_t total = file.size() + 64 + bodies_.size() * 60;
  for (const std::string& body : bodies_) total += body.size();
  file.reserve(total);

  // Each body leaves the table once it is in the file, so the file is not held twice.
  std::vector<std::size_t> offsets;
  offsets.reserve(bodies_.size());
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    offsets.push_back(file.size());
    append(std::to_string(i + 1));
    append(" 0 obj\n");
    append(bodies_[i].empty() ? std::string_view("null") : std::string_view(bodies_[i]));
    append("\nendobj\n");
    std::string().swap(bodies_[i]);
  }

  const std::size_t xref = file.size();
  append("xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n");
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    append(line);
  }

  const std::string id = pdfFileIdentifier(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  append("trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + std::to_string(rootObject) +
         " 0 R /Info " + std::to_string(infoObject) + " 0 R /ID [<" + id + "> <" + id + ">] >>\n");
  append("startxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return file;
}

}  // namespace brivane::render
