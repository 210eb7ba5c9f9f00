// Fuzzes the whole-text XML parser and the pull scanner. The first byte picks the parse options
// and the size of the pieces in which the scanner's source hands out bytes; the rest is the document.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "io/common/byte_source.h"
#include "io/xml/node.h"
#include "io/xml/parse.h"
#include "io/xml/scanner.h"

namespace {

using namespace brivane::io;
using brivane::fuzz::require;

std::size_t treeDepth(const XmlNode& node) {
  std::size_t deepest = 0;
  for (const XmlNode& child : node.childNodes) deepest = std::max(deepest, treeDepth(child));
  return deepest + (node.isElement() ? 1 : 0);
}

// Every event of a scan, as one text, so that two scans can be compared.
std::string scanAll(std::string_view doc, std::size_t pieceSize, bool readFirstElement) {
  MemorySource source(doc, pieceSize);
  XmlPullScanner scanner(source);
  scanner.start();
  std::string trace;
  for (;;) {
    const XmlPullEvent event = scanner.next();
    trace += static_cast<char>('0' + static_cast<int>(event));
    if (event == XmlPullEvent::EndOfDocument) return trace;
    if (event == XmlPullEvent::Error) return trace + scanner.error;
    if (event == XmlPullEvent::StartElement) {
      trace += scanner.qualifiedName;
      for (const XmlAttribute& attribute : scanner.attributes) trace += attribute.qualifiedName + "=" + attribute.value;
      require(scanner.depth <= 512, "scanner deeper than its limit");
      if (readFirstElement && scanner.depth == 1) {
        XmlNode element;
        bool truncated = false;
        const bool complete = scanner.readElement(element, 3, truncated);
        trace += complete ? "+" : "-";
        require(!complete || treeDepth(element) <= 4, "element read deeper than asked");
      }
    } else {
      trace += scanner.text;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string_view doc(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::int64_t maxDepth = (options & 1) != 0 ? 512 : 4;
  const XmlParseResult parsed = parseXml(doc, XmlParseLimits{maxDepth, (options & 2) != 0});
  require((parsed.root != nullptr) == (parsed.errorCode == 0), "a tree and an error together, or neither");
  if (parsed.root != nullptr) {
    // Self-closing elements do not count towards the limit, so a leaf may sit one level below it.
    require(static_cast<std::int64_t>(treeDepth(*parsed.root)) <= maxDepth + 1, "tree deeper than the limit");
    require(xmlEscape(parsed.root->text(), true).find('<') == std::string::npos, "escaped text holds '<'");
  }
  const bool utf16 = doc.size() >= 2 && (doc.substr(0, 2) == "\xFF\xFE" || doc.substr(0, 2) == "\xFE\xFF");
  require(utf16 || !hasDoctypeOrEntity(doc) || parsed.errorCode != 0, "a DOCTYPE or entity was accepted");

  // The events must not depend on how the bytes arrive. Only the first read is searched for a
  // declared encoding, so documents that declare one are compared read whole only.
  const std::size_t pieceSize = 1 + (options >> 4);
  const bool readFirstElement = (options & 4) != 0;
  std::string_view head = doc;
  if (head.size() > 2 && head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  require(!declaredXmlEncoding(head).empty() ||
              scanAll(doc, pieceSize, readFirstElement) == scanAll(doc, 65536, readFirstElement),
          "the events depend on how the bytes arrive");
  return 0;
}
