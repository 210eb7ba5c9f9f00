/*
 * Judges from the written call alone whether the argument at an index supplies only a position:
 * the first by kPositionArgument, the second by kPositionByKey together with a literal key that
 * positionalKey recognises.
 */
#include "formula/position_arguments.h"

#include <array>
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "core/utf.h"

namespace brivane::formula {

namespace {

// The keys of CELL that answer from the position alone, as CELL compares them (lower-cased).
bool positionalKey(const Node& key) {
  // A computed key is not known from the tree, so its reference counts as read.
  if (key.kind() != NodeKind::Text) return false;
  static constexpr std::array<std::string_view, 7> kKeys = {"row", "fila", "col", "columna", "address", "direccion",
                                                            "dirección"};
  const std::string lowered = core::utf32ToUtf8(core::toLowerU32(core::utf8ToUtf32(key.text())));
  for (const std::string_view known : kKeys) {
    if (lowered == known) return true;
  }
  return false;
}

}  // namespace

bool suppliesOnlyPosition(const Node& call, FunctionFlags flags, std::size_t index) {
  if ((flags & (kPositionArgument | kPositionByKey)) == 0 || call.kind() != NodeKind::Call) return false;
  const auto children = call.children();
  if (index >= children.size()) return false;
  if (index == 0) return (flags & kPositionArgument) != 0;
  // With kPositionByKey set, CELL("fila"; A8) gives true for index 1, while a key outside the list
  // gives false.
  return index == 1 && (flags & kPositionByKey) != 0 && positionalKey(children[0]);
}


}  // namespace brivane::formula
