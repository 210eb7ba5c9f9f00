// Lookups into a template sheet that fail loudly, and a fixture holding one fresh sheet.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "templates/template_book.h"

namespace brivane::templates::testing {

inline const TemplateCell& cellAt(TemplateSheet& sheet, const char* address) {
  const TemplateCell* found = sheet.findCell(address);
  if (found == nullptr) throw std::logic_error(std::string("no cell ") + address);
  return *found;
}

// The addresses in the order the cells were first written.
inline std::vector<std::string> cellAddresses(const TemplateSheet& sheet) {
  std::vector<std::string> list;
  for (const TemplateCell& cell : sheet.cells) list.push_back(cell.address);
  return list;
}

class OneSheet : public ::testing::Test {
 protected:
  std::int32_t preset(const char* name) { return sheet.styleId(name); }
  const TemplateCell& cell(const char* address) { return cellAt(sheet, address); }

  TemplateBook book{TemplateDate{}};
  TemplateSheet& sheet = book.addSheet("Hoja");
};

}  // namespace brivane::templates::testing
