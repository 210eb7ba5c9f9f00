// What the readers of a package took: each part a reader read, and each part a reader left out with
// a record of its own. The account of the package (package_account.h) takes a part as read only when
// it is here, whatever a relationship's type says of it, so that a part the readers did not find (a
// target they resolved otherwise, a second part of one kind, a part of one kind named as another) is
// content left out with a record, never content lost in silence.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace brivane::io {

class ReadLedger {
 public:
  // A part a reader read; the parts below a sheet's name the sheet.
  void read(std::string_view path, std::string_view sheetName = {});
  // A part a reader left out with its own record: what is below it goes with it.
  void leftOut(std::string_view path);

  // Whether a reader read the part, or left it out with a record.
  bool took(std::string_view path) const { return parts_.contains(key(path)); }
  // Whether a reader read it; the sheet it belongs to when it is a sheet's part.
  const std::string* readInSheet(std::string_view path) const;

 private:
  struct Taken {
    bool read = false;
    std::string sheetName;
  };
  // A path as the package tells entries apart: without leading "/" and in ASCII lower case.
  static std::string key(std::string_view path);

  std::unordered_map<std::string, Taken> parts_;
};

}  // namespace brivane::io
