// Seeded documents shared by the benchmarks that read worksheet-shaped XML.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace brivane::bench {

// A worksheet part: rows of cells with references, styles, numbers, shared strings and formulas.
inline std::string worksheetDocument(std::size_t targetBytes) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> number(0, 99999);
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
  for (int row = 1; doc.size() < targetBytes; ++row) {
    const std::string r = std::to_string(row);
    doc += "<row r=\"" + r + "\">";
    doc += "<c r=\"A" + r + "\" s=\"1\"><v>" + std::to_string(number(random)) + "</v></c>";
    doc += "<c r=\"B" + r + "\" t=\"s\"><v>" + std::to_string(number(random) % 500) + "</v></c>";
    doc += "<c r=\"C" + r + "\"><f>A" + r + "*2+SUM(A1:A" + r + ")</f><v>" + std::to_string(number(random)) + "</v></c>";
    doc += "</row>";
  }
  return doc + "</sheetData></worksheet>";
}

}  // namespace brivane::bench
