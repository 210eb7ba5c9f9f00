#include "io/xlsx/read/document_parts.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "io/common/iso_datetime.h"
#include "io/xlsx/document_parts.h"
#include "io/xlsx/package/kept_package.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/read/left_out_parts.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/read/read_ledger.h"
#include "io/xlsx/relationship_types.h"
#include "model/kept_part_source.h"

namespace brivane::io {
namespace {

using core::Json;

constexpr std::string_view kRelationshipsContentType = "application/vnd.openxmlformats-package.relationships+xml";
constexpr std::string_view kPropertiesLoss = "las propiedades del documento (título, autor...) no se conservan";

// The internal relationships of a relationships part's tree, whose part is `sourcePath` ("" for the
// package's own).
std::vector<PackageRelationship> relationshipsOf(const XmlNode* rels, std::string_view sourcePath) {
  std::vector<PackageRelationship> out;
  if (rels == nullptr) return out;
  for (PackageRelationship& rel : readRelationships(*rels, sourcePath)) {
    if (!rel.external && !rel.target.empty()) out.push_back(std::move(rel));
  }
  return out;
}

// The content types part: a part's type by its name, else by its extension; "" when it has none. An
// Override's PartName is a part name as the package stores it, its "%XX" escapes included: it is
// compared with a part's path in the form the relationships resolve to.
class ContentTypes {
 public:
  explicit ContentTypes(const XmlNode* root) {
    if (root == nullptr) return;
    for (const XmlNode* entry : root->children("Override")) {
      overrides_.try_emplace(storedPartKey(entry->attribute("PartName")), entry->attribute("ContentType"));
    }
    for (const XmlNode* entry : root->children("Default")) {
      defaults_.try_emplace(core::asciiLowered(entry->attribute("Extension")), entry->attribute("ContentType"));
    }
  }

  // `path` as resolvePartTarget gives it.
  std::string of(std::string_view path) const {
    const std::string key = partKey(path);
    if (const auto found = overrides_.find(key); found != overrides_.end()) return found->second;
    const std::size_t dot = key.rfind('.');
    if (dot == std::string::npos || key.find('/', dot) != std::string::npos) return {};
    const auto found = defaults_.find(key.substr(dot + 1));
    return found != defaults_.end() ? found->second : std::string();
  }

 private:
  std::unordered_map<std::string, std::string> overrides_;
  std::unordered_map<std::string, std::string> defaults_;
};

// The texts of the elements named in `names` among the part's root's children, by local name. A part
// that cannot be read is left out: what it held is not known.
Json propertyTexts(ZipPackage& package, const std::string& path, std::span<const std::string_view> names,
                   XlsxWarningList& warnings) {
  Json out = Json::object();
  const PartTree tree = readPartTree(package, path);
  if (tree.fault) {
    warnings.leaveOut(LeftOut::part(path), leftOutPartWarning(path, tree, kPropertiesLoss));
    return out;
  }
  if (tree.root == nullptr) return out;
  for (const XmlNode* child : tree.root->childElements()) {
    for (const std::string_view name : names) {
      if (child->localName == name) out.set(name, child->text());
    }
  }
  return out;
}

void readCoreProperties(ZipPackage& package, const std::string& path, model::Workbook& workbook,
                        XlsxWarningList& warnings) {
  std::vector<std::string_view> names;
  for (const CoreProperty& property : keptCoreProperties()) names.push_back(property.name);
  names.push_back("created");
  Json properties = propertyTexts(package, path, names, warnings);
  // The creation time is the workbook's own.
  if (const Json* created = properties.find("created")) {
    if (parseIsoDateTime(created->stringValue())) workbook.createdAt = created->stringValue();
    std::erase_if(properties.objectMembers(), [](const Json::Member& member) { return member.first == "created"; });
  }
  workbook.extra.set(kCorePropertiesMember, std::move(properties));
}

void readExtendedProperties(ZipPackage& package, const std::string& path, model::Workbook& workbook,
                            XlsxWarningList& warnings) {
  Json properties = propertyTexts(package, path, keptExtendedProperties(), warnings);
  if (!properties.empty()) workbook.extra.set(kExtendedPropertiesMember, std::move(properties));
}

// The parts that stand alone, gathered by the relationships that reach them. They are not read: each
// is named by its entry in the package, whose size is charged to the package's caps, and a save that
// gives it back copies it from there.
class KeptPartsReader {
 public:
  KeptPartsReader(ZipPackage& package, XlsxWarningList& warnings, ReadLedger& ledger)
      : package_(package), warnings_(warnings), ledger_(ledger) {}

  // The relationships of a part (the package's for ""), from the tree of its relationships part, that
  // reach a part standing alone.
  void readFrom(std::string_view source, const XmlNode* rels, std::string_view sourcePath) {
    for (const PackageRelationship& rel : relationshipsOf(rels, sourcePath)) {
      if (!keptRelationshipType(rel.type) || !package_.hasEntry(rel.target)) continue;
      const bool properties = relationshipTypeName(rel.type) == "custom-properties";
      if (!keepGroup(rel.target)) {
        ledger_.leftOut(rel.target);
        const LeftOut::Kind kind = properties ? LeftOut::Kind::CustomProperties : LeftOut::Kind::CustomXml;
        warnings_.leaveOut(LeftOut{kind, {}, rel.target}, properties ? "Propiedades personalizadas del documento descartadas"
                                                                     : "Datos XML personalizados del libro descartados");
        continue;
      }
      // The target as the package names the part, so that the relationship written back reaches it.
      relationships_.pushBack(Json{{"source", source}, {"type", rel.type}, {"target", kept_.at(partKey(rel.target))}});
    }
  }

  Json take() {
    if (relationships_.empty()) return Json();
    return Json{{"relationships", std::move(relationships_)}, {"parts", std::move(parts_)}};
  }

 private:
  // The part, its relationships part and every part those reach, kept when all of them can be written
  // back as they are; a part kept already by another group is kept once.
  bool keepGroup(const std::string& start) {
    std::vector<Json> group;
    std::unordered_map<std::string, std::string> taken;  // as kept_
    std::vector<std::string> pending{start};
    const auto take = [&](const std::string& path, std::string type) {
      if (type.empty()) return false;
      const std::optional<ZipEntryRef> entry = package_.reserveEntry(path);
      if (!entry || !keptPartWritable(entry->name)) return false;
      group.push_back(Json{{"name", entry->name}, {"contentType", std::move(type)}, {"data", model::keptPartReference(entry->name)}});
      taken.try_emplace(partKey(path), entry->name);
      return true;
    };
    while (!pending.empty()) {
      const std::string path = std::move(pending.back());
      pending.pop_back();
      const std::string key = partKey(path);
      if (taken.contains(key) || kept_.contains(key) || !package_.hasEntry(path)) continue;
      // Read only for a package that has such parts, as few do.
      if (!types_) types_.emplace(readPartTree(package_, "[Content_Types].xml").root.get());
      if (!take(path, types_->of(path))) return false;
      const std::string relsPath = sheetRelsPath(path);
      if (!package_.hasEntry(relsPath)) continue;
      if (!take(relsPath, std::string(kRelationshipsContentType))) return false;
      // Its relationships are followed; the part itself is kept as it is, not as read here.
      const std::optional<std::string> rels = package_.read(relsPath);
      const std::unique_ptr<XmlNode> tree = rels ? parseXlsxTree(*rels) : nullptr;
      if (tree == nullptr) return false;
      for (PackageRelationship& rel : relationshipsOf(tree.get(), path)) pending.push_back(std::move(rel.target));
    }
    for (const auto& [key, name] : taken) ledger_.read(key);
    kept_.merge(taken);
    for (Json& part : group) parts_.pushBack(std::move(part));
    return true;
  }

  ZipPackage& package_;
  XlsxWarningList& warnings_;
  ReadLedger& ledger_;
  std::optional<ContentTypes> types_;
  Json relationships_ = Json::array();
  Json parts_ = Json::array();
  // The parts kept, by partKey of their resolved paths, to their names in the package.
  std::unordered_map<std::string, std::string> kept_;
};

}  // namespace

void readDocumentParts(ZipPackage& package, const XmlNode* packageRels, std::string_view workbookPath,
                       const XmlNode* workbookRels, model::Workbook& workbook, XlsxWarningList& warnings,
                       ReadLedger& ledger) {
  std::string corePath;
  std::string extendedPath;
  for (const PackageRelationship& rel : relationshipsOf(packageRels, "")) {
    const std::string_view name = relationshipTypeName(rel.type);
    if (name == "core-properties" && corePath.empty()) corePath = rel.target;
    if (name == "extended-properties" && extendedPath.empty()) extendedPath = rel.target;
  }
  // Without core properties the workbook has none: the writer gives it none but what a save sets.
  if (!corePath.empty()) {
    ledger.read(corePath);
    readCoreProperties(package, corePath, workbook, warnings);
  } else {
    workbook.extra.set(kCorePropertiesMember, Json::object());
  }
  if (!extendedPath.empty()) {
    ledger.read(extendedPath);
    readExtendedProperties(package, extendedPath, workbook, warnings);
  }

  KeptPartsReader kept(package, warnings, ledger);
  kept.readFrom("package", packageRels, "");
  kept.readFrom("workbook", workbookRels, workbookPath);
  Json parts = kept.take();
  if (parts.kind() != Json::Kind::Null) workbook.extra.set(kKeptPartsMember, std::move(parts));
}

}  // namespace brivane::io
