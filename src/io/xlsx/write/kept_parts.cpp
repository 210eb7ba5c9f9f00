#include "io/xlsx/write/kept_parts.h"

#include <optional>
#include <unordered_set>

#include "core/ascii.h"
#include "core/base64.h"
#include "io/xlsx/document_parts.h"
#include "io/xlsx/relationship_types.h"

namespace brivane::io {
namespace {

using core::Json;

// A content type as the file form writes one: a type and a subtype of visible ASCII, parameters
// after them.
bool isContentType(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)) return false;
  }
  return text.find('/') != std::string_view::npos;
}

void leftOut(std::string_view what, XlsxWarningList* warnings) {
  appendWarningOnce(warnings, "Una parte conservada del archivo no es válida y no se exporta: " + std::string(what));
}

}  // namespace

XlsxKeptParts writeKeptParts(const model::Workbook& workbook, XlsxWarningList* warnings) {
  XlsxKeptParts out;
  const Json& kept = workbook.extra[kKeptPartsMember];
  if (kept.kind() != Json::Kind::Object) return out;
  std::unordered_set<std::string> written;  // as the package tells names apart
  for (const Json& part : kept["parts"].elements()) {
    const std::string name = part["name"].asString("");
    const std::string type = part["contentType"].asString("");
    std::optional<std::string> bytes = core::base64Decode(part["data"].asString(""));
    if (!keptPartPlaceable(name) || !isContentType(type) || !bytes || !written.insert(core::asciiLowered(name)).second) {
      leftOut(name, warnings);
      continue;
    }
    // A relationships part is known by its extension.
    if (!core::asciiLowered(name).ends_with(".rels")) out.contentTypeOverrides.emplace_back("/" + name, type);
    out.parts.push_back({name, std::move(*bytes)});
  }
  for (const Json& rel : kept["relationships"].elements()) {
    const std::string source = rel["source"].asString("");
    const std::string target = rel["target"].asString("");
    const std::string type = rel["type"].asString("");
    if (type.empty() || !written.contains(core::asciiLowered(target)) || (source != "package" && source != "workbook")) {
      leftOut(target, warnings);
      continue;
    }
    // Parts kept are outside the workbook part's folder, xl/.
    if (source == "package") {
      out.packageRelationships.push_back({transitionalRelationshipType(type), target});
    } else {
      out.workbookRelationships.push_back({transitionalRelationshipType(type), "../" + target});
    }
  }
  return out;
}

}  // namespace brivane::io
