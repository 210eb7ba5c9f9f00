// The small parts of an XLSX package (workbook, relationships, theme, comments, tables) are parsed
// into trees; these are the rules every such parse follows: depth 512, whitespace kept, a part with a
// DOCTYPE refused before parsing, nothing above 32 MiB built as a tree, and no tree that would take
// more than 20 times its part's size (a part of empty elements by the million would; real parts take a
// few times theirs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/xml/node.h"

namespace brivane::io {

inline constexpr std::size_t kMaxTreePartBytes = 33'554'432;
// A part's tree may take this many times the part's bytes, and never less than the floor below.
inline constexpr std::uint64_t kTreeBytesPerPartByte = 20;
inline constexpr std::uint64_t kMinTreeBudgetBytes = 16'777'216;
// The limit a part over that bound passed, as its warnings name it: "sus elementos ocuparían en memoria
// más de 20 veces su tamaño".
std::string treeBudgetLimit();

// A part parsed as a tree: the root, or null when the part is larger than the tree cap, is in a refused
// encoding, does not parse, or would take more memory than its bound (overBudget then tells).
struct XlsxTree {
  std::unique_ptr<XmlNode> root;
  bool overBudget = false;
};
XlsxTree readXlsxTree(std::string_view bytes);
// The root of readXlsxTree, for readers that tell no failure from another.
std::unique_ptr<XmlNode> parseXlsxTree(std::string_view bytes);
// "Parte <name> con DOCTYPE (posible XXE): descartada".
std::string doctypeWarning(std::string_view partName);
// "Parte <name> en la codificación <encoding>, que no se puede leer: descartada": a part whose
// declaration names an encoding no reader here knows (UTF-8, UTF-16, US-ASCII, ISO-8859-1, ISO-8859-15
// and windows-1252 are read).
std::string refusedEncodingWarning(std::string_view partName, std::string_view encoding);

}  // namespace brivane::io
