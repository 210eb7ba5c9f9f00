// The small parts of an XLSX package (workbook, relationships, styles, theme, comments, tables) are
// parsed into trees; these are the rules every such parse follows: depth 512, whitespace kept, a part
// with a DOCTYPE refused before parsing, and nothing above 32 MiB built as a tree (real parts stay far
// below, and a tree costs many times its text).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "io/xml/node.h"

namespace brivane::io {

inline constexpr std::size_t kMaxTreePartBytes = 33'554'432;

// The part's tree, read in the encoding it declares, or null when it is larger than the tree cap, is in
// a refused encoding or does not parse.
std::unique_ptr<XmlNode> parseXlsxTree(std::string_view bytes);
// "Parte <name> con DOCTYPE (posible XXE): descartada".
std::string doctypeWarning(std::string_view partName);
// "Parte <name> en la codificación <encoding>, que no se puede leer: descartada": a part whose
// declaration names an encoding no reader here knows (UTF-8, UTF-16, US-ASCII, ISO-8859-1, ISO-8859-15
// and windows-1252 are read).
std::string refusedEncodingWarning(std::string_view partName, std::string_view encoding);

}  // namespace brivane::io
