#include "io/xlsx/write/kept_parts.h"

#include <unordered_set>

#include "core/ascii.h"
#include "core/base64.h"
#include "io/xlsx/document_parts.h"
#include "io/xlsx/package/kept_package.h"
#include "io/xlsx/package/part_names.h"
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

std::optional<XlsxPart> keptPartContent(std::string name, const Json& data, const model::KeptPartSource* source) {
  if (const std::string* kept = model::keptPartReferenced(data)) {
    if (const KeptPackage* package = keptPackageOf(source)) {
      const ZipEntryRef* entry = package->find(*kept);
      if (entry == nullptr) return std::nullopt;
      return XlsxPart{std::move(name), {}, {}, XlsxPart::Copied{package->storage(), *entry}};
    }
    std::string bytes;
    if (source == nullptr || !source->pour(*kept, [&](std::string_view piece) { bytes.append(piece); })) {
      return std::nullopt;
    }
    return XlsxPart{std::move(name), std::move(bytes)};
  }
  std::optional<std::string> bytes = data.kind() == Json::Kind::String ? core::base64Decode(data.stringValue()) : std::nullopt;
  if (!bytes) return std::nullopt;
  return XlsxPart{std::move(name), std::move(*bytes)};
}

XlsxKeptParts writeKeptParts(const model::Workbook& workbook, XlsxWarningList* warnings) {
  XlsxKeptParts out;
  const Json& kept = workbook.extra[kKeptPartsMember];
  if (kept.kind() != Json::Kind::Object) return out;
  std::unordered_set<std::string> written;  // by storedPartKey, as a reader of the package finds parts
  for (const Json& part : kept["parts"].elements()) {
    const std::string name = part["name"].asString("");
    const std::string type = part["contentType"].asString("");
    if (!keptPartWritable(name) || !isContentType(type) || written.contains(storedPartKey(name))) {
      leftOut(name, warnings);
      continue;
    }
    std::optional<XlsxPart> content = keptPartContent(name, part["data"], workbook.keptSource.get());
    if (!content) {
      leftOut(name, warnings);
      continue;
    }
    written.insert(storedPartKey(name));
    // A relationships part is known by its extension. The part keeps its name as the package stored
    // it, "%XX" escapes and all, and so does its Override.
    if (!core::asciiLowered(name).ends_with(".rels")) out.contentTypeOverrides.emplace_back("/" + name, type);
    out.parts.push_back(std::move(*content));
  }
  for (const Json& rel : kept["relationships"].elements()) {
    const std::string source = rel["source"].asString("");
    const std::string target = rel["target"].asString("");
    const std::string type = rel["type"].asString("");
    if (type.empty() || !written.contains(storedPartKey(target)) || (source != "package" && source != "workbook")) {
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
