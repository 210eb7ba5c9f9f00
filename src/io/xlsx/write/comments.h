// A sheet's notes as the two parts readers expect: a comments part with the texts and authors, and a
// legacy VML drawing with one hidden note box per note. Notes are grouped by the cell their key
// names, so "A1" and "$A$1" give one comment (readers repair a sheet with two on one cell).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace brivane::io {

struct SheetNote {
  std::int32_t row;
  std::int32_t col;
  std::string author;
  std::string text;
};

struct SheetNotes {
  std::vector<SheetNote> notes;  // one per cell, in the order the cells first appear among the members
  bool hadReplies = false;
  bool merged = false;  // some cell had more than one member
};

// The member "author" when it is a non-empty text, else "Brivane".
std::string noteAuthor(const core::Json& note);
// The note's text, each reply appended on its own line as "author: text".
std::string noteTextWithReplies(const core::Json& note, bool* hadReplies);
// The usable members of a comments object (keys that are cells, values that are objects), grouped by cell.
SheetNotes collectSheetNotes(const core::Json& comments);

std::string writeCommentsPart(const SheetNotes& notes);
std::string writeVmlDrawing(const SheetNotes& notes, std::int32_t partNumber);

}  // namespace brivane::io
