// XML elements for the XLSX reader tests, parsed as the readers parse package parts.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "io/xml/node.h"
#include "io/xml/parse.h"

namespace brivane::io::fixture {

inline XmlNode xmlElement(std::string_view text) {
  XmlParseResult result = parseXml(text, XmlParseLimits{512, true});
  if (!result.root) throw std::runtime_error("fixture does not parse: " + result.message);
  return *result.root;
}

}  // namespace brivane::io::fixture
