#include "io/xlsx/workbook_formulas.h"

#include <array>
#include <tuple>
#include <vector>

#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using core::Json;

// The members of rules and validations that hold texts for people rather than formulas.
constexpr std::array<std::string_view, 6> kPeopleTexts{"text",       "inputTitle",   "inputMessage",
                                                      "errorTitle", "errorMessage", "list"};

bool isPeopleText(std::string_view key) {
  for (const std::string_view text : kPeopleTexts) {
    if (key == text) return true;
  }
  return false;
}

// Each formula-bearing string under a rule or validation, reached for change; `visit` returns false to stop.
bool walkRuleStrings(Json& value, const std::function<bool(Json&)>& visit) {
  switch (value.kind()) {
    case Json::Kind::String: return visit(value);
    case Json::Kind::Array:
      for (Json& element : value.arrayElements()) {
        if (!walkRuleStrings(element, visit)) return false;
      }
      return true;
    case Json::Kind::Object:
      for (auto& [key, member] : value.objectMembers()) {
        if (!isPeopleText(key) && !walkRuleStrings(member, visit)) return false;
      }
      return true;
    default: return true;
  }
}

// The walk behind both entry points: every formula text and where it stands, handed to `visit` for
// change; false stops it. A text is a cell's formula, a name's definition, a table's formula or a rule's
// member.
void walkFormulas(model::Workbook& workbook, const std::function<bool(std::string&, WorkbookFormulaPlace)>& visit) {
  WorkbookFormulaPlace place;
  const auto visitJson = [&](Json& value) {
    std::string text = value.stringValue();
    const bool more = visit(text, place);
    if (text != value.stringValue()) value = Json(std::move(text));
    return more;
  };
  const auto names = [&](Json& defined) {
    if (defined.kind() != Json::Kind::Object) return true;
    for (auto& member : defined.objectMembers()) {
      if (member.second.kind() == Json::Kind::String && !visitJson(member.second)) return false;
    }
    return true;
  };
  if (!names(workbook.definedNames)) return;
  for (model::Sheet* sheet : workbook.sheets()) {
    place.sheet = sheet;
    if (!names(sheet->definedNames)) return;
    if (!walkRuleStrings(sheet->conditionalFormatting, visitJson)) return;
    if (!walkRuleStrings(sheet->dataValidations, visitJson)) return;
    if (sheet->tables.kind() == Json::Kind::Array) {
      for (Json& table : sheet->tables.arrayElements()) {
        model::TableDetails details = model::tableDetailsFromJson(table);
        bool more = true;
        bool changed = false;
        for (model::TableColumnDetails& column : details.columns) {
          for (std::optional<model::TableFormula>* formula : {&column.calculatedFormula, &column.totalsFormula}) {
            if (!*formula || !more) continue;
            const std::string before = (*formula)->text;
            more = visit((*formula)->text, {sheet, formula::FormulaLocale::English});
            changed = changed || (*formula)->text != before;
          }
        }
        if (changed) model::setTableDetails(table, details);
        if (!more) return;
      }
    }
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> changes;
    bool more = true;
    sheet->peekEachFormulaCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      if (!more) return;
      std::string text = *cell.formula;
      more = visit(text, place);
      if (text != *cell.formula) changes.emplace_back(row, col, std::move(text));
    });
    for (auto& [row, col, text] : changes) {
      if (model::Cell* cell = sheet->findCell(row, col)) cell->formula = std::move(text);
    }
    if (!more) return;
  }
}

}  // namespace

bool anyWorkbookFormula(const model::Workbook& workbook, const std::function<bool(std::string_view)>& test) {
  bool found = false;
  // The walk changes nothing here: every text is handed back as it was.
  walkFormulas(const_cast<model::Workbook&>(workbook), [&](std::string& text, WorkbookFormulaPlace) {
    found = test(text);
    return !found;
  });
  return found;
}

void rewriteWorkbookFormulas(model::Workbook& workbook,
                             const std::function<std::string(std::string_view, WorkbookFormulaPlace)>& rewrite) {
  walkFormulas(workbook, [&](std::string& text, WorkbookFormulaPlace place) {
    text = rewrite(text, place);
    return true;
  });
}

}  // namespace brivane::io
