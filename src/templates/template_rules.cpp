// Drop-down lists and conditional formats of a template sheet, written as the validation and rule
// objects the workbook reads.
#include "templates/template_book.h"

namespace brivane::templates {

using core::Json;

// Adds one validation that covers all the given ranges. The items serve twice, as the list itself
// and spelled out in the error text: "Alta" and "Baja" give "Selecciona un valor de la lista:
// Alta, Baja."
TemplateSheet& TemplateSheet::addListValidation(const std::vector<std::string>& ranges,
                                                const std::vector<std::string>& items, const InputPrompt& prompt) {
  Json list = Json::array();
  std::string errorMessage = "Selecciona un valor de la lista: ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) errorMessage += ", ";
    errorMessage += items[i];
    list.pushBack(items[i]);
  }
  errorMessage += '.';
  // The input prompt is switched on by its message alone; a title without a message is stored but
  // not shown. The error style "stop" goes with refusing a value outside the list, while blanks
  // are let through.
  Json rule{{"type", "list"},
            {"list", std::move(list)},
            {"ignoreBlank", true},
            {"showDropdown", true},
            {"showInput", !prompt.message.empty()},
            {"inputTitle", prompt.title},
            {"inputMessage", prompt.message},
            {"showError", true},
            {"errorStyle", "stop"},
            {"errorTitle", "Valor no válido"},
            {"errorMessage", std::move(errorMessage)}};
  dataValidations.pushBack(Json{{"ranges", Json::fromStrings(ranges)}, {"rule", std::move(rule)}});
  return *this;
}

TemplateSheet& TemplateSheet::addConditionalFormat(Json rule) {
  // Numbers follow the order of the calls, starting with "cf1" and priority 1. They stay unique
  // because rules are only appended here, so the order in which a builder adds its rules sets
  // their priorities.
  const std::size_t number = conditionalFormats.size() + 1;
  Json entry{{"id", "cf" + std::to_string(number)}, {"priority", number}};
  for (auto& [key, value] : rule.objectMembers()) entry.set(key, std::move(value));
  conditionalFormats.pushBack(std::move(entry));
  return *this;
}

TemplateSheet& TemplateSheet::addCellIsRule(const std::vector<std::string>& ranges, Json value, std::int32_t tone) {
  // Tone 1 is red and tone 2 is amber; any other number keeps the green set here.
  const char* fill = "#C6EFCE";
  const char* fontColour = "#006100";
  if (tone == 1) {
    fill = "#FFC7CE";
    fontColour = "#9C0006";
  } else if (tone == 2) {
    fill = "#FFEB9C";
    fontColour = "#9C5700";
  }
  return addConditionalFormat(Json{{"type", "cellIs"},
                                   {"operator", "eq"},
                                   {"ranges", Json::fromStrings(ranges)},
                                   {"values", Json(std::vector<Json>{std::move(value)})},
                                   {"format", Json{{"fill", fill}, {"fontColor", fontColour}}}});
}

// The comparison is strict: with a threshold of 3, a 2.9 turns bold red and a 3 stays as it is.
TemplateSheet& TemplateSheet::addLessThanRule(const std::vector<std::string>& ranges, double threshold) {
  return addConditionalFormat(Json{{"type", "cellIs"},
                                   {"operator", "lt"},
                                   {"ranges", Json::fromStrings(ranges)},
                                   {"values", Json(std::vector<Json>{Json(threshold)})},
                                   {"format", Json{{"fontColor", "#C00000"}, {"bold", true}}}});
}

}  // namespace brivane::templates
