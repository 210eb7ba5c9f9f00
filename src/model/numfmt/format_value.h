// Formatting values for display: the entry point of number formats. Picks the section of a code that
// applies to a value, renders General, text and booleans, and hands numbers to the date and digit renderers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/numfmt/date_render.h"
#include "model/numfmt/format_code.h"

namespace brivane::model::numfmt {

struct FormatResult {
  std::string text;
  std::optional<std::uint32_t> color;  // 0xRRGGBB named by the chosen section
};

struct SectionChoice {
  std::size_t index = 0;
  bool isSigned = false;  // a negative value is shown with a leading "-"
};

// Empty, number, text or boolean. The text is viewed, not copied: it must outlive the call.
using FormatInput = std::variant<std::monostate, double, std::string_view, bool>;

FormatResult formatNumber(double value, std::string_view code, const FormatLocale& locale);
FormatResult formatText(std::string_view text, std::string_view code, const FormatLocale& locale);
FormatResult formatValue(const FormatInput& value, std::string_view code, const FormatLocale& locale);

std::string_view booleanText(bool value, const FormatLocale& locale);

// At most 11 significant digits fixed, 6 in scientific form (below 1E-04 and from 1E+11 on).
std::string formatGeneral(double value, const FormatLocale& locale);

// The shorter forms General takes in a cell too narrow for its whole text, longest first: the fixed
// form with fewer decimals (none that rounds a number other than 0 to 0), then the scientific form with
// 6 significant digits down to 1. Each text appears once; none for 0 or a number that is not finite.
std::vector<std::string> generalShortenings(double value, const FormatLocale& locale);

FormatResult formatWithSections(double value, const ParsedFormat& parsed, const FormatLocale& locale);
SectionChoice chooseSection(double value, const std::vector<Section>& sections);

// |a| in scientific form with at most decimals + 1 significant digits (trailing zeros dropped).
std::string generalScientific(double a, std::int32_t exponentGuess, const FormatLocale& locale,
                              std::size_t decimals = 5);

struct GeneralSectionText {
  std::string text;
  bool nonZero = false;
};
GeneralSectionText renderGeneralSection(double x, const Section& section, const FormatLocale& locale);

std::string renderLiteralSection(const Section& section);
std::string renderTextSection(const FormatInput& value, const Section& section, const FormatLocale& locale);

}  // namespace brivane::model::numfmt
