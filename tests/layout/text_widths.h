// Widths of short texts computed from the font files by tools/font_width_oracle.py (fontTools), for the
// tests that pin the installed fonts and assert geometry.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/json.h"

namespace brivane::testing {

// The oracle's width of text in a face at a pixel height ("14.67" as the table writes it).
inline double oracleWidth(const std::string& family, const std::string& style, const std::string& pixels,
                          const std::string& text) {
  static const auto table = [] {
    std::map<std::tuple<std::string, std::string, std::string, std::string>, double> widths;
    std::ifstream in(BRIVANE_TEST_DATA_DIR "/fonts/text_widths.tsv");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string f, s, px, quoted, width;
      std::getline(fields, f, '\t');
      std::getline(fields, s, '\t');
      std::getline(fields, px, '\t');
      std::getline(fields, quoted, '\t');
      std::getline(fields, width, '\t');
      const auto decoded = core::Json::parse(quoted);
      if (!decoded.ok()) throw std::runtime_error("bad oracle line: " + line);
      widths[{f, s, px, decoded.value().stringValue()}] = std::stod(width);
    }
    return widths;
  }();
  const auto it = table.find({family, style, pixels, text});
  if (it == table.end()) throw std::runtime_error("no oracle width for \"" + text + "\" in " + family + " " + style);
  return it->second;
}

// Liberation Sans at 11 points (14.67 pixels), the default font of the pinned set.
inline double sansWidth(const std::string& text) { return oracleWidth("Liberation Sans", "Regular", "14.67", text); }

}  // namespace brivane::testing
