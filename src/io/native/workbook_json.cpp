// The document's top level: validation, the workbook built from a document, and the document built from
// a workbook. Reading sorts the members in one pass and moves the carried values into the model.
#include "io/native/workbook_json.h"

#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "core/json_reader.h"
#include "io/common/import_helpers.h"
#include "io/native/workbook_json_notes.h"
#include "io/native/workbook_json_sheets.h"
#include "io/native/workbook_json_stream.h"

namespace brivane::io {
namespace {

using core::Json;
using Kind = core::Json::Kind;

// Each value is the index of its key's name in kDocumentKeys and of its slot in buildWorkbook's
// `known` table. kDocumentKeyCount sizes both and is also the answer for a key that is not in the
// list.
enum DocumentKey : std::size_t {
  kVersion,
  kApp,
  kLocale,
  kName,
  kCreatedAt,
  kModifiedAt,
  kSheets,
  kCharts,
  kDefinedNames,
  kActiveSheetId,
  kDocumentKeyCount
};

// Position matters: kSheets is 6, so "sheets" must stay the seventh name. A name moved without its
// enumerator would send one member's value into another field.
constexpr std::array<std::string_view, kDocumentKeyCount> kDocumentKeys{
    "version", "app", "locale", "name", "createdAt", "modifiedAt", "sheets", "charts", "definedNames", "activeSheetId"};

// Compares the names one by one. A result below kDocumentKeyCount can index the tables;
// kDocumentKeyCount itself sends the member to the workbook's extra members.
std::size_t documentKeyOf(std::string_view key) {
  for (std::size_t i = 0; i < kDocumentKeys.size(); ++i) {
    if (kDocumentKeys[i] == key) return i;
  }
  return kDocumentKeyCount;
}

// The finite test is needed because an infinity equals its own floor. 1 and 1.0 pass, 1.5 does
// not; zero and negative whole numbers pass too.
bool isWholeNumber(const Json& value) {
  if (value.kind() != Kind::Number) return false;
  const double x = value.asNumber(0.0);
  return std::isfinite(x) && x == std::floor(x);
}


core::Result<model::Workbook> notJson(std::string message) {
  return core::Result<model::Workbook>::failure("El libro no es un JSON válido: " + std::move(message));
}

using CellStores = std::vector<std::unique_ptr<model::CellStore>>;

// Declared ahead because the readers below call it before its definition. With `cells` null, each
// sheet's cells come from its own JSON object; otherwise entry i holds the cells already read for
// sheet i, and they are moved out of it.
core::Result<model::Workbook> buildWorkbook(Json document, CellStores* cells, DocumentNotes& notes);

// The notes' warnings after those already in the list, each text once, and their records of content left
// out after those in `leftOut`.
core::Result<model::Workbook> withNotes(core::Result<model::Workbook> built, const DocumentNotes& notes,
                                        std::vector<std::string>* warnings, std::vector<LeftOut>* leftOut) {
  // A failed read leaves both of the caller's lists as they were, even though notes may have been
  // gathered by then.
  if (built.ok() && warnings != nullptr) {
    for (std::string& text : notes.warnings()) appendUnique(*warnings, std::move(text));
  }
  if (built.ok() && leftOut != nullptr) {
    for (LeftOut& item : notes.leftOut()) appendUnique(*leftOut, std::move(item));
  }
  return built;
}

// Validation comes first because buildWorkbook puts up with malformed documents and would fill in
// defaults where a file should be refused. It also has to see the document before it is moved
// away.
core::Result<model::Workbook> readDocument(Json document, DocumentNotes& notes, std::vector<std::string>* warnings,
                                           std::vector<LeftOut>* leftOut) {
  auto valid = validateWorkbookJson(document);
  if (!valid.ok()) return core::Result<model::Workbook>::failure(std::move(valid).message());
  // `notes` goes to withNotes by reference, so it is complete by the time withNotes reads it: the
  // build, being an argument, has finished before the body runs.
  return withNotes(buildWorkbook(std::move(document), nullptr, notes), notes, warnings, leftOut);
}

// Json::parse, counting the lone surrogates it replaced.
core::Result<Json> parseCounted(std::string_view text, DocumentNotes& notes) {
  core::JsonReader reader(text);
  auto parsed = reader.parseDocument();
  // The count exists only once the text has been read. On a parse failure it is noted as well, but
  // the callers then return the failure without using the notes.
  notes.loneSurrogates(reader.loneSurrogates());
  return parsed;
}

// Carries on with the notes the streaming pass began, so that what it counted in the cells and
// what buildWorkbook finds in the other members end up in one set of warnings.
core::Result<model::Workbook> readStreamed(StreamedDocument streamed, std::vector<std::string>* warnings,
                                           std::vector<LeftOut>* leftOut) {
  auto valid = validateWorkbookJson(streamed.document);
  if (!valid.ok()) return core::Result<model::Workbook>::failure(std::move(valid).message());
  return withNotes(buildWorkbook(std::move(streamed.document), &streamed.cells, streamed.notes), streamed.notes,
                   warnings, leftOut);
}

}  // namespace

core::Result<model::Workbook> readWorkbookJson(std::string_view text, std::vector<std::string>* warnings,
                                               std::vector<LeftOut>* leftOut) {
  auto streamed = streamWorkbookJson(text);
  if (!streamed.ok()) return notJson(std::move(streamed).message());
  // Starts again from the text. The notes of the streaming pass are dropped with its result and
  // the tree reader counts with fresh ones, so nothing is reported twice.
  if (streamed.value().needsTree) return readWorkbookJsonTree(text, warnings, leftOut);
  return readStreamed(std::move(streamed).value(), warnings, leftOut);
}

// Follows the same two routes as readWorkbookJson, but does the tree route itself instead of
// calling readWorkbookJsonTree, because only here can the text be freed between parsing and
// building.
core::Result<model::Workbook> readOwnedWorkbookJson(std::string text, std::vector<std::string>* warnings,
                                                    std::vector<LeftOut>* leftOut) {
  auto streamed = streamWorkbookJson(text);
  if (!streamed.ok()) return notJson(std::move(streamed).message());
  if (streamed.value().needsTree) {
    // Must come before the parse below, or the partial result and the whole tree would be in
    // memory together.
    streamed = core::Result<StreamedDocument>::success(StreamedDocument{});  // what was read so far goes
    DocumentNotes notes;
    auto parsed = parseCounted(text, notes);
    // Swapping with an empty temporary hands the buffer over to be freed; clear() could keep the
    // capacity. From here on nothing may refer to `text`.
    std::string().swap(text);
    if (!parsed.ok()) return notJson(std::move(parsed).message());
    return readDocument(std::move(parsed).value(), notes, warnings, leftOut);
  }
  std::string().swap(text);
  return readStreamed(std::move(streamed).value(), warnings, leftOut);
}

core::Result<model::Workbook> readWorkbookJsonTree(std::string_view text, std::vector<std::string>* warnings,
                                                   std::vector<LeftOut>* leftOut) {
  DocumentNotes notes;
  auto parsed = parseCounted(text, notes);
  if (!parsed.ok()) return notJson(std::move(parsed).message());
  return readDocument(std::move(parsed).value(), notes, warnings, leftOut);
}

// Starts from a tree that is already parsed, so lone surrogates are not counted here, and the
// caller gets warnings but no records of left out content.
core::Result<model::Workbook> readWorkbookDocument(Json document, std::vector<std::string>* warnings) {
  DocumentNotes notes;
  return readDocument(std::move(document), notes, warnings, nullptr);
}

core::Result<void> validateWorkbookJson(const Json& document) {
  using R = core::Result<void>;
  if (document.kind() != Kind::Object) return R::failure("El libro no es un objeto JSON");
  // An absent "version" is accepted, but one that is present must be a whole number, so null or
  // "1" fails. The upper limit is not checked here: version 2 passes and is refused later by
  // buildWorkbook.
  if (const Json* version = document.find("version"); version != nullptr && !isWholeNumber(*version)) {
    return R::failure("Falta \"version\" numérica");
  }
  const Json& sheets = document["sheets"];
  if (sheets.kind() != Kind::Array || sheets.empty()) return R::failure("\"sheets\" debe ser un array no vacío");
  const auto& elements = sheets.elements();
  // Stops at the first sheet that fails and returns its message; the position handed on counts
  // from 0.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto checked = validateSheetJson(elements[i], i);
    if (!checked.ok()) return checked;
  }
  return R::success();
}

// Goes straight to buildWorkbook, so a document without usable sheets is not refused here; only a
// version above 1 makes it fail.
core::Result<model::Workbook> workbookFromJson(Json document, std::vector<std::string>* warnings) {
  DocumentNotes notes;
  return withNotes(buildWorkbook(std::move(document), nullptr, notes), notes, warnings, nullptr);
}

namespace {

// A top-level member of the expected kind; one of another kind (null aside) is noted.
bool expect(const Json& value, Kind kind, std::string_view key, std::string_view expected, DocumentNotes& notes) {
  if (value.kind() == kind) return true;
  // Null counts as absent, which is also how a missing member arrives, through kNull; neither
  // gives a warning.
  if (value.kind() != Kind::Null) notes.ignoredInWorkbook(key, expected);
  return false;
}

core::Result<model::Workbook> buildWorkbook(Json document, CellStores* cells, DocumentNotes& notes) {
  // These pointers lead into `document`, so its member list must not grow or shrink while they are
  // in use. When a known key is repeated, the later member takes the slot.
  std::array<Json*, kDocumentKeyCount> known{};
  Json extra = Json::object();
  if (document.kind() == Kind::Object) {
    for (Json::Member& member : document.objectMembers()) {
      const std::size_t key = documentKeyOf(member.first);
      if (key < kDocumentKeyCount) {
        known[key] = &member.second;
      } else {
        extra.objectMembers().emplace_back(std::move(member.first), std::move(member.second));
      }
    }
  }
  static const Json kNull;
  const auto at = [&](DocumentKey key) -> const Json& { return known[key] != nullptr ? *known[key] : kNull; };
  // `take` empties the member it returns, so a key has to be checked through `at` first and taken
  // once.
  const auto take = [&](DocumentKey key) -> Json { return known[key] != nullptr ? std::move(*known[key]) : Json(); };

  // Tested before the model is built, so a newer document costs no conversion. A version that is
  // not a number does not stop the build.
  if (at(kVersion).kind() == Kind::Number && at(kVersion).asNumber(0.0) > 1) {
    return core::Result<model::Workbook>::failure("Este libro se creó con una versión más reciente de Brivane");
  }

  // True when the member is a string. Otherwise the caller uses its default, and a wrong kind has
  // been noted on the way.
  const auto text = [&](DocumentKey key) { return expect(at(key), Kind::String, kDocumentKeys[key], DocumentNotes::kText, notes); };
  model::Workbook workbook(text(kName) ? at(kName).stringValue() : "Libro1.xlsx");
  workbook.locale = text(kLocale) ? at(kLocale).stringValue() : "es-ES";
  if (text(kCreatedAt) && !at(kCreatedAt).stringValue().empty()) workbook.createdAt = at(kCreatedAt).stringValue();
  // Has to follow "createdAt": a missing or empty "modifiedAt" takes the creation time just
  // settled, whether that came from the document or from the new workbook.
  if (text(kModifiedAt) && !at(kModifiedAt).stringValue().empty()) {
    workbook.modifiedAt = at(kModifiedAt).stringValue();
  } else {
    workbook.modifiedAt = workbook.createdAt;
  }
  if (expect(at(kCharts), Kind::Array, "charts", DocumentNotes::kArray, notes)) workbook.charts = take(kCharts);
  if (expect(at(kDefinedNames), Kind::Object, "definedNames", DocumentNotes::kObject, notes)) {
    workbook.definedNames = take(kDefinedNames);
  }
  workbook.extra = std::move(extra);

  if (known[kSheets] != nullptr && known[kSheets]->kind() == Kind::Array) {
    auto& elements = known[kSheets]->arrayElements();
    // Every id of the document is seen first, so that a fresh id never repeats a later sheet's id.
    for (const Json& element : elements) {
      const Json& id = element["id"];
      // Has to run before the loop that builds the sheets, since that loop moves the elements away
      // and their ids with them.
      if (id.kind() == Kind::String) workbook.noteSheetId(id.stringValue());
    }
    std::vector<std::unique_ptr<model::Sheet>> built;
    built.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // Cells are paired with sheets by position. No list, a list that is too short or a null
      // entry all mean that the sheet reads its cells from its own element.
      model::CellStore* streamed = cells != nullptr && i < cells->size() ? (*cells)[i].get() : nullptr;
      built.push_back(std::make_unique<model::Sheet>(
          streamed != nullptr ? sheetFromJson(std::move(elements[i]), std::move(*streamed), &notes)
                              : sheetFromJson(std::move(elements[i]), &notes)));
      // Frees each emptied store at once instead of keeping them all until the last sheet is
      // built.
      if (streamed != nullptr) (*cells)[i].reset();
    }
    workbook.adoptSheets(std::move(built));
  }

  if (expect(at(kActiveSheetId), Kind::String, "activeSheetId", DocumentNotes::kText, notes)) {
    workbook.activeSheetId = at(kActiveSheetId).stringValue();
  } else if (workbook.sheetCount() > 0) {
    // Relies on adoptSheets having run: the first sheet and its id are taken from the workbook,
    // not from the document.
    workbook.activeSheetId = workbook.sheetAt(0)->id;
  } else {
    workbook.activeSheetId.reset();
  }

  // Comes last so that the event finds the sheets, the names and the active sheet already in
  // place.
  workbook.bus->emitWorkbookLoaded();
  return core::Result<model::Workbook>::success(std::move(workbook));
}

}  // namespace

// The members are appended in the order of kDocumentKeys, which is the order they have in the
// written text.
Json workbookToJsonWithoutSheets(const model::Workbook& workbook) {
  Json document = Json::object();
  auto& members = document.objectMembers();
  members.reserve(kDocumentKeyCount);
  // Matches the limit in buildWorkbook, which refuses anything above 1. Raising one without the
  // other would make the program refuse its own documents.
  members.emplace_back("version", Json(1));
  members.emplace_back("app", Json("brivane-excel"));
  members.emplace_back("locale", Json(workbook.locale));
  members.emplace_back("name", Json(workbook.name));
  members.emplace_back("createdAt", Json(workbook.createdAt));
  members.emplace_back("modifiedAt", Json(workbook.modifiedAt));
  members.emplace_back("sheets", Json::array());
  members.emplace_back("charts", arrayOrEmpty(workbook.charts));
  members.emplace_back("definedNames", objectOrEmpty(workbook.definedNames));
  // Written as null when no sheet is active; on reading, null counts as absent and the first sheet
  // is chosen.
  members.emplace_back("activeSheetId", workbook.activeSheetId ? Json(*workbook.activeSheetId) : Json());
  return document;
}

Json workbookToJson(const model::Workbook& workbook) {
  Json document = workbookToJsonWithoutSheets(workbook);
  // Done before the reference to "sheets" is taken, because appending can move the member list and
  // leave such a reference dangling. Known keys win over extra members of the same name.
  appendMissingMembers(document, workbook.extra);
  auto& sheets = document.find("sheets")->arrayElements();
  sheets.reserve(workbook.sheetCount());
  for (const model::Sheet* sheet : workbook.sheets()) sheets.push_back(sheetToJson(*sheet));
  return document;
}

std::string stringOr(const Json& value, std::string_view fallback) {
  return value.kind() == Kind::String ? value.stringValue() : std::string(fallback);
}

Json arrayOrEmpty(const Json& value) { return value.kind() == Kind::Array ? value : Json::array(); }
// The rvalue forms move a subtree of the right kind instead of copying it; the const forms leave
// the source intact for the writers.
Json arrayOrEmpty(Json&& value) { return value.kind() == Kind::Array ? std::move(value) : Json::array(); }
Json objectOrEmpty(const Json& value) { return value.kind() == Kind::Object ? value : Json::object(); }
Json objectOrEmpty(Json&& value) { return value.kind() == Kind::Object ? std::move(value) : Json::object(); }

void appendMissingMembers(Json& target, const Json& source) {
  // An empty source leaves the target untouched, even one that is not an object; only when there
  // is something to add does the next line replace such a target.
  if (source.empty()) return;
  if (target.kind() != Kind::Object) target = Json::object();
  auto& members = target.objectMembers();
  // The source's keys are unique, so only the target's own keys can be in the way.
  const std::size_t original = members.size();
  // The set holds views of the keys stored in `members`. A reallocation during the appends would
  // move those strings and break the views, so room for the largest possible result is made first.
  members.reserve(original + source.size());  // before the views below are taken
  std::unordered_set<std::string_view> taken;
  // Up to 32 keys are compared directly, as building a set would cost more than it saves: 10
  // target keys and 5 source members need at most 50 comparisons.
  const bool indexed = original > 32;
  if (indexed) {
    taken.reserve(original);
    for (std::size_t i = 0; i < original; ++i) taken.insert(members[i].first);
  }
  for (const auto& [key, value] : source.members()) {
    bool present = false;
    if (indexed) {
      present = taken.count(key) != 0;
    } else {
      for (std::size_t i = 0; i < original && !present; ++i) present = members[i].first == key;
    }
    if (!present) members.emplace_back(key, value);
  }
}

}  // namespace brivane::io
