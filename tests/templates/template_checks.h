// Table checks of a built template: what its cells store (formula or value, and style), what they hold
// after recalculation, what they display, and the look its conditional formats give them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "built_template_fixture.h"
#include "edit/cf_evaluate.h"
#include "formula/engine.h"

namespace brivane::templates::testing {

// The index the sheet gave a preset, -1 when no cell asked for it (looking does not register it).
inline std::int32_t presetIndex(BuiltTemplate& built, const char* name) {
  const auto found = built.sheet().presetCache.find(name);
  return found == built.sheet().presetCache.end() ? -1 : found->second;
}

// A cell as the builder stored it: its formula when it has one, else its value (null for a styled empty
// cell), and the preset of its style ("" for the default style).
struct StoredCell {
  const char* address;
  core::Json content;
  const char* preset;
};

inline void expectStored(BuiltTemplate& built, const std::vector<StoredCell>& expected) {
  for (const StoredCell& want : expected) {
    const TemplateCell* cell = built.sheet().findCell(want.address);
    if (cell == nullptr) {
      ADD_FAILURE() << "no cell " << want.address;
      continue;
    }
    const core::Json& content = cell->formula.kind() == core::Json::Kind::Null ? cell->value : cell->formula;
    EXPECT_EQ(content.dump(-1), want.content.dump(-1)) << want.address;
    const std::int32_t style = *want.preset == '\0' ? 0 : presetIndex(built, want.preset);
    EXPECT_EQ(cell->style, style) << want.address << " should have " << want.preset;
  }
}

// What a sheet holds besides its cells; JSON members as their compact text.
struct SheetShape {
  std::string name;
  std::vector<std::string> merges;
  std::string colWidths;
  std::string rowHeights;
  std::int32_t freezeRows = 0;
  std::int32_t freezeCols = 0;
  std::string rules = "[]";
  std::string validations = "[]";
  std::string charts = "[]";  // of the whole book
};

// A drop-down list over one range without a prompt, as stored: the items as JSON text and the message
// that names them.
inline std::string listValidation(const char* range, const char* items, const char* message) {
  return std::string(R"({"ranges":[")") + range + R"("],"rule":{"type":"list","list":)" + items +
         R"(,"ignoreBlank":true,"showDropdown":true,"showInput":false,"inputTitle":"","inputMessage":"",)"
         R"("showError":true,"errorStyle":"stop","errorTitle":"Valor no válido","errorMessage":")" +
         message + R"("}})";
}

inline void expectShape(BuiltTemplate& built, const SheetShape& want) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(built.book.sheets.size(), 1u);
  EXPECT_EQ(sheet.name, want.name);
  EXPECT_EQ(sheet.merges, want.merges);
  EXPECT_EQ(sheet.colWidths.dump(-1), want.colWidths);
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), want.rowHeights);
  EXPECT_EQ(sheet.freezeRows, want.freezeRows);
  EXPECT_EQ(sheet.freezeCols, want.freezeCols);
  EXPECT_EQ(sheet.conditionalFormats.dump(-1), want.rules);
  EXPECT_EQ(sheet.dataValidations.dump(-1), want.validations);
  EXPECT_EQ(core::Json(built.book.charts).dump(-1), want.charts);
}

// The sheet's style table after the default style: preset names in order, "" for a style of its own.
inline void expectStyleOrder(BuiltTemplate& built, const std::vector<const char*>& presets) {
  ASSERT_EQ(built.sheet().styles.size(), presets.size() + 1);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (*presets[i] == '\0') continue;
    EXPECT_EQ(presetIndex(built, presets[i]), static_cast<std::int32_t>(i + 1)) << presets[i];
  }
}

// A recalculated value: a number (compared to 1e-9) or a text.
struct ValueOf {
  const char* address;
  core::Json value;
};

inline void expectValues(BuiltTemplate& built, const std::vector<ValueOf>& expected) {
  for (const ValueOf& want : expected) {
    if (want.value.kind() == core::Json::Kind::Number) {
      EXPECT_NEAR(built.number(want.address), want.value.asNumber(0), 1e-9) << want.address;
    } else {
      EXPECT_EQ(built.text(want.address), want.value.stringValue()) << want.address;
    }
  }
}

// The engine's clock fixed on a day, everything recalculated against it.
inline void recalculateOn(BuiltTemplate& built, core::LocalTime day) {
  built.session->engine().setClock([day] { return day; });
  built.session->engine().recalculateAll();
}

// The text the cell displays through its number format.
inline std::string displayed(BuiltTemplate& built, const char* address) {
  const auto ref = core::tryParseCellRef(address);
  return built.session->engine().cellDisplay(*built.session->workbook().sheetAt(0), ref->row, ref->col).text.str();
}

// The look the conditional formats give the cell, none when no rule applies.
inline edit::CfFormat conditionalLook(BuiltTemplate& built, const char* address,
                                      core::LocalTime day = core::LocalTime{2025, 3, 15, 6, 12, 0, 0}) {
  const auto ref = core::tryParseCellRef(address);
  std::unique_ptr<edit::CfCache> cache;
  const model::Workbook& workbook = built.session->workbook();
  const auto result = edit::evaluateConditionalFormats(*workbook.sheetAt(0), &workbook, ref->row, ref->col, cache,
                                                       [day] { return day; });
  return result ? result->format : edit::CfFormat{};
}

}  // namespace brivane::templates::testing
