// Which positions of a printed row get a cell of their own: those that hold a stored cell, and those
// where a cell without one still prints something: every position when grid lines print or the default
// look has a fill or a border, else those within the areas of conditional formats that may fill a cell.
// So a page of tiny rows and columns costs the cells it shows, not the millions of positions it spans.
// Merged cells are the row group's to add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brivane::edit {
struct CfRule;
}

namespace brivane::model {
class Sheet;
struct BorderLine;
struct CellLook;
}

namespace brivane::layout {

// Whether a rule may give a cell a fill, which prints; the data bars, icons and outlines of conditional
// formats do not print, and a rule of unknown kind shows nothing.
bool ruleMayFill(const edit::CfRule& rule);
// Whether a look prints on a cell with nothing in it: a fill or a drawn border.
bool lookShows(const model::CellLook& look);
// Whether a border line draws anything.
bool lineDrawn(const model::BorderLine& line);

class PrintPositions {
 public:
  // The printed columns ascending; the sheet must outlive the positions.
  PrintPositions(const model::Sheet& sheet, const std::vector<std::int32_t>& columns, bool gridlines);

  // The positions [colFirst, colEnd) of the printed columns on the sheet's row that get a cell, with
  // those of `more` (within the range), each once and ascending.
  void forEachIn(std::int32_t row, const std::vector<std::int32_t>& columns, std::size_t colFirst, std::size_t colEnd,
                 const std::vector<std::size_t>& more, const std::function<void(std::size_t)>& visit) const;

 private:
  // A conditional format's area in printed column positions [first, end) over sheet rows r1..r2.
  struct FillArea {
    std::int32_t r1, r2;
    std::size_t first, end;
  };

  const model::Sheet& sheet_;
  bool every_ = false;
  std::vector<FillArea> fills_;
};

}  // namespace brivane::layout
