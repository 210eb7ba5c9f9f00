// The sampled paths are gathered without recursion: a sample may be as deep as the document.
#include "io/xmldata/sampled_paths.h"

#include <utility>

namespace brivane::io {

// Numbers the distinct element paths of a tree, the root as 0; siblings of one name share a
// number, so their children pool under it. The constructor walks a worklist and add reuses or
// assigns numbers, which root and child later look up step by step.
XmlSampledPaths::XmlSampledPaths(const XmlNode& root) : rootName_(root.localName), children_(1) {
  std::vector<std::pair<const XmlNode*, std::int32_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [node, path] = pending.back();
    pending.pop_back();
    for (const XmlNode& child : node->childNodes) {
      if (child.isElement()) pending.emplace_back(&child, add(path, child.localName));
    }
  }
}

std::int32_t XmlSampledPaths::add(std::int32_t parent, const std::string& name) {
  const auto found = children_[static_cast<std::size_t>(parent)].find(name);
  if (found != children_[static_cast<std::size_t>(parent)].end()) return found->second;
  const auto path = static_cast<std::int32_t>(children_.size());
  children_[static_cast<std::size_t>(parent)].emplace(name, path);
  // The new path's number is its index here, so each number handed out needs exactly one map
  // appended.
  children_.emplace_back();
  return path;
}

std::int32_t XmlSampledPaths::root(std::string_view name) const {
  // A default-constructed object has no maps, so even an empty name, equal to its rootName_, is
  // unsampled.
  return !children_.empty() && name == rootName_ ? 0 : kUnsampled;
}

std::int32_t XmlSampledPaths::child(std::int32_t parent, std::string_view name) const {
  if (parent < 0 || static_cast<std::size_t>(parent) >= children_.size()) return kUnsampled;
  const Children& children = children_[static_cast<std::size_t>(parent)];
  const auto found = children.find(name);
  return found != children.end() ? found->second : kUnsampled;
}

}  // namespace brivane::io
