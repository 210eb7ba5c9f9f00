// The workbook JSON document, the persistent form of a workbook: its top level (ten known keys and the
// extra members carried beside them), the validation that runs before a file is read, and the
// conversions between the document and the model. Sheet objects are in workbook_json_sheets.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "io/common/left_out.h"
#include "model/workbook.h"

namespace brivane::io {

// Parses, validates and builds; the messages are those of the checks (no file prefix). The cells go
// straight from the text into the model. What the workbook does not keep as the document wrote it
// (members of the wrong type, cells outside the sheet, values out of range) is read as the defaults
// say, with one warning per kind added to `warnings` when given; the records of the content it leaves out
// (DocumentNotes::leftOut) are added to `leftOut` when given.
core::Result<model::Workbook> readWorkbookJson(std::string_view text, std::vector<std::string>* warnings = nullptr,
                                               std::vector<LeftOut>* leftOut = nullptr);
// The same through the whole JSON tree of the text (Json::parse, then readWorkbookDocument): the reference
// the streaming reader is checked against, and its way for documents only the tree resolves.
core::Result<model::Workbook> readWorkbookJsonTree(std::string_view text, std::vector<std::string>* warnings = nullptr,
                                                   std::vector<LeftOut>* leftOut = nullptr);
// The same for a text the caller gives up: it is released as soon as it is parsed, so that the text and
// the workbook being built are not both held.
core::Result<model::Workbook> readOwnedWorkbookJson(std::string text, std::vector<std::string>* warnings = nullptr,
                                                    std::vector<LeftOut>* leftOut = nullptr);
// validateWorkbookJson, then workbookFromJson on the document it was given.
core::Result<model::Workbook> readWorkbookDocument(core::Json document, std::vector<std::string>* warnings = nullptr);

core::Result<void> validateWorkbookJson(const core::Json& document);
// Copes with documents that were never validated. A document passed as an rvalue gives its subtrees
// to the model instead of having them copied.
core::Result<model::Workbook> workbookFromJson(core::Json document, std::vector<std::string>* warnings = nullptr);

core::Json workbookToJson(const model::Workbook& workbook);
// The document's known members, with an empty "sheets" array in its place, for writers that emit the
// sheets and the extra members (which follow the known ones) themselves.
core::Json workbookToJsonWithoutSheets(const model::Workbook& workbook);
// What a writer of documents left out: the kept parts the workbook's source did not give as they came
// when they were read through before the writing began, each with its warning
// (model::keptPartUnreadableWarning) and its record.
struct DocumentLeftOut {
  std::vector<std::string> warnings;
  std::vector<LeftOut> leftOut;
};

// The same text as workbookToJson(workbook).dump(indent), written from the model without building the
// document or copying its members; where kept parts live (model/kept_part_source.h) and the workbook
// names a part its source holds, the text holds the part's bytes in base64, as a document holds them.
// Such parts are read through first: one the source does not give as it came is left out, with the
// relationships that reach it, and said in `leftOut` when given. (For a part that then changes while
// it is written, the text holds what it gave: writeWorkbookJsonPieces says so.)
std::string writeWorkbookJson(const model::Workbook& workbook, int indent, DocumentLeftOut* leftOut = nullptr);
// The same text handed to `consume` in consecutive pieces (about 1 MB each), so that it need not be held
// whole: long texts and kept parts go in pieces too. Fails, once every piece was handed on, when the
// source did not give a kept part as it gave it when read through: the text is then not the workbook's.
core::Result<void> writeWorkbookJsonPieces(const model::Workbook& workbook, int indent,
                                           const std::function<void(std::string_view)>& consume,
                                           DocumentLeftOut* leftOut = nullptr);

std::string stringOr(const core::Json& value, std::string_view fallback);
core::Json arrayOrEmpty(const core::Json& value);
core::Json arrayOrEmpty(core::Json&& value);
core::Json objectOrEmpty(const core::Json& value);
core::Json objectOrEmpty(core::Json&& value);
// Appends a copy of each member of `source` whose key `target` does not have yet, in `source` order.
void appendMissingMembers(core::Json& target, const core::Json& source);

}  // namespace brivane::io
