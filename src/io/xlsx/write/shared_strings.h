// The shared-string table of one XLSX export: every sheet adds the texts of its text cells, each
// distinct text gets one position in order of first use, and the table becomes xl/sharedStrings.xml.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brivane::io {

class XlsxSharedStrings {
 public:
  // The 0-based position of the text (byte-exact); counts every call.
  std::size_t add(std::string_view text);

  const std::deque<std::string>& strings() const { return strings_; }
  std::uint64_t count() const { return count_; }
  bool empty() const { return strings_.empty(); }

 private:
  std::deque<std::string> strings_;  // a deque: its texts never move, so the index can view them
  std::unordered_map<std::string_view, std::size_t> index_;
  std::uint64_t count_ = 0;
};

// The text of xl/sharedStrings.xml: one `si` with one `t` per text (escaped as a cell text),
// `xml:space="preserve"` when the text begins or ends with white space.
std::string writeSharedStringsXml(const XlsxSharedStrings& table);
// The same text handed to `consume` in pieces as it is written.
void writeSharedStringsXml(const XlsxSharedStrings& table, const std::function<void(std::string_view)>& consume);

}  // namespace brivane::io
