// The element paths that the first pass of the streaming XML import saw in its sample, kept as a tree
// of local names so that the second pass tells in constant time per element whether the sample held
// that element's path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/xml/node.h"

namespace brivane::io {

class XmlSampledPaths {
 public:
  static constexpr std::int32_t kUnsampled = -1;

  XmlSampledPaths() = default;
  // Every element path of the tree, from its root down.
  explicit XmlSampledPaths(const XmlNode& root);

  // The path of a root element of this name, or kUnsampled.
  std::int32_t root(std::string_view name) const;
  // The path of the child `name` of the path `parent`; kUnsampled when either is unknown.
  std::int32_t child(std::int32_t parent, std::string_view name) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using Children = std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>>;

  std::int32_t add(std::int32_t parent, const std::string& name);

  std::string rootName_;
  std::vector<Children> children_;  // by path number; the root element's path is 0
};

}  // namespace brivane::io
