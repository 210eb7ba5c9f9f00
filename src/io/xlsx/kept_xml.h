// An element a workbook keeps as its file gave it (an extension entry of the workbook, say), held as
// XML text that stands alone: every namespace its names use is declared within it, but the
// spreadsheet's own, whose names go without a prefix (the strict form's are written in the
// transitional form the writer uses). The writer reads the text back and writes it anew, so that a
// text that is no such element never reaches a part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/xml/namespace_scope.h"  // the namespace helpers the readers and writers share
#include "io/xml/node.h"

namespace brivane::io {

// Whether the URI is the namespace of relationship ids, in either form of the file format.
bool isRelationshipsNamespace(std::string_view uri);

// The element and all within it, as text; none when a name's prefix is bound by no declaration (the
// text would be no XML a reader takes).
std::optional<std::string> keptXmlText(const XmlNode& element);

// The kept text written anew, ready to stand among the spreadsheet's elements; none when the text is
// not one well-formed element of the spreadsheet's namespace with that local name.
std::optional<std::string> rewrittenKeptXml(std::string_view text, std::string_view localName);

}  // namespace brivane::io
