// Workbook settings kept among the workbook's extra members, in the form its file gave them, that the
// engine heeds: the calculation settings, calcPr's attributes by name ("iterate", "fullPrecision"...).
#pragma once

#include <string_view>

namespace brivane::model {

class Workbook;

inline constexpr std::string_view kCalculationMember = "calculation";

// True when the workbook calculates with values as they are shown (its file's fullPrecision="0").
bool precisionAsDisplayed(const Workbook& workbook);

}  // namespace brivane::model
