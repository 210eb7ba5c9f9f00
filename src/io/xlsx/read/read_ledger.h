// What the readers of a package took: each part a reader read, and each part a reader left out with
// a record of its own. The account of the package (package_account.h) takes a part as read only when
// it is here, whatever a relationship's type says of it, so that a part the readers did not find (a
// target they resolved otherwise, a second part of one kind, a part of one kind named as another) is
// content left out with a record, never content lost in silence.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/xlsx/package/part_names.h"

namespace brivane::io {

class ReadLedger {
 public:
  // A part a reader read; the parts below a sheet's name the sheet.
  void read(std::string_view path, std::string_view sheetName = {});
  // A part a reader left out with its own record: what is below it goes with it.
  void leftOut(std::string_view path);

  // Whether a reader read the part, or left it out with a record.
  bool took(std::string_view path) const { return parts_.contains(partKey(path)); }
  // Whether a reader read it; the sheet it belongs to when it is a sheet's part.
  const std::string* readInSheet(std::string_view path) const;

  // The relationships a reader read of the part at `path` (in its relationships part), so that the
  // account walks them without parsing that part again; those that name no part are not kept.
  void readRelationshipsOf(std::string_view path, const std::vector<PackageRelationship>& relationships);
  // Those relationships, when a reader read them of the part named so (its targets were resolved from
  // that name); null otherwise.
  const std::vector<PackageRelationship>* relationshipsOf(std::string_view path) const;

 private:
  struct Taken {
    bool read = false;
    std::string sheetName;
  };
  std::unordered_map<std::string, Taken> parts_;  // by partKey
  std::map<std::string, std::vector<PackageRelationship>, std::less<>> relationships_;  // by the part's path
};

}  // namespace brivane::io
