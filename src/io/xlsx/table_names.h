// The names tables take in the file form, one rule for reading a file and for writing one: a table's
// name is a name of the workbook, so it may be neither another table's nor a defined name's; the one
// that comes later is numbered ("Ventas_2"), and the structured references by its old name follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/workbook.h"

namespace brivane::io {

class XlsxTableNamer {
 public:
  // Why a table is called otherwise in the file than it was.
  enum class Why : std::uint8_t { Kept, Invalid, ReadsAsReference, TakenByTable, TakenByDefinedName };
  struct Named {
    std::string name;
    Why why = Why::Kept;
    bool followed = false;  // the references by the given name follow it to the new one
  };

  // Without a workbook no defined name is taken.
  XlsxTableNamer() = default;
  // The defined names of the workbook and of every sheet are taken.
  explicit XlsxTableNamer(const model::Workbook& workbook);

  // The name of the next table, in the order the tables stand: `base` is the name the file form allows
  // made of the one it was `given` (`why` says how it changed, Kept when it did not), and is numbered
  // when the workbook holds it already. Names compare without regard to case, beyond ASCII too (Año is
  // AÑO), as readers of the file compare them.
  Named name(std::string_view given, std::string base, Why why);

  // Each name whose references follow its table to the new name, in order: the first table that bore
  // it, whose references they are.
  const std::vector<std::pair<std::string, std::string>>& renamed() const { return renamed_; }

 private:
  std::unordered_set<std::u32string> definedNames_;
  std::unordered_set<std::u32string> taken_;
  std::unordered_set<std::u32string> given_;  // the names the tables named so far were given
  // Per base name, the first number not yet seen taken: names are only ever added, so the search for
  // the next table of that base goes on from there, and tables of one name on every sheet are named in
  // time linear in their number.
  std::unordered_map<std::u32string, std::int64_t> nextSuffix_;
  std::vector<std::pair<std::string, std::string>> renamed_;
};

// Why, in a phrase that follows the rename in a warning: "el nombre ya lo lleva otra tabla".
std::string_view tableRenameReason(XlsxTableNamer::Why why);

}  // namespace brivane::io
