#include "io/xlsx/read/package_account.h"

#include <array>
#include <vector>

#include "core/ascii.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/read/drawing_questions.h"
#include "io/xlsx/read/left_out_parts.h"
#include "io/xlsx/read/sheet_parts.h"

namespace brivane::io {
namespace {

using Kind = LeftOut::Kind;
using Role = ContentRole::Role;

constexpr std::string_view kDrawingsWarning = "Dibujos/imágenes descartados (no soportados en la importación v1)";
constexpr std::string_view kControlsWarning = "Controles de formulario descartados";

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // the part's path
};

// The relationships of a part that are not external, targets resolved; none when it has no usable
// relationships part (a sheet's or the workbook's that cannot be used is named where it is read).
std::vector<Relationship> partRelationships(ZipPackage& package, std::string_view partPath) {
  std::vector<Relationship> out;
  const PartTree rels = readPartTree(package, sheetRelsPath(partPath));
  if (rels.root == nullptr) return out;
  for (const XmlNode* rel : rels.root->children("Relationship")) {
    if (rel->attribute("TargetMode") == "External") continue;
    std::string target = rel->attribute("Target");
    for (char& c : target) {
      if (c == '\\') c = '/';
    }
    std::string_view view = target;
    while (view.starts_with("./")) view.remove_prefix(2);
    std::string path = resolvePartTarget(partPath, view);
    if (!path.empty()) out.push_back({rel->attribute("Id"), rel->attribute("Type"), std::move(path)});
  }
  return out;
}

// Custom document properties that name no property, as LibreOffice writes them in every file, hold
// nothing.
bool emptyProperties(ZipPackage& package, const Relationship& rel) {
  if (!rel.type.ends_with("/custom-properties")) return false;
  const PartTree properties = readPartTree(package, rel.target);
  return properties.root != nullptr && properties.root->childElements().empty();
}

}  // namespace

bool PackageAccount::firstVisit(std::string_view path) { return visited_.insert(core::asciiLowered(path)).second; }

void PackageAccount::leaveOut(Kind kind, std::string_view sheetName, const std::string& path,
                              const std::string& warning) {
  warnings_->leaveOut(LeftOut{kind, std::string(sheetName), path}, warning);
}

void PackageAccount::accountBelow(const std::string& path, std::string_view sheetName) {
  // A list of parts still to walk rather than a descent, so that no chain of parts a file makes can
  // take the stack; each part is walked once.
  std::vector<std::string> pending{path};
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (!firstVisit(part)) continue;
    for (const Relationship& rel : partRelationships(*package_, part)) {
      const ContentRole role = relationshipRole(rel.type);
      // What is below a part left out goes with it: only the kinds the refusal names are recorded.
      if (role.role != Role::Content || role.kind == Kind::OtherContent || !package_->hasEntry(rel.target)) continue;
      leaveOut(role.kind, sheetName, rel.target, std::string(role.warning));
      pending.push_back(rel.target);
    }
  }
}

void PackageAccount::accountDrawing(std::string_view sheetName, const std::string& path) {
  if (!package_->hasEntry(path) || !drawingHasAnchor(*package_, path)) return;
  leaveOut(Kind::Drawings, sheetName, path, std::string(kDrawingsWarning));
  accountBelow(path, sheetName);
}

void PackageAccount::accountVmlDrawing(std::string_view sheetName, const std::string& path) {
  if (!package_->hasEntry(path)) return;
  const auto [controls, drawings] = vmlShapeKinds(*package_, path);
  if (controls) leaveOut(Kind::Controls, sheetName, path, std::string(kControlsWarning));
  if (drawings) leaveOut(Kind::Drawings, sheetName, path, std::string(kDrawingsWarning));
  if (controls || drawings) accountBelow(path, sheetName);
}

void PackageAccount::accountRelationships(std::string_view sourcePath, std::string_view sheetName,
                                          const std::unordered_set<std::string>& sheetIds) {
  for (const Relationship& rel : partRelationships(*package_, sourcePath)) {
    if (sheetIds.contains(rel.id)) continue;
    const ContentRole role = relationshipRole(rel.type);
    if (!sheetName.empty() && rel.type.ends_with("/drawing")) {
      accountDrawing(sheetName, rel.target);
    } else if (!sheetName.empty() && rel.type.ends_with("/vmlDrawing")) {
      accountVmlDrawing(sheetName, rel.target);
    } else if (role.role == Role::Content && package_->hasEntry(rel.target) && !emptyProperties(*package_, rel)) {
      leaveOut(role.kind, sheetName, rel.target, contentWarning(role, "relación " + rel.type + " (" + rel.target + ")"));
      accountBelow(rel.target, sheetName);
    }
  }
}

void PackageAccount::accountRoot() { accountRelationships("", {}, {}); }

void PackageAccount::accountWorkbook(std::string_view workbookPath, const std::unordered_set<std::string>& sheetIds) {
  accountRelationships(workbookPath, {}, sheetIds);
}

void PackageAccount::accountSheet(std::string_view sheetName, std::string_view sheetPath) {
  accountRelationships(sheetPath, sheetName, {});
}

namespace {

void noteWorkbookRole(const ContentRole& role, std::string_view what, XlsxWarningList& warnings) {
  if (role.role != Role::Content) return;
  warnings.leaveOut(LeftOut{role.kind, {}, {}}, contentWarning(role, what));
}

void accountWorkbookChildren(const XmlNode& parent, XlsxWarningList& warnings) {
  for (const XmlNode* child : parent.childElements()) {
    const std::string& name = child->localName;
    if (name == "extLst") {
      for (const XmlNode* ext : child->children("ext")) {
        const std::string uri = ext->attribute("uri");
        noteWorkbookRole(workbookExtensionRole(uri), "extensión " + uri + " del libro", warnings);
      }
    } else if (name == "AlternateContent") {
      // Its choice and its fallback hold elements of the workbook's own kinds.
      for (const XmlNode* alternative : child->childElements()) accountWorkbookChildren(*alternative, warnings);
    } else {
      noteWorkbookRole(workbookElementRole(name), "elemento <" + name + "> del libro", warnings);
    }
  }
}

}  // namespace

void accountWorkbookElement(const XmlNode& root, XlsxWarningList& warnings) { accountWorkbookChildren(root, warnings); }

}  // namespace brivane::io
