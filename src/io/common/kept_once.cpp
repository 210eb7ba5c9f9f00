// The hash of a left-out record, for the lists that keep each record once.
#include "io/common/kept_once.h"

namespace brivane::io {

std::size_t LeftOutHash::operator()(const LeftOut& item) const noexcept {
  const std::hash<std::string_view> hash;
  std::size_t h = static_cast<std::size_t>(item.kind);
  h = h * 1000003 ^ hash(item.sheetName);
  return h * 1000003 ^ hash(item.partPath);
}

}  // namespace brivane::io
