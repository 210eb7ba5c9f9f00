// The shared-string table of an XLSX import: every item's text in one buffer with an end offset per
// item, so a part of millions of tiny items costs a few bytes each rather than a string object each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/text_helpers.h"

namespace brivane::io {

class PartScanner;

class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t index) const;
  void append(std::string_view text);
  // What some item held beside its text (runs of their own formatting, phonetic runs), which its text
  // no longer has.
  const RichTextExtras& extras() const { return extras_; }
  void noteExtras(const RichTextExtras& extras) { extras_ = extras; }

 private:
  std::string buffer_;
  // A part is at most 256 MiB and its decoded texts are never longer than their markup, so 32 bits
  // hold every offset.
  std::vector<std::uint32_t> ends_;
  RichTextExtras extras_;
};

// One item per `si` child of the root, in order, each the text of its first `t` or of its runs. No
// value when the part is not well formed, nests deeper than 512, or holds an item of more than
// 500,000 elements.
std::optional<SharedStrings> readSharedStrings(std::string_view bytes);
// The same over a scanner set up on the part.
std::optional<SharedStrings> readSharedStrings(PartScanner& part);

}  // namespace brivane::io
