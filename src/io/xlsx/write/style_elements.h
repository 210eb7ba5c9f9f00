// The element texts of the style registry: fonts, borders and alignment written from a cell's typed look,
// colours in the file's ARGB form, and the collections that hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/cell_look.h"

namespace brivane::io {

// Eight upper-case hex digits (ARGB).
std::string argbText(model::Argb colour);
// A colour text read by model::parseColour, as argbText; no colour is opaque black: "#abc" FFAABBCC,
// "#1f4e79" FF1F4E79, "80ff0000" unchanged, "red" FF000000.
std::string xlsxColor(std::string_view text);

// A boolean "1" or "", a number xmlNumber, a text itself, anything else "".
std::string jsonText(const core::Json& value);

std::string fontXml(const model::FontLook& font);
// A solid fill of the look's colour, its gradient, or its pattern with the pattern's own colours; none
// without a fill.
std::string fillXml(const model::CellLook& look);
// Left, right, top, bottom and diagonal, each empty or with its style name and colour (automatic when the
// look has none); the ways the diagonal runs as the border's diagonalUp and diagonalDown.
std::string borderXml(const model::CellLook& look);
// The `alignment` element, or "" when it would have no attribute.
std::string alignmentXml(const model::CellLook& look);
// The `protection` element, or "" when the cell is locked and shows its formula (the defaults).
std::string protectionXml(const model::CellLook& look);

// <name count="n">items</name>, also without items.
void writeXmlCollection(std::string& out, std::string_view name, const std::vector<std::string>& items);

}  // namespace brivane::io
