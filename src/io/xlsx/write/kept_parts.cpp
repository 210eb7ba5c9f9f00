#include "io/xlsx/write/kept_parts.h"

#include <unordered_set>

#include "core/ascii.h"
#include "core/base64.h"
#include "core/utf.h"
#include "io/xlsx/document_parts.h"
#include "io/xlsx/package/kept_package.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/relationship_types.h"

namespace brivane::io {
namespace {

using core::Json;

// Base64 decoded at a time (a multiple of 4).
constexpr std::size_t kBase64SliceBytes = 1'048'576;

// A content type as the file form writes one: a type and a subtype of visible ASCII, parameters
// after them.
bool isContentType(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)) return false;
  }
  return text.find('/') != std::string_view::npos;
}

void leftOut(std::string_view what, XlsxWarningList* warnings) {
  leaveOutOnce(warnings, LeftOut::part(std::string(what)),
               "Una parte conservada del archivo no es válida y no se exporta: " + shownPartName(what));
}

// The bytes of a padded base64 text, handed on a slice at a time as they are decoded; false (perhaps
// after some slices) for a text that is not one.
bool pourBase64(std::string_view text, const std::function<void(std::string_view)>& consume) {
  if (text.size() % 4 != 0) return false;
  for (std::size_t at = 0; at < text.size(); at += kBase64SliceBytes) {
    const std::string_view slice = text.substr(at, kBase64SliceBytes);
    // Padding ends the text: a slice before the last holds none.
    if (at + slice.size() < text.size() && slice.back() == '=') return false;
    const std::optional<std::string> bytes = core::base64Decode(slice);
    if (!bytes) return false;
    consume(*bytes);
  }
  return true;
}

// What the base64 text decodes to, in bytes, when it is whole base64.
std::optional<std::uint64_t> base64Size(std::string_view text) {
  if (!pourBase64(text, [](std::string_view) {})) return std::nullopt;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  return text.size() / 4 * 3 - padding;
}

}  // namespace

std::string shownPartName(std::string_view name) {
  constexpr std::size_t kShownBytes = 200;
  if (name.size() <= kShownBytes) return std::string(name);
  return std::string(name.substr(0, core::wellFormedUtf8Prefix(name.substr(0, kShownBytes)))) + "…";
}

std::optional<XlsxPart> keptPartContent(std::string name, const Json& data, const model::KeptPartSource* source,
                                        XlsxWarningList* warnings) {
  if (const std::string* kept = model::keptPartReferenced(data)) {
    // Read through once before anything is written: a part damaged in the file is left out here, and
    // the copy checks it again as it writes it.
    std::uint64_t size = 0;
    if (source == nullptr || !source->pour(*kept, [&](std::string_view piece) { size += piece.size(); })) {
      leaveOutOnce(warnings, LeftOut::part(*kept), model::keptPartUnreadableWarning(*kept));
      return std::nullopt;
    }
    // From a package the entry's data are copied as they lie there.
    if (const KeptPackage* package = keptPackageOf(source)) {
      return XlsxPart{std::move(name), {}, {}, XlsxPart::Copied{package->storage(), *package->find(*kept)}};
    }
    return XlsxPart{std::move(name), {}, {}, {},
                    XlsxPart::Poured{[source, part = *kept](const std::function<void(std::string_view)>& consume) {
                                       return source->pour(part, consume);
                                     },
                                     size}};
  }
  const std::optional<std::uint64_t> size =
      data.kind() == Json::Kind::String ? base64Size(data.stringValue()) : std::nullopt;
  if (!size) {
    leftOut(name, warnings);
    return std::nullopt;
  }
  // The text stays in the workbook, which outlives the save: it is decoded as the part is written.
  const std::string_view text = data.stringValue();
  return XlsxPart{std::move(name), {}, {}, {},
                  XlsxPart::Poured{[text](const std::function<void(std::string_view)>& consume) {
                                     return pourBase64(text, consume);
                                   },
                                   *size}};
}

XlsxKeptParts writeKeptParts(const model::Workbook& workbook, XlsxWarningList* warnings) {
  XlsxKeptParts out;
  const Json& kept = workbook.extra[kKeptPartsMember];
  if (kept.kind() != Json::Kind::Object) return out;
  std::unordered_set<std::string> written;  // by storedPartKey, as a reader of the package finds parts
  std::unordered_set<std::string> unwritten;  // parts left out, each with its warning, by name
  for (const Json& part : kept["parts"].elements()) {
    const std::string name = part["name"].asString("");
    const std::string type = part["contentType"].asString("");
    std::optional<XlsxPart> content;
    if (name.size() > kMaxZipNameBytes) {
      leaveOutOnce(warnings, LeftOut::part(name),
                   "Una parte conservada del archivo no se exporta: su nombre (" + shownPartName(name) +
                       ") pasa de 65.535 bytes, el máximo de un archivo .xlsx");
    } else if (!keptPartWritable(name) || !isContentType(type) || written.contains(storedPartKey(name))) {
      leftOut(name, warnings);
    } else {
      content = keptPartContent(name, part["data"], workbook.keptSource.get(), warnings);
    }
    if (!content) {
      unwritten.insert(name);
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
    // A relationship of a kind no kept part has (another main document, say) is left out too.
    if (!keptRelationshipType(type) || !written.contains(storedPartKey(target)) ||
        (source != "package" && source != "workbook")) {
      if (!unwritten.contains(target)) leftOut(target, warnings);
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
