// The node tree built from the pull scanner's events, with namespace resolution, within a bound on
// the memory it takes.
#pragma once

#include <cstdint>

#include "io/xml/parse.h"
#include "io/xml/scanner.h"

namespace brivane::io {

// Reads the scanner (started, set to keep blank text and raw attribute white space) to its end. With
// keepBlankContent, whitespace-only element content is kept. A tree that would take more than
// maxTreeBytes (its nodes, attributes, texts and names as allocated; 0: no bound) is not built: error
// code 6.
XmlParseResult buildXmlTree(XmlPullScanner& scanner, bool keepBlankContent, std::uint64_t maxTreeBytes);

}  // namespace brivane::io
