// The pull scanner set up over one package part the way the XLSX tree parser reads it: the same text
// (the encoding its byte-order mark, first bytes or declaration give converted to UTF-8, malformed UTF-8
// repaired, an encoding no reader here knows refused), whitespace-only text kept, nesting limited to
// 512. Large parts (worksheets, shared strings) are read through it without building a tree, and from a
// zip entry as they are inflated, window by window, so that no such part lies whole in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/byte_source.h"
#include "io/xml/encoding.h"
#include "io/xml/node.h"
#include "io/xml/scanner.h"

namespace brivane::io {

// A part's bytes as the scanner takes them, in UTF-8: malformed UTF-8 repaired window by window (a
// sequence cut by a window's end waits for the next), a single-byte encoding converted window by window,
// a part in UTF-16 read whole and converted. A part in an encoding no reader here knows reads as empty.
// The bytes are watched for a DOCTYPE or ENTITY declaration anywhere in them.
class PartSource final : public ByteSource {
 public:
  // The source is borrowed and must outlive this one.
  explicit PartSource(ByteSource& raw) : raw_(&raw) {}

  std::size_t read(char* buffer, std::size_t n) override;
  bool rewind() override { return false; }
  // Reads the raw bytes left without handing them out: a reader that stops early still has the whole
  // part inflated, charged and watched, as a reader of the whole part would.
  void drain();
  bool sawDoctypeOrEntity() const { return doctype_; }
  // The encoding the part declares, as written, when it is one no reader here knows; empty otherwise.
  const std::string& refusedEncoding() const { return refusedEncoding_; }

 private:
  // Reads raw bytes, watching them.
  std::size_t readRaw(char* buffer, std::size_t n);
  void start();

  ByteSource* raw_;
  bool started_ = false;
  bool whole_ = false;       // the part was converted whole into pending_
  XmlSourceEncoding singleByte_ = XmlSourceEncoding::Utf8;  // converted window by window unless UTF-8
  std::string refusedEncoding_;
  std::string pending_;      // repaired bytes waiting to be handed out
  std::size_t pendingAt_ = 0;
  std::string carry_;        // the start of a sequence cut by the last window
  std::string watchTail_;    // the last raw bytes, where a declaration may begin
  bool doctype_ = false;
};

class PartScanner {
 public:
  // The bytes are borrowed and must outlive the scanner.
  explicit PartScanner(std::string_view bytes);
  // The part read from the source (a zip entry) as the scan goes; the source must outlive the scanner.
  explicit PartScanner(ByteSource& raw);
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
  // At a start event: calls `child` at the start event of each element directly within this one; it
  // reads or passes over that element to its end, and returns false when the part failed. False when
  // the part failed or `child` did.
  bool forEachChild(const std::function<bool()>& child);
  // At a start event: that start tag alone into `out`, reusing its storage.
  void currentElement(XmlNode& out) const;
  // See PartSource; call once the scan is over.
  void drain() { source_.drain(); }
  bool sawDoctypeOrEntity() const { return source_.sawDoctypeOrEntity(); }
  const std::string& refusedEncoding() const { return source_.refusedEncoding(); }

 private:
  struct OpenNode {
    XmlNode* node;
    std::size_t used;  // children filled so far
  };
  std::vector<OpenNode> open_;
  MemorySource memory_;  // the bytes given, when they were
  PartSource source_;
  XmlPullScanner scanner_;
};

}  // namespace brivane::io
