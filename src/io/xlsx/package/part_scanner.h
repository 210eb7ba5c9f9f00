// The pull scanner set up over one package part the way the XLSX tree parser reads it: the same text
// (byte-order marks, UTF-16 and malformed UTF-8 handled alike, the declared encoding ignored, as the
// tree parser works on the converted text), whitespace-only text kept, nesting limited to 512. Large
// parts (worksheets, shared strings) are read through it without building a tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/byte_source.h"
#include "io/xml/node.h"
#include "io/xml/scanner.h"

namespace brivane::io {

class PartScanner {
 public:
  // The bytes are borrowed and must outlive the scanner.
  explicit PartScanner(std::string_view bytes);
  PartScanner(const PartScanner&) = delete;
  PartScanner& operator=(const PartScanner&) = delete;

  XmlPullScanner& scanner() { return scanner_; }
  XmlPullEvent next() { return scanner_.next(); }
  // At a start event: passes over the element and its content. False when the part failed first.
  bool skipElement();
  // At a start event: the element with at most `budget` descendant elements, the budget reduced by
  // those kept. False when the part failed first or the element held more than the budget. The nodes
  // already in `out` are reused, so reading one small element after another allocates next to nothing.
  bool readElement(XmlNode& out, std::uint64_t& budget);
  // At a start event: that start tag alone into `out`, reusing its storage.
  void currentElement(XmlNode& out) const;

 private:
  struct OpenNode {
    XmlNode* node;
    std::size_t used;  // children filled so far
  };
  std::vector<OpenNode> open_;
  std::string converted_;  // the text when the bytes could not be scanned as they are
  MemorySource source_;
  XmlPullScanner scanner_;
};

}  // namespace brivane::io
