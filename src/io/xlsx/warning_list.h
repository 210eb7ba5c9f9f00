// The one warning list of an XLSX import or export: each text once, in the order first raised (the
// hashed lists of io/common/kept_once.h), so a file that raises a hundred thousand distinct warnings
// stays linear. An import also lists beside its warnings the records of what it left out of the file,
// each once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/common/file_formats.h"
#include "io/common/kept_once.h"

namespace brivane::io {

class XlsxWarningList {
 public:
  XlsxWarningList();
  // Starts from an existing list (the caller's warnings of an export), its repeats dropped.
  explicit XlsxWarningList(std::vector<std::string> texts);

  // Appends the text unless a byte-equal text is already listed; true when it was appended.
  bool add(std::string text);
  // add of every text of the vector in order; the vector is left empty.
  void addAll(std::vector<std::string>& texts);
  // The warning of content the import left out, and its record beside it.
  void leaveOut(LeftOut what, std::string text);
  // The record alone, of content whose warning is listed already.
  void leaveOut(LeftOut what);
  // The texts and records of a list kept aside (one sheet's), in order; its records without a sheet
  // are that sheet's, `sheet`. The other list is left empty.
  void addAll(XlsxWarningList& other, std::string_view sheet = {});

  const std::vector<std::string>& texts() const { return texts_.items(); }
  std::size_t size() const { return texts_.size(); }
  // Hands the texts over and leaves the list empty.
  std::vector<std::string> take();
  const std::vector<LeftOut>& leftOut() const { return leftOut_.items(); }
  // Hands the records over and leaves none.
  std::vector<LeftOut> takeLeftOut();

 private:
  WarningsOnce texts_;
  LeftOutOnce leftOut_;
};

// add for a list that may be absent: without a list nothing happens.
void appendWarningOnce(XlsxWarningList* warnings, std::string text);
// leaveOut of the warning and its record, for a list that may be absent.
void leaveOutOnce(XlsxWarningList* warnings, LeftOut what, std::string text);

}  // namespace brivane::io
