// The relative form of a formula: its tokens with every relative row and column of a reference written
// as its distance from the formula's own cell. Two cells whose formulas have the same relative form
// parse to the same tree up to that distance (=A2*B$1 in C2 and =A3*B$1 in C3), so one parse serves
// both. Made from the tokens, which is cheaper than a parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formula/tokenizer.h"

namespace brivane::formula {

// The form of the tokens of a formula (its text without "=") written in the cell at (row, col), into key
// (replacing what it held); false, with no form, when the text does not tokenize or a reference token
// does not read.
bool relativeForm(std::string_view text, std::int32_t row, std::int32_t col, std::string& key);
// The same form read straight from the text, for a plain text: one of ASCII cell and range references,
// whole numbers, function names, operators, parentheses, ";" and spaces, which is most formulas filled
// down a column. False, with no form, for any other text: its tokens decide.
bool plainRelativeForm(std::string_view text, std::int32_t row, std::int32_t col, std::string& key);

}  // namespace brivane::formula
