// parseXml: a whole XML text to an owned node tree, behind cheap safety checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/xml/node.h"

namespace brivane::io {

struct XmlParseLimits {
  std::int64_t maxDepth = 512;
  // Keep whitespace-only element content (the XLSX reader's setting). Other text of nothing but
  // XML white space (between elements, say) is left out either way.
  bool protectAttributeWhitespace = false;
  // The most memory the tree may take (its nodes, attributes, texts and names as allocated); 0: no bound.
  std::uint64_t maxTreeBytes = 0;
};

struct XmlParseResult {
  std::unique_ptr<XmlNode> root;
  // 0 success, 1 blank text, 2 DOCTYPE or ENTITY, 3 unknown reference, 4 too deep, 5 malformed, 6 the
  // tree over maxTreeBytes.
  std::int32_t errorCode = 0;
  std::string message;
};

XmlParseResult parseXml(std::string_view bytes, const XmlParseLimits& limits);
// The text as parseXml reads it: a UTF-8 byte-order mark dropped, UTF-16 with a byte-order mark
// converted, malformed UTF-8 repaired.
std::string normalizeXmlText(std::string_view bytes);

}  // namespace brivane::io
