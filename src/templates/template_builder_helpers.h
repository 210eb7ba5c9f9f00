// Pieces of the date-following builders that more than one template uses or that make sense alone: the
// data-bar rule of the expense log and the savings plan, the weekday names of the calendar and the
// timetable, the schedule's week shading and duration formula, and the timetable's entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "templates/template_book.h"

namespace brivane::templates {

// Monday first, as MonthInfo::firstWeekday counts.
inline constexpr std::array<std::string_view, 7> weekdayNames = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                                                 "Viernes", "Sábado", "Domingo"};

// A green gradient bar over the range; addConditionalFormat puts the id and priority in front.
core::Json dataBarRule(std::string range);
// Whether a schedule activity, its start and end counted in days from the first Monday (a negative start
// for one without dates), overlaps the seven days of week n.
bool spansWeek(std::int32_t startOffset, std::int32_t endOffset, std::int32_t week);
// The inclusive days from the start in C to the end in D of the row, or an empty text while D is empty.
std::string durationFormula(std::int32_t row);
// An entry of the timetable: day 0 is Monday (column B), the hour is the hour of the day (07:00 is row 4).
void placeEvent(TemplateSheet& sheet, std::int32_t day, std::int32_t hour, const char* text);

}  // namespace brivane::templates
