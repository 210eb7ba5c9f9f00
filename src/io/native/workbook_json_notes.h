// What the workbook JSON reader could not keep as the document wrote it: members of the wrong type,
// elements and cells it dropped, values it brought into range. Counted by kind while reading, then
// turned into one warning per kind, so that a document that loses a million cells says so once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/left_out.h"

namespace brivane::io {

class DocumentNotes {
 public:
  // Expected kinds, as the warnings name them.
  static constexpr std::string_view kNumber = "un número";
  static constexpr std::string_view kText = "un texto";
  static constexpr std::string_view kBoolean = "un valor lógico";
  static constexpr std::string_view kArray = "un array";
  static constexpr std::string_view kObject = "un objeto";

  // A member of the document's top level, or of one sheet, that was ignored for its type; `key` names
  // it as the document writes it ("zoom", "freeze.rows").
  void ignoredInWorkbook(std::string_view key, std::string_view expected);
  void ignoredInSheet(std::string_view key, std::string_view expected);
  // A sheet member outside its valid range, brought to the nearest valid value.
  void adjustedInSheet(std::string_view key);
  // Elements of a list or map member that were left out.
  void droppedElements(std::string_view key, std::uint64_t count = 1);

  // What reading one cell object changed: the bits of model::CellFields::issues().
  void cell(std::uint8_t issues);
  void cellOutsideSheet(std::uint64_t count = 1);
  void cellsWithoutStyle(std::uint64_t count);
  void loneSurrogates(std::uint64_t count);

  // The cell counts, to be put back when the cells counted since are replaced (a repeated key).
  using CellCounts = std::array<std::uint64_t, 9>;
  CellCounts cellCounts() const { return cells_; }
  void restoreCellCounts(const CellCounts& counts) { cells_ = counts; }

  bool empty() const;
  // One text per kind: the document's members, the sheets', then the cells'.
  std::vector<std::string> warnings() const;
  // The records of what the warnings say was left out (a value brought into range and a default style
  // are not: nothing a reader reads is lost); a member is named as the part it is, by its key.
  std::vector<LeftOut> leftOut() const;

 private:
  enum class Kind : std::uint8_t { WorkbookMember, SheetMember, SheetAdjusted, Elements };
  struct Note {
    Kind kind;
    std::string key;
    std::string_view expected;
    std::uint64_t count = 0;
  };
  void add(Kind kind, std::string_view key, std::string_view expected, std::uint64_t count);

  std::vector<Note> notes_;
  // Per cell issue bit, then cells outside the sheet, without a style, and lone surrogates.
  CellCounts cells_{};
};

}  // namespace brivane::io
