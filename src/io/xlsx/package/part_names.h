// How a package names its parts: a relationship's Target resolved from the part that holds it, the
// relationships part of a part, and the relationships themselves. Every reader and the account of what
// a package holds go through these, so that a part one of them finds is the part the others find.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/xml/node.h"

namespace brivane::io {

// The package path a relationship's Target names, from the part at `sourcePartPath` that holds it (""
// for the package root): a leading "/" starts from the package root, anything else from the source
// part's folder. "%XX" escapes are decoded and "\" read as "/"; "." and empty segments are dropped, and
// ".." takes the segment before it away (at the root it goes alone). Letter case is kept: the package
// compares names without regard to it. Empty when the Target names no part (only a folder).
std::string resolvePartTarget(std::string_view sourcePartPath, std::string_view target);

// The text with its "%XX" escapes decoded; a "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecoded(std::string_view text);

// The relationships part of the part at `partPath` ("" for the package root's, _rels/.rels).
std::string sheetRelsPath(std::string_view partPath);

// The folder of a part's path, with its last "/"; empty for a part at the package root.
std::string_view directoryOf(std::string_view path);

// A part's path as the package tells entries apart: without leading "/" and in ASCII lower case.
std::string partKey(std::string_view path);

// The key of a part named as the package stores names (a zip entry, an Override's PartName, a part
// name written back), "%XX" escapes undecoded: partKey of the path a Target of that text resolves to
// from the package root, so that it equals partKey of the path of a relationship that reaches the part.
std::string storedPartKey(std::string_view name);

// One relationship of a relationships part, its Target resolved (empty for an external one, or one
// naming no part).
struct PackageRelationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

// The `Relationship` children of a relationships part's root, in document order.
std::vector<PackageRelationship> readRelationships(const XmlNode& root, std::string_view sourcePartPath);

}  // namespace brivane::io
