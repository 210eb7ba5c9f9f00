/*
 * Checks how data validations of a worksheet become rules of the model, in two steps: an element
 * is read into a flat record that stays close to the file, and the record is turned into a rule
 * with ranges, operands in the local formula form and message settings. Most of the work is a
 * table that pairs XML with the expected JSON and warnings. The last test looks at the record
 * itself and at a record that yields no rule.
 */
#include "io/xlsx/read/validations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/rules_fixture.h"

namespace brivane::io {
namespace {

// For an operator the import does not know, the type passed here is the pair, such as "whole/foo",
// so the warning shows which half was at fault.
std::string unsupported(const std::string& type) {
  return "Validación de datos de tipo \"" + type + "\" no soportada: descartada";
}

// The members every rule ends with, for a validation that sets none of them.
const std::string kPlainTail =
    R"("ignoreBlank":false,"showDropdown":true,"inputTitle":"","inputMessage":"","showInput":false,)"
    R"("errorStyle":"stop","errorTitle":"","errorMessage":"","showError":false)";

std::string validations(const std::string& elements) { return "<dataValidations>" + elements + "</dataValidations>"; }

// One validation of A1 with the rule's leading members and kPlainTail.
std::string one(const std::string& members, const std::string& tail = kPlainTail) {
  return R"([{"ranges":["A1"],"rule":{)" + members + "," + tail + "}}]";
}

TEST(XlsxValidationImport, Rules) {
  // A quoted list is split at its commas and joined with semicolons, "a,b,c" to "a;b;c", unless an
  // item itself holds a semicolon: then it becomes an array, since joining would split that item
  // again. Operands turn into numbers where they are plain numbers, keep quoted text as text ("0"
  // stays a string), and otherwise become local formulas with a leading equals sign. An operator
  // with one operand drops formula2, as the 20 beside greaterThanOrEqual shows. The file's
  // showDropDown="1" hides the arrow, hence showDropdown false, but for a list alone: the
  // whole-number case keeps true.
  std::vector<fixture::RuleCase> cases = {
      {"quoted list", R"(<dataValidation type="list" sqref="A1" errorStyle="Warning"><formula1>"a,b,c"</formula1></dataValidation>)",
       one(R"("type":"list","list":"a;b;c")"), {}},
      {"list items holding a semicolon",
       R"(<dataValidation type="list" sqref="A1"><formula1>"a;b,c"</formula1></dataValidation>)",
       one(R"("type":"list","list":["a;b","c"])"), {}},
      {"trailing comma and doubled quotes",
       R"(<dataValidation type="list" sqref="A1"><formula1>" x;""y"", z,"</formula1></dataValidation>)",
       one(R"("type":"list","list":[" x;\"y\""," z",""])"), {}},
      {"list hidden in the cell",
       R"(<dataValidation type="list" sqref="A1" showDropDown="1"><formula1>"a"</formula1></dataValidation>)",
       one(R"("type":"list","list":"a")",
           R"("ignoreBlank":false,"showDropdown":false,"inputTitle":"","inputMessage":"","showInput":false,)"
           R"("errorStyle":"stop","errorTitle":"","errorMessage":"","showError":false)"),
       {}},
      {"list from a range", R"(<dataValidation type="list" sqref="A1"><formula1>$A$1:$A$5</formula1></dataValidation>)",
       one(R"("type":"list","list":"=$A$1:$A$5")"), {}},
      {"list without a formula", R"(<dataValidation type="list" sqref="A1"><formula1> </formula1></dataValidation>)",
       one(R"("type":"list","list":"")"), {}},
      {"whole between by default",
       R"(<dataValidation type="whole" sqref="A1" showDropDown="1"><formula1>1</formula1><formula2>10</formula2></dataValidation>)",
       one(R"("type":"whole","operator":"between","v1":1,"v2":10)"), {}},
      {"greater or equal", R"(<dataValidation type="whole" operator="greaterThanOrEqual" sqref="A1"><formula1>10</formula1><formula2>20</formula2></dataValidation>)",
       one(R"("type":"whole","operator":"greaterOrEqual","v1":10)"), {}},
      {"less or equal, no formula", R"(<dataValidation type="textLength" operator="lessThanOrEqual" sqref="A1"/>)",
       one(R"("type":"textLength","operator":"lessOrEqual","v1":"")"), {}},
      {"not between without formulas", R"(<dataValidation type="time" operator="notBetween" sqref="A1"/>)",
       one(R"("type":"time","operator":"notBetween","v1":"","v2":"")"), {}},
      {"decimal", R"(<dataValidation type="decimal" operator="lessThan" sqref="A1"><formula1>0.5</formula1></dataValidation>)",
       one(R"("type":"decimal","operator":"lessThan","v1":0.5)"), {}},
      {"custom", R"(<dataValidation type="custom" sqref="A1"><formula1>A1&gt;0</formula1></dataValidation>)",
       one(R"("type":"custom","v1":"=A1>0")"), {}},
      {"custom without formula", R"(<dataValidation type="custom" operator="foo" sqref="A1"/>)",
       one(R"("type":"custom","v1":"")"), {}},
      {"date from a cell, information style",
       R"(<dataValidation type="date" operator="equal" sqref="A1" errorStyle="information"><formula1>$B$1</formula1></dataValidation>)",
       one(R"("type":"date","operator":"equal","v1":"=$B$1")",
           R"("ignoreBlank":false,"showDropdown":true,"inputTitle":"","inputMessage":"","showInput":false,)"
           R"("errorStyle":"info","errorTitle":"","errorMessage":"","showError":false)"),
       {}},
      {"messages and flags",
       R"(<dataValidation type="whole" operator="notEqual" sqref="A1" allowBlank="1" showInputMessage="true")"
       R"( showErrorMessage="1" promptTitle="Edad" prompt="Entre 0 y 120" errorTitle="Error" error="Fuera" errorStyle="warning">)"
       R"(<formula1>"0"</formula1></dataValidation>)",
       one(R"("type":"whole","operator":"notEqual","v1":"0")",
           R"("ignoreBlank":true,"showDropdown":true,"inputTitle":"Edad","inputMessage":"Entre 0 y 120","showInput":true,)"
           R"("errorStyle":"warning","errorTitle":"Error","errorMessage":"Fuera","showError":true)"),
       {}},
      {"flags other than 1 and true", R"(<dataValidation type="custom" sqref="A1" allowBlank="TRUE" showErrorMessage="yes"/>)",
       one(R"("type":"custom","v1":"")"), {}},
      {"unknown operator", R"(<dataValidation type="whole" operator="foo" sqref="A1"><formula1>1</formula1></dataValidation>)",
       "[]", {unsupported("whole/foo")}},
      {"the operator names are the file's",
       R"(<dataValidation type="whole" operator="greaterOrEqual" sqref="A1"><formula1>1</formula1></dataValidation>)", "[]",
       {unsupported("whole/greaterOrEqual")}},
      {"type any, twice",
       R"(<dataValidation type="any" sqref="A1"/><dataValidation type="any" sqref="B1"/>)", "[]", {unsupported("any")}},
      {"type none, no type, no sqref",
       R"(<dataValidation type="none" sqref="A1"/><dataValidation sqref="A1"/><dataValidation type="whole" sqref="  "/>)"
       R"(<dataValidation type="list"><formula1>"a"</formula1></dataValidation>)",
       "[]", {}},
      {"ranges trimmed and upper-cased",
       R"(<dataValidation type="custom" sqref=" a1:b2 c3 "><formula1>SUM(A1)&gt;1.5</formula1></dataValidation>)",
       R"([{"ranges":["A1:B2","C3"],"rule":{"type":"custom","v1":"=SUMA(A1)>1,5",)" + kPlainTail + "}}]", {}},
      {"an unknown function warns even when the validation is dropped",
       R"(<dataValidation type="whole" operator="foo" sqref="A1"><formula1>FOO(1)</formula1></dataValidation>)", "[]",
       {"Función desconocida \"FOO\": la fórmula se conserva pero dará #NAME? al recalcular", unsupported("whole/foo")}},
  };
  // The table holds bare elements, so the cases are taken by reference and wrapped in place before
  // they are checked. Several elements in one case share one wrapper, which lets the two "any"
  // validations show that a repeated warning is given once.
  for (fixture::RuleCase& c : cases) c.xml = validations(c.xml);
  // The lambda picks the validations out of the rules read for the sheet, so that the shared
  // checker compares nothing else.
  fixture::checkRuleCases(cases, [](const SheetRules& rules) { return rules.validations; });
}

// The record stays nearer the file than the model does: formula1 keeps its quotes, the empty
// operator stays as an empty text, and the empty prompt leaves no member. The range is already
// upper-cased here.
TEST(XlsxValidationImport, Record) {
  XlsxWarningList warnings;
  const auto record = readXlsxDataValidation(
      fixture::xmlElement(R"(<dataValidation type="list" operator="" sqref="a1" showDropDown="true" prompt=""><formula1>"x"</formula1></dataValidation>)"),
      warnings);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->dump(-1),
            R"({"range":"A1","type":"list","operator":"","allowBlank":false,"showDropDown":false,"formula1":"\"x\"",)"
            R"("showInputMessage":false,"showErrorMessage":false})");
  // A record without a range yields no rule, and no warning either: the list checked below has
  // gone through both calls.
  EXPECT_FALSE(xlsxValidationToModel(core::Json::parse(R"({"range":"","type":"whole"})").value(), warnings).has_value());
  EXPECT_EQ(warnings.size(), 0u);
}

}  // namespace
}  // namespace brivane::io
