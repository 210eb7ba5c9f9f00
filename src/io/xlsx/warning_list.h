// The one warning list of an XLSX import or export: each text once, in the order first raised. A
// hash set of positions in the list keeps the test for an earlier equal text constant-time, so a file
// that raises a hundred thousand distinct warnings stays linear, and each text is held once. An import
// also lists beside its warnings the records of what it left out of the file, each once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/common/file_formats.h"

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

  const std::vector<std::string>& texts() const { return *texts_; }
  std::size_t size() const { return texts_->size(); }
  // Hands the texts over and leaves the list empty.
  std::vector<std::string> take();
  const std::vector<LeftOut>& leftOut() const { return leftOut_; }
  // Hands the records over and leaves none.
  std::vector<LeftOut> takeLeftOut();

 private:
  // Hashes and compares positions by the texts they hold, and texts looked up directly.
  struct ByText {
    using is_transparent = void;
    const std::vector<std::string>* texts;
    std::string_view at(std::size_t position) const { return (*texts)[position]; }
    std::size_t operator()(std::size_t position) const { return std::hash<std::string_view>{}(at(position)); }
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    bool operator()(std::size_t a, std::size_t b) const { return at(a) == at(b); }
    bool operator()(std::string_view a, std::size_t b) const { return a == at(b); }
    bool operator()(std::size_t a, std::string_view b) const { return at(a) == b; }
  };

  // On the heap, so that the set's pointer to it survives moving the list.
  std::unique_ptr<std::vector<std::string>> texts_;
  std::unordered_set<std::size_t, ByText, ByText> present_;
  std::vector<LeftOut> leftOut_;
  std::unordered_set<std::string> leftOutKeys_;  // of the records listed
};

// add for a list that may be absent: without a list nothing happens.
void appendWarningOnce(XlsxWarningList* warnings, std::string text);
// leaveOut of the warning and its record, for a list that may be absent.
void leaveOutOnce(XlsxWarningList* warnings, LeftOut what, std::string text);

}  // namespace brivane::io
