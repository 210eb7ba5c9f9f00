// Small builders shared by the conditional-format tests: sheets with cells and rules, and a fixed clock.
#pragma once

#include "core/json.h"
#include "core/local_time.h"
#include "edit/cf_cache.h"
#include "model/cell.h"
#include "model/json_fixture.h"
#include "model/sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brivane::edit::test {

// Puts the numbers into one column from `row` down.
inline void fillColumn(model::Sheet& sheet, std::int32_t col, std::int32_t row, std::initializer_list<double> numbers) {
  for (double n : numbers) sheet.setCell(row++, col, model::Cell::number(n, 0));
}

inline std::function<core::LocalTime()> fixedClock(core::LocalTime t) {
  return [t] { return t; };
}

}  // namespace brivane::edit::test

namespace brivane::edit::test {

// One sheet, its rule list as JSON text and a cache slot; a fixed clock at Sunday 2025-01-05.
class CfFixture : public ::testing::Test {
 protected:
  void setRules(std::string_view rulesArray) {
    sheet.conditionalFormatting = model::parse(rulesArray);
    CfCache::reset(slot);
  }
  void setRule(std::string_view rule) { setRules("[" + std::string(rule) + "]"); }
  CfCache& cache() { return CfCache::get(slot); }
  const CfRule& rule(std::size_t index = 0) { return cache().rulesFor(sheet).at(index); }
  CfContext at(std::int32_t row, std::int32_t col = 1) {
    return CfContext{sheet, nullptr, row, col, cache(), clock};
  }
  const model::Cell* cellAt(std::int32_t row, std::int32_t col = 1) { return sheet.findCell(row, col); }

  model::Sheet sheet{"s1", "Hoja1"};
  std::unique_ptr<CfCache> slot;
  std::function<core::LocalTime()> clock = fixedClock(core::LocalTime{2025, 1, 5, 0, 10, 30, 0});
};

}  // namespace brivane::edit::test
