// The one warning list of an XLSX import or export: each text once, in the order first raised. A
// hash set keeps the test for an earlier equal text constant-time, so a file that raises a hundred
// thousand distinct warnings stays linear.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace brivane::io {

class XlsxWarningList {
 public:
  XlsxWarningList() = default;
  // Starts from an existing list (the caller's warnings of an export), its repeats dropped.
  explicit XlsxWarningList(std::vector<std::string> texts);

  // Appends the text unless a byte-equal text is already listed; true when it was appended.
  bool add(std::string text);
  // add of every text of the vector in order; the vector is left empty.
  void addAll(std::vector<std::string>& texts);

  const std::vector<std::string>& texts() const { return texts_; }
  std::size_t size() const { return texts_.size(); }
  // Hands the texts over and leaves the list empty.
  std::vector<std::string> take();

 private:
  std::vector<std::string> texts_;
  std::unordered_set<std::string> present_;
};

// add for a list that may be absent: without a list nothing happens.
void appendWarningOnce(XlsxWarningList* warnings, std::string text);

}  // namespace brivane::io
