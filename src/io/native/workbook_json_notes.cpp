/*
 * Keeps the tally of what reading a document ignored, adjusted or dropped, and words it as Spanish
 * warnings and as records of lost content. Members of the workbook and its sheets go into a list
 * merged by kind and key, while cells only raise counters in a fixed array, so memory does not
 * grow with the number of bad cells. The reader reports while it works; warnings() and leftOut()
 * then read the same two stores without changing them, so they belong after the last report and
 * can be called in either order.
 */
#include "io/native/workbook_json_notes.h"

#include <algorithm>

#include "io/common/import_helpers.h"
#include "model/cell.h"

namespace brivane::io {
namespace {

// Slots of the cell counters beside the six issue bits.
constexpr std::size_t kOutside = 6;
// Slots 0 to 5 belong to the issue bits and these follow them. CellCounts has nine slots, so 8 is
// the last valid index and a further counter needs a longer array.
constexpr std::size_t kWithoutStyle = 7;
constexpr std::size_t kSurrogates = 8;

// The singular or the plural form of a verb or phrase.
std::string_view number(std::uint64_t count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string ignoredInCells(std::string_view key, std::uint64_t count, std::string_view expected) {
  return "Se ha ignorado " + quoted(key) + " en " + cellCount(count) + " porque no es " +
         std::string(expected);
}

}  // namespace

// A second note of the same kind and key only raises the count and keeps the first `expected`
// text: "zoom" of a wrong type in three sheets is one note with count 3. `expected` is stored as a
// view, so it must refer to text that outlives the notes, such as a literal; the key is copied.
void DocumentNotes::add(Kind kind, std::string_view key, std::string_view expected, std::uint64_t count) {
  const auto found = std::find_if(notes_.begin(), notes_.end(),
                                  [&](const Note& note) { return note.kind == kind && note.key == key; });
  if (found != notes_.end()) {
    found->count += count;
    return;
  }
  notes_.push_back(Note{kind, std::string(key), expected, count});
}

void DocumentNotes::ignoredInWorkbook(std::string_view key, std::string_view expected) {
  add(Kind::WorkbookMember, key, expected, 1);
}

// The count is later worded as a number of sheets, so a sheet should report a given key once.
void DocumentNotes::ignoredInSheet(std::string_view key, std::string_view expected) {
  add(Kind::SheetMember, key, expected, 1);
}

void DocumentNotes::adjustedInSheet(std::string_view key) { add(Kind::SheetAdjusted, key, {}, 1); }

void DocumentNotes::droppedElements(std::string_view key, std::uint64_t count) {
  // A zero count must not create a note: it would make empty() false and yield a warning about no
  // elements.
  if (count > 0) add(Kind::Elements, key, {}, count);
}

void DocumentNotes::cell(std::uint8_t issues) {
  // One cell can raise several counters: issues 0b101 adds one to slots 0 and 2. With no bit set
  // nothing changes, so the reader can report every cell without testing first.
  for (std::size_t bit = 0; bit < kOutside; ++bit) {
    if ((issues & (1u << bit)) != 0) ++cells_[bit];
  }
}

void DocumentNotes::cellOutsideSheet(std::uint64_t count) { cells_[kOutside] += count; }
void DocumentNotes::cellsWithoutStyle(std::uint64_t count) { cells_[kWithoutStyle] += count; }
void DocumentNotes::loneSurrogates(std::uint64_t count) { cells_[kSurrogates] += count; }

bool DocumentNotes::empty() const {
  return notes_.empty() && std::all_of(cells_.begin(), cells_.end(), [](std::uint64_t n) { return n == 0; });
}

std::vector<std::string> DocumentNotes::warnings() const {
  std::vector<std::string> texts;
  // The outer loop fixes the order of the texts by kind, whatever order the sheets reported in;
  // within a kind, the key noted first comes first.
  for (const Kind kind : {Kind::WorkbookMember, Kind::SheetMember, Kind::SheetAdjusted, Kind::Elements}) {
    for (const Note& note : notes_) {
      if (note.kind != kind) continue;
      const std::string key = quoted(note.key);
      switch (kind) {
        case Kind::WorkbookMember:
          texts.push_back("Se ha ignorado " + key + " del libro porque no es " + std::string(note.expected));
          break;
        case Kind::SheetMember:
          texts.push_back("Se ha ignorado " + key + " en " + countedPhrase(note.count, "hoja", "hojas") + " porque no es " +
                          std::string(note.expected));
          break;
        case Kind::SheetAdjusted:
          texts.push_back("Se ha ajustado " + key + " a su rango válido en " + countedPhrase(note.count, "hoja", "hojas"));
          break;
        case Kind::Elements:
          texts.push_back("Se " + std::string(number(note.count, "ha", "han")) + " descartado " +
                          countedPhrase(note.count, "elemento no válido", "elementos no válidos") + " de " + key);
          break;
      }
    }
  }
  // Finds the slot of a mask with exactly one bit set: for 4 it tries 1 and 2, then stops at slot
  // 2. A mask of zero or of several bits would match no slot, so only single flags may be passed.
  const auto at = [&](std::uint8_t bit) {
    std::size_t slot = 0;
    while ((1u << slot) != bit) ++slot;
    return cells_[slot];
  };
  if (const std::uint64_t n = cells_[kOutside]; n > 0) {
    texts.push_back("Se " + std::string(number(n, "ha", "han")) + " descartado " + cellCount(n) +
                    " cuya dirección no es una celda de la hoja (de A1 a XFD1048576)");
  }
  if (const std::uint64_t n = at(model::CellFields::kNotAnObject); n > 0) {
    texts.push_back("Se " + std::string(number(n, "ha leído vacía ", "han leído vacías ")) +
                    countedPhrase(n, "celda que no era", "celdas que no eran") + " un objeto de celda");
  }
  if (const std::uint64_t n = at(model::CellFields::kValueIgnored); n > 0) {
    texts.push_back(ignoredInCells("v", n, "un número, un texto ni un valor lógico"));
  }
  if (const std::uint64_t n = at(model::CellFields::kTypeIgnored); n > 0) {
    texts.push_back(ignoredInCells("t", n, "\"s\", \"n\", \"b\", \"e\", \"d\" ni null"));
  }
  if (const std::uint64_t n = at(model::CellFields::kFormulaIgnored); n > 0) {
    texts.push_back(ignoredInCells("f", n, std::string(kText) + " ni null"));
  }
  // Two counters share this text, since both kinds of cell end up with the default style: 2 cells
  // in one and 3 in the other are announced as 5.
  if (const std::uint64_t n = cells_[kWithoutStyle] + at(model::CellFields::kStyleInvalid); n > 0) {
    texts.push_back("Se ha aplicado el estilo predeterminado a " +
                    countedPhrase(n, "celda cuyo índice de estilo no nombraba", "celdas cuyo índice de estilo no nombraba") +
                    " ningún estilo de su hoja");
  }
  if (const std::uint64_t n = at(model::CellFields::kNumberOutOfRange); n > 0) {
    texts.push_back(countedPhrase(n, "celda guarda un número", "celdas guardan números") +
                    " más allá de ±1,8E+308, que se " + std::string(number(n, "muestra", "muestran")) +
                    " como #¡NUM!");
  }
  if (cells_[kSurrogates] > 0) texts.push_back(invalidUtf16Warning(cells_[kSurrogates]));
  return texts;
}

std::vector<LeftOut> DocumentNotes::leftOut() const {
  std::vector<LeftOut> records;
  for (const Note& note : notes_) {
    // The same key can be noted at two levels: "definedNames" of a wrong type in the workbook and
    // in a sheet makes two notes, but a single record is enough.
    if (note.kind != Kind::SheetAdjusted) appendUnique(records, LeftOut::inPart(LeftOut::Kind::DocumentMembers, note.key));
  }
  if (cells_[kOutside] > 0) records.push_back(LeftOut{LeftOut::Kind::OffGridCells, {}, {}});
  // kStyleInvalid is left out of the mask because such a cell keeps its content and loses only its
  // look.
  constexpr std::uint8_t kUnread = model::CellFields::kNotAnObject | model::CellFields::kValueIgnored |
                                   model::CellFields::kTypeIgnored | model::CellFields::kFormulaIgnored |
                                   model::CellFields::kNumberOutOfRange;
  for (std::size_t bit = 0; bit < kOutside; ++bit) {
    if ((kUnread & (1u << bit)) != 0 && cells_[bit] > 0) {
      records.push_back(LeftOut{LeftOut::Kind::UnreadCells, {}, {}});
      // One record covers every kind of unread cell, so the first counter above zero settles it.
      break;
    }
  }
  if (cells_[kSurrogates] > 0) records.push_back(LeftOut{LeftOut::Kind::Characters, {}, {}});
  return records;
}

}  // namespace brivane::io
