/*
 * Builds two lookup tables from the package's content types text and answers from them, by a
 * part's whole name first and by its extension after. Text that is refused or does not parse
 * leaves both tables empty, so every answer is then "".
 */
#include "io/xlsx/read/content_types.h"

#include <memory>

#include "core/ascii.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

std::string partKey(std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  return core::asciiLowered(name);
}

}  // namespace

PackageContentTypes::PackageContentTypes(std::string_view bytes) {
  if (hasDoctypeOrEntity(bytes)) return;
  const std::unique_ptr<XmlNode> root = parseXlsxTree(bytes);
  if (root == nullptr) return;
  // On a repeated name the first entry stands, as try_emplace leaves an existing key alone.
  for (const XmlNode* entry : root->children("Override")) {
    overrides_.try_emplace(partKey(entry->attribute("PartName")), entry->attribute("ContentType"));
  }
  for (const XmlNode* entry : root->children("Default")) {
    defaults_.try_emplace(core::asciiLowered(entry->attribute("Extension")), entry->attribute("ContentType"));
  }
}

// The view points into this object's tables and must not outlive it.
std::string_view PackageContentTypes::of(std::string_view partName) const {
  const std::string key = partKey(partName);
  if (const auto found = overrides_.find(key); found != overrides_.end()) return found->second;
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a folder: "xl/a.b/part" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const auto found = defaults_.find(key.substr(dot + 1));
  return found != defaults_.end() ? std::string_view(found->second) : std::string_view();
}

}  // namespace brivane::io
