// Drop-down lists and conditional-format rules of a template sheet.
#include <gtest/gtest.h>

#include "templates/template_book.h"

namespace brivane::templates {
namespace {

using core::Json;

// Comparing the whole dump pins the order of the members as well as their values, so reordering
// them in the builder fails this test.
TEST(TemplateRules, ListValidation) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  sheet.addListValidation({"C5:C50", "E5"}, {"Alimentación", "Transporte", "Otros"},
                          InputPrompt{"Categoría", "Elige una"});
  // No items and a title without a message: the edge cases of both arguments in one rule.
  sheet.addListValidation({"D1"}, {}, InputPrompt{"Solo título", ""});
  EXPECT_EQ(sheet.dataValidations.at(0).dump(-1),
            R"({"ranges":["C5:C50","E5"],"rule":{"type":"list","list":["Alimentación","Transporte","Otros"],)"
            R"("ignoreBlank":true,"showDropdown":true,"showInput":true,"inputTitle":"Categoría",)"
            R"("inputMessage":"Elige una","showError":true,"errorStyle":"stop","errorTitle":"Valor no válido",)"
            R"("errorMessage":"Selecciona un valor de la lista: Alimentación, Transporte, Otros."}})");
  const Json& empty = sheet.dataValidations.at(1)["rule"];
  // An empty list is still written as an array, not left out.
  EXPECT_EQ(empty["list"].dump(-1), "[]");
  // The items are joined with a comma and a space, then closed with a period, so no items leaves
  // only the period after the colon.
  EXPECT_EQ(empty["errorMessage"].stringValue(), "Selecciona un valor de la lista: .");
  // The message is empty, so the prompt stays off although its title is kept.
  EXPECT_FALSE(empty["showInput"].asBool(true));
  EXPECT_EQ(empty["inputTitle"].stringValue(), "Solo título");
}

// All three add methods share one numbering, so the rule at index n gets id cf(n+1) and, unless
// the caller gives one, priority n+1.
TEST(TemplateRules, RulesAreNumberedInInsertionOrder) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  // The last argument is the tone that picks the fill and font colours; 1 gives the red pair.
  sheet.addCellIsRule({"H5:H14"}, Json("Reponer"), 1);
  sheet.addLessThanRule({"B2:B9", "D2"}, 3);
  // Passed without id or priority, so both are generated: cf3 and 3.
  sheet.addConditionalFormat(Json{{"type", "dataBar"}, {"ranges", Json::fromStrings({"C1:C4"})}});
  sheet.addCellIsRule({"A1"}, Json(2), 7);
  sheet.addCellIsRule({"A1"}, Json(3), 2);
  // Only the priority is given, so the id is still generated from the position.
  sheet.addConditionalFormat(Json{{"priority", 99}, {"type", "x"}});

  const Json& rules = sheet.conditionalFormats;
  EXPECT_EQ(rules.at(0).dump(-1),
            R"({"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["H5:H14"],"values":["Reponer"],)"
            R"("format":{"fill":"#FFC7CE","fontColor":"#9C0006"}})");
  // This rule takes no tone: its format is a fixed bold red font without a fill, and the limit
  // stays a number in the values.
  EXPECT_EQ(rules.at(1).dump(-1),
            R"({"id":"cf2","priority":2,"type":"cellIs","operator":"lt","ranges":["B2:B9","D2"],"values":[3],)"
            R"("format":{"fontColor":"#C00000","bold":true}})");
  EXPECT_EQ(rules.at(2)["id"].stringValue(), "cf3");
  EXPECT_EQ(rules.at(2)["priority"].asNumber(0), 3);
  // Tones other than 1 and 2 are green.
  EXPECT_EQ(rules.at(3)["format"].dump(-1), R"({"fill":"#C6EFCE","fontColor":"#006100"})");
  EXPECT_EQ(rules.at(4)["format"].dump(-1), R"({"fill":"#FFEB9C","fontColor":"#9C5700"})");
  // A given member replaces the generated one in its place.
  EXPECT_EQ(rules.at(5).dump(-1), R"({"id":"cf6","priority":99,"type":"x"})");
  // The sheet's JSON holds the rules under a key that differs from the member's name.
  EXPECT_EQ(sheet.toJson()["conditionalFormatting"].size(), 6u);
}

}  // namespace
}  // namespace brivane::templates
