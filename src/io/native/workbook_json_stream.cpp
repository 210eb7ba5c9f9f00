// The streaming document reader. It walks the document's top object, the "sheets" array, each sheet object
// and its "cells" object itself; every other value is read whole as Json at the depth the tree parser
// would read it, so nesting limits and error positions agree.
#include "io/native/workbook_json_stream.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/ascii.h"
#include "core/json_reader.h"
#include "model/a1.h"
#include "model/cell.h"

namespace brivane::io {
namespace {

using core::Json;

// Depths of the values as Json::parse counts them.
constexpr int kSheetsDepth = 1;
constexpr int kSheetDepth = 2;
constexpr int kCellsDepth = 3;
constexpr int kCellDepth = 4;
constexpr int kCellMemberDepth = 5;

struct Position {
  std::int32_t row = 0;  // 0: the key names no cell
  std::int32_t col = 0;
};

// Where parseCellRef puts a cell key. Keys of letters and digits only (B12), nearly all of them, are read
// here by the same rules (at most three letters in either case, the row read with the same early stop);
// any other key goes through parseCellRef itself.
Position cellPosition(std::string_view key) {
  std::size_t i = 0;
  std::int32_t col = 0;
  while (i < key.size() && i < 4 && core::isAsciiLetter(key[i])) {
    col = col * 26 + (core::asciiUpper(key[i]) - 'A' + 1);
    ++i;
  }
  if (i >= 1 && i <= 3 && i < key.size()) {
    std::int64_t row = 0;
    std::size_t j = i;
    while (j < key.size() && core::isAsciiDigit(key[j])) {
      if (row <= core::kMaxRows) row = row * 10 + (key[j] - '0');
      ++j;
    }
    if (j == key.size()) {
      if (col > core::kMaxColumns || row < 1 || row > core::kMaxRows) return {};
      return {static_cast<std::int32_t>(row), col};
    }
  }
  const auto ref = core::parseCellRef(key);
  return ref.ok() ? Position{ref.value().row, ref.value().col} : Position{};
}

class DocumentStream {
 public:
  explicit DocumentStream(std::string_view text) : reader_(text) {}

  core::Result<StreamedDocument> run() {
    using R = core::Result<StreamedDocument>;
    if (!document()) {
      if (out_.needsTree) return R::success(std::move(out_));
      return R::failure(reader_.message());
    }
    out_.notes.loneSurrogates(reader_.loneSurrogates());
    return R::success(std::move(out_));
  }

 private:
  // Stops the walk: the caller reads the text through the tree instead.
  bool needTree() {
    out_.needsTree = true;
    return false;
  }

  bool document() {
    char first;
    if (!reader_.valueStart(0, first)) return false;
    if (first != '{') return needTree();
    bool more;
    if (!reader_.objectBegin(more)) return false;
    more = !more;
    core::JsonObjectBuilder members;
    bool sawSheets = false;
    DocumentNotes::CellCounts beforeSheets{};
    while (more) {
      std::string_view keyText;
      if (!reader_.memberKey(keyText)) return false;
      std::string key(keyText);
      Json value;
      if (key == "sheets") {
        // A repeated key replaces the earlier value, its cells and what they were noted for.
        if (sawSheets) {
          out_.cells.clear();
          out_.notes.restoreCellCounts(beforeSheets);
        } else {
          beforeSheets = out_.notes.cellCounts();
        }
        sawSheets = true;
        char start;
        if (!reader_.valueStart(kSheetsDepth, start)) return false;
        if (!(start == '[' ? sheets(value) : reader_.value(value, kSheetsDepth))) return false;
      } else if (!reader_.value(value, kSheetsDepth)) {
        return false;
      }
      members.add(std::move(key), std::move(value));
      if (!reader_.memberEnd(more)) return false;
    }
    if (!reader_.finish()) return false;
    out_.document = members.finish();
    return true;
  }

  bool sheets(Json& out) {
    bool more;
    if (!reader_.arrayBegin(more)) return false;
    more = !more;
    std::vector<Json> elements;
    while (more) {
      char start;
      if (!reader_.valueStart(kSheetDepth, start)) return false;
      Json element;
      std::unique_ptr<model::CellStore> cells;
      if (!(start == '{' ? sheet(element, cells) : reader_.value(element, kSheetDepth))) return false;
      elements.push_back(std::move(element));
      out_.cells.resize(elements.size());
      out_.cells.back() = std::move(cells);
      if (!reader_.elementEnd(more)) return false;
    }
    out = Json(std::move(elements));
    return true;
  }

  bool sheet(Json& out, std::unique_ptr<model::CellStore>& cells) {
    bool more;
    if (!reader_.objectBegin(more)) return false;
    more = !more;
    core::JsonObjectBuilder members;
    bool sawCells = false;
    DocumentNotes::CellCounts beforeCells{};
    while (more) {
      std::string_view keyText;
      if (!reader_.memberKey(keyText)) return false;
      std::string key(keyText);
      Json value;
      if (key == "cells") {
        if (sawCells) {
          cells.reset();
          out_.notes.restoreCellCounts(beforeCells);
        } else {
          beforeCells = out_.notes.cellCounts();
        }
        sawCells = true;
        char start;
        if (!reader_.valueStart(kCellsDepth, start)) return false;
        if (start == '{') {
          cells = std::make_unique<model::CellStore>();
          if (!cellsObject(*cells)) return false;
          value = Json::object();
        } else if (!reader_.value(value, kCellsDepth)) {
          return false;
        }
      } else if (!reader_.value(value, kCellsDepth)) {
        return false;
      }
      members.add(std::move(key), std::move(value));
      if (!reader_.memberEnd(more)) return false;
    }
    out = members.finish();
    return true;
  }

  // Each member is stored as the tree reader stores it; a second member for the same cell (the tree
  // would keep the first one's place for a repeated key) sends the text to the tree reader.
  // Keys that name no cell are counted once each, as the tree holds a repeated key once: by their
  // hashes, eight bytes a key however many a document holds.
  bool cellsObject(model::CellStore& store) {
    bool more;
    if (!reader_.objectBegin(more)) return false;
    more = !more;
    std::vector<std::uint64_t> outside;
    while (more) {
      std::string_view key;
      if (!reader_.memberKey(key)) return false;
      const Position position = cellPosition(key);  // before the value's strings replace the key's text
      if (position.row == 0) outside.push_back(std::hash<std::string_view>{}(key));
      model::Cell cell;
      std::uint8_t issues = 0;
      if (!this->cell(cell, issues)) return false;
      if (position.row != 0) {
        if (!store.insert(position.row, position.col, std::move(cell))) return needTree();
        out_.notes.cell(issues);
      }
      if (!reader_.memberEnd(more)) return false;
    }
    std::sort(outside.begin(), outside.end());
    out_.notes.cellOutsideSheet(static_cast<std::uint64_t>(std::unique(outside.begin(), outside.end()) - outside.begin()));
    return true;
  }

  bool cell(model::Cell& out, std::uint8_t& issues) {
    char start;
    if (!reader_.valueStart(kCellDepth, start)) return false;
    if (start != '{') {
      Json value;
      if (!reader_.value(value, kCellDepth)) return false;
      out = model::cellFromJson(value, &issues);
      return true;
    }
    bool more;
    if (!reader_.objectBegin(more)) return false;
    more = !more;
    model::CellFields fields;
    while (more) {
      char name;
      std::string_view key;
      if (!reader_.shortMemberKey(name, key)) return false;
      if (!reader_.valueStart(kCellMemberDepth, start)) return false;
      if ((name == 'v' || name == 's') && (start == '-' || (start >= '0' && start <= '9'))) {
        double number;
        if (!reader_.number(number)) return false;
        if (name == 'v') {
          fields.setValueNumber(number);
        } else {
          fields.setStyleNumber(number);
        }
      } else if (start == '"' && (name == 'v' || name == 't' || name == 'f')) {
        std::string_view text;
        if (!reader_.string(text)) return false;
        if (name == 'v') {
          fields.setValueText(text);
        } else if (name == 't') {
          fields.setTypeText(text);
        } else {
          fields.setFormulaText(text);
        }
      } else {
        Json value;
        if (!reader_.value(value, kCellMemberDepth)) return false;
        switch (name) {
          case 'v': fields.setValue(value); break;
          case 't': fields.setType(value); break;
          case 'f': fields.setFormula(value); break;
          case 's': fields.setStyle(value); break;
          default: break;
        }
      }
      if (!reader_.memberEnd(more)) return false;
    }
    issues = fields.issues();
    out = fields.take();
    return true;
  }

  core::JsonReader reader_;
  StreamedDocument out_;
};

}  // namespace

core::Result<StreamedDocument> streamWorkbookJson(std::string_view text) { return DocumentStream(text).run(); }

}  // namespace brivane::io
