#include "io/xlsx/read/package_account.h"

#include <unordered_set>
#include <vector>

#include "core/ascii.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/read/drawing_questions.h"
#include "io/xlsx/read/left_out_parts.h"

namespace brivane::io {
namespace {

using Kind = LeftOut::Kind;
using Role = ContentRole::Role;

constexpr std::string_view kDrawingsWarning = "Dibujos/imágenes descartados (no soportados en la importación v1)";
constexpr std::string_view kControlsWarning = "Controles de formulario descartados";

// Custom document properties that name no property, as LibreOffice writes them in every file, hold
// nothing.
bool emptyProperties(ZipPackage& package, const PackageRelationship& rel) {
  if (!rel.type.ends_with("/custom-properties")) return false;
  const PartTree properties = readPartTree(package, rel.target);
  return properties.root != nullptr && properties.root->childElements().empty();
}

// A part's path as entries compare: without leading "/", "%XX" escapes decoded, in ASCII lower case.
std::string entryKey(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return core::asciiLowered(path.find('%') == std::string_view::npos ? std::string(path) : percentDecoded(path));
}

// What a part no reader took holds, by its root element, whatever names it: a drawing or a VML drawing.
enum class DrawingKind { None, Drawing, Vml };

DrawingKind drawingKindOf(ZipPackage& package, const PackageRelationship& rel) {
  const std::string root = partRootName(package, rel.target);
  if (root == "wsDr") return DrawingKind::Drawing;
  if (root == "xml") return DrawingKind::Vml;
  // One that does not say what it is goes by its type.
  if (rel.type.ends_with("/drawing")) return DrawingKind::Drawing;
  if (rel.type.ends_with("/vmlDrawing")) return DrawingKind::Vml;
  return DrawingKind::None;
}

}  // namespace

bool PackageAccount::firstVisit(std::string_view path) { return visited_.insert(entryKey(path)).second; }

std::vector<PackageRelationship> PackageAccount::partRelationships(std::string_view partPath) {
  std::vector<PackageRelationship> out;
  if (const std::vector<PackageRelationship>* read = ledger_->relationshipsOf(partPath)) {
    out = *read;
  } else if (const PartTree rels = readPartTree(*package_, sheetRelsPath(partPath)); rels.root != nullptr) {
    for (PackageRelationship& rel : readRelationships(*rels.root, partPath)) {
      if (!rel.target.empty()) out.push_back(std::move(rel));
    }
  }
  for (const PackageRelationship& rel : out) reached_.insert(entryKey(rel.target));
  return out;
}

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
    for (const PackageRelationship& rel : partRelationships(part)) {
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

void PackageAccount::accountUnread(const PackageRelationship& rel, std::string_view sheetName) {
  const ContentRole role = relationshipRole(rel.type);
  if (role.role == Role::Content) {
    leaveOut(role.kind, sheetName, rel.target, contentWarning(role, "relación " + rel.type + " (" + rel.target + ")"));
    accountBelow(rel.target, sheetName);
    return;
  }
  // A setting is kept by the reader that writes it back; one that no reader kept (custom properties
  // named by a sheet, say) would be lost, unless it holds nothing.
  if (role.role == Role::Setting) {
    if (emptyProperties(*package_, rel)) return;
    leaveOut(Kind::OtherContent, sheetName, rel.target,
             unknownContentWarning("relación " + rel.type + " (" + rel.target + ")"));
    accountBelow(rel.target, sheetName);
    return;
  }
  // A drawing is what it holds, whatever type names it.
  switch (drawingKindOf(*package_, rel)) {
    case DrawingKind::Drawing:
      accountDrawing(sheetName, rel.target);
      return;
    case DrawingKind::Vml:
      accountVmlDrawing(sheetName, rel.target);
      // Its own relationships reach what its shapes show (a note's picture fill) even when it holds
      // notes alone.
      accountBelow(rel.target, sheetName);
      return;
    case DrawingKind::None:
      break;
  }
  // A part of a kind read that no reader took (one named otherwise than the readers found it, a second
  // one of a kind read once, one of another kind named as such) is content not read.
  if (role.role == Role::Read) {
    leaveOut(Kind::OtherContent, sheetName, rel.target,
             unknownContentWarning("relación " + rel.type + " (" + rel.target + ")"));
    accountBelow(rel.target, sheetName);
  }
}

void PackageAccount::accountRelationships(std::string_view sourcePath, std::string_view sheetName) {
  for (const PackageRelationship& rel : partRelationships(sourcePath)) {
    if (!package_->hasEntry(rel.target)) continue;
    if (const std::string* sheet = ledger_->readInSheet(rel.target)) {
      pending_.emplace_back(rel.target, sheet->empty() ? std::string(sheetName) : *sheet);
    } else if (!ledger_->took(rel.target)) {
      accountUnread(rel, sheetName);
    }
  }
}

bool PackageAccount::partsNotReached() const {
  for (const std::string& name : package_->entryNames()) {
    const std::string key = entryKey(name);
    if (key.empty() || key.ends_with('/') || key == "[content_types].xml") continue;
    // A relationships part belongs to the part it is of.
    if (key.ends_with(".rels") && (key.starts_with("_rels/") || key.find("/_rels/") != std::string::npos)) continue;
    if (!reached_.contains(key) && !visited_.contains(key)) return true;
  }
  return false;
}

void PackageAccount::account(std::string_view workbookPath, std::optional<PartFault> rootFault) {
  // Breadth first, so that what the root and the workbook name comes before what their sheets do, and
  // no chain of parts a file makes can take the stack; each part is walked once.
  pending_.emplace_back("", "");
  pending_.emplace_back(workbookPath, "");
  while (!pending_.empty()) {
    const auto [path, sheetName] = std::move(pending_.front());
    pending_.pop_front();
    if (firstVisit(path)) accountRelationships(path, sheetName);
  }
  if (rootFault && partsNotReached()) {
    const std::string rels = sheetRelsPath("");
    warnings_->leaveOut(LeftOut::part(rels),
                        leftOutPartWarning(rels, *rootFault, "no se sabe qué partes del paquete nombra"));
  }
}

namespace {

void noteWorkbookRole(const ContentRole& role, std::string_view what, XlsxWarningList& warnings) {
  if (role.role != Role::Content) return;
  warnings.leaveOut(LeftOut{role.kind, {}, {}}, contentWarning(role, what));
}

}  // namespace

void accountWorkbookElement(const ChosenElements& elements, XlsxWarningList& warnings) {
  std::unordered_set<std::string_view> readOnce;  // the elements read once, as they were met
  for (const XmlNode* child : elements.elements) {
    const std::string& name = child->localName;
    const std::string what = "elemento <" + name + "> del libro";
    if (name == "extLst") {
      for (const XmlNode* ext : child->children("ext")) {
        const std::string uri = ext->attribute("uri");
        noteWorkbookRole(workbookExtensionRole(uri), "extensión " + uri + " del libro", warnings);
      }
    } else if ((name == "sheets" || name == "definedNames" || name == "workbookPr") && !readOnce.insert(name).second) {
      // The readers take the first: a second one is not read.
      noteWorkbookRole(ContentRole{}, what, warnings);
    } else {
      noteWorkbookRole(workbookElementRole(name), what, warnings);
    }
  }
  for (const XmlNode* child : elements.unread) {
    const ContentRole role = workbookElementRole(child->localName);
    noteWorkbookRole(role.role == Role::Read ? ContentRole{} : role, "elemento <" + child->localName + "> del libro",
                     warnings);
  }
}

}  // namespace brivane::io
