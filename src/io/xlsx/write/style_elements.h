// The element texts of the style registry (fonts, borders, alignment, collections) and the value rules
// it reads model styles with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivane::io {

// A colour as eight upper-case hex digits (ARGB): "#abc" FFAABBCC, "#1f4e79" FF1F4E79, "80ff0000"
// unchanged; anything else opaque black.
std::string xlsxColor(std::string_view text);

// A boolean 1 or 0, a number itself, a text's leading decimal number (0 when it has none); null,
// arrays and objects the fallback.
double jsonNumber(const core::Json& value, double fallback);
// jsonNumber(value, 0) truncated; 0 when not finite or beyond 9e18.
std::int64_t jsonInteger(const core::Json& value);
// A boolean "1" or "", a number xmlNumber, a text itself, anything else "".
std::string jsonText(const core::Json& value);

// The default cell style with the style's number format, font, fill and alignment members laid
// over it; a border object replaces the default border, side by side.
core::Json effectiveCellStyle(const core::Json& style);

std::string fontXml(const core::Json& font);
std::string borderXml(const core::Json& border);
// The `alignment` element, or "" when it would have no attribute.
std::string alignmentXml(const core::Json& align);

// <name count="n">items</name>, also without items.
void writeXmlCollection(std::string& out, std::string_view name, const std::vector<std::string>& items);

}  // namespace brivane::io
