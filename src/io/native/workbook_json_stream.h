// Reading a workbook JSON document without building the JSON tree of its cells: the "cells" objects of the
// sheets go straight from the text into the model's cell stores while the rest of the document, which is
// small, is built as Json. The parser's rules and messages are those of Json::parse.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "io/native/workbook_json_notes.h"
#include "model/cell_store.h"

namespace brivane::io {

struct StreamedDocument {
  // The document as Json::parse gives it, except that each sheet object whose cells were read into a
  // store holds an empty "cells" object.
  core::Json document;
  // By position in "sheets": the cells read for that sheet object, or null when its "cells" member (if
  // any) is in the document itself.
  std::vector<std::unique_ptr<model::CellStore>> cells;
  // Set when two members of one "cells" object name the same cell, which only the JSON tree resolves as
  // the parser does: the text must then be read through Json::parse instead. (A repeated "sheets" or
  // "cells" replaces what the earlier one read, as in the tree.)
  bool needsTree = false;
  // What the cells read here (and the document's strings) did not keep as written.
  DocumentNotes notes;
};

// Fails with the parser's message when the text is not valid JSON.
core::Result<StreamedDocument> streamWorkbookJson(std::string_view text);

}  // namespace brivane::io
