// A resource registry over an uncompressed object table, so that what it writes can be read as text.
#pragma once

#include <string>

#include "render/pdf/pdf_object_table.h"
#include "render/pdf/pdf_resources.h"

namespace brivane::render::testing {

struct Registry {
  PdfObjectTable table{false};
  PdfResources resources{table};
  // The whole file after the fonts and the shared dictionary are written.
  std::string written() {
    const int dictionary = table.reserve();
    resources.writeResources(dictionary);
    const auto bytes = table.writeHeaderAndXref(dictionary, dictionary);
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace brivane::render::testing
