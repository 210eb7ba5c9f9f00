#include "io/xlsx/read/workbook.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/ascii.h"
#include "core/json_reader.h"
#include "core/number_text.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/read/content_types.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/read/sheet_parts.h"
#include "io/xlsx/read/shared_strings.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/read/worksheet.h"
#include "model/a1.h"
#include "model/page_setup_defaults.h"
#include "model/style_table.h"
#include "model/workbook.h"

namespace brivane::io {

using core::Json;
using ImportResult = core::Result<ImportedWorkbook>;

namespace {

constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct DroppedKind {
  std::string_view prefix;
  std::string_view warning;
};

constexpr std::array<DroppedKind, 8> kDroppedKinds{{
    {"xl/charts/", "Gráficos descartados (no soportados en la importación v1)"},
    {"xl/drawings/", "Dibujos/imágenes descartados (no soportados en la importación v1)"},
    {"xl/media/", "Imágenes incrustadas descartadas"},
    {"xl/pivotTables/", "Tablas dinámicas descartadas (no soportadas)"},
    {"xl/pivotCache/", "Caché de tabla dinámica descartada"},
    {"xl/threadedComments/", "Comentarios modernos descartados"},
    {"xl/vbaProject", "Macros VBA descartadas"},
    {"xl/externalLinks/", "Vínculos externos descartados"},
}};

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string unreadablePartWarning(std::string_view path) {
  return "Parte " + std::string(path) + " ilegible: descartada";
}

// A part kept out by a size limit is named as too large, not as unreadable: the file is not damaged.
std::string tooLargePartWarning(std::string_view path, std::string_view limit) {
  return "Parte " + std::string(path) + " demasiado grande para leerla: " + std::string(limit) + "; descartada";
}

constexpr std::string_view kZipCapsLimit =
    "se descomprime en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces "
    "el tamaño del archivo)";

// The warning of a listed workbook-wide part that gave nothing.
std::string droppedPartWarning(const ZipPackage& package, std::string_view path) {
  return package.lastReadOverBudget() ? tooLargePartWarning(path, kZipCapsLimit) : unreadablePartWarning(path);
}

std::string packageKey(std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  return core::asciiLowered(name);
}

// The entries listed in the package, ASCII case folded: a part the zip caps refuse reads as absent,
// so whether it is there is asked of the listing.
class PartListing {
 public:
  explicit PartListing(const std::vector<std::string>& names) {
    for (const std::string& name : names) keys_.insert(packageKey(name));
  }
  bool contains(std::string_view path) const { return keys_.contains(packageKey(path)); }

 private:
  std::unordered_set<std::string> keys_;
};

// One of the workbook-wide parts (shared strings, theme, styles), read by `read`, which gives a value
// that tests false when the part does not parse: absent silently; a DOCTYPE warns as such; a part over
// `maxBytes` or the zip caps warns as too large; listed but unparsable warns once as unreadable.
template <class Read>
auto readWorkbookPart(ZipPackage& package, const PartListing& listing, std::string_view path,
                      std::string_view doctypeName, std::size_t maxBytes, XlsxWarningList& warnings, Read read)
    -> decltype(read(std::string_view())) {
  const std::optional<std::string> bytes = package.read(path);
  if (bytes && hasDoctypeOrEntity(*bytes)) {
    warnings.add(doctypeWarning(doctypeName));
    return {};
  }
  if (bytes && bytes->size() > maxBytes) {
    warnings.add(tooLargePartWarning(path, "más de " + std::to_string(maxBytes >> 20) + " MiB"));
    return {};
  }
  auto value = bytes ? read(*bytes) : decltype(read(std::string_view())){};
  if (!value && listing.contains(path)) warnings.add(droppedPartWarning(package, path));
  return value;
}

// The shared strings as readWorkbookPart reads a part, but scanned as they are inflated; whatever the
// scan left is inflated too, as a whole read would, so the caps and the DOCTYPE watch see every byte.
std::optional<SharedStrings> readSharedStringsPart(ZipPackage& package, const PartListing& listing,
                                                   std::string_view path, XlsxWarningList& warnings) {
  const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
  std::optional<SharedStrings> table;
  if (reader != nullptr) {
    PartScanner part(*reader);
    table = readSharedStrings(part);
    part.drain();
    if (reader->overBudget() || reader->damaged()) {
      table.reset();
    } else if (part.sawDoctypeOrEntity()) {
      warnings.add(doctypeWarning("sharedStrings.xml"));
      return std::nullopt;
    }
  }
  if (!table && listing.contains(path)) warnings.add(droppedPartWarning(package, path));
  return table;
}

std::string_view afterLastSlash(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A font as a user names it: "Calibri 11", "Arial 10,5".
std::string fontText(const Json& font) {
  std::string size = core::numberToString(font["size"].asNumber(0));
  for (char& c : size) {
    if (c == '.') c = ',';
  }
  return font["name"].asString("") + " " + size;
}

// The workbook's default font (its Normal style's, which new cells take) is not kept: the writer gives
// every workbook the model's. Cells keep their own fonts either way.
void noteWorkbookFont(const XlsxStyleSheet& styles, XlsxWarningList& warnings) {
  const Json* font = styles.workbookFont();
  if (font == nullptr) return;
  static const Json ours = model::defaultCellStyle()["font"];
  const bool same = (*font)["name"].asString("") == ours["name"].asString("") &&
                    (*font)["size"].asNumber(0) == ours["size"].asNumber(0);
  if (same) return;
  warnings.add("La fuente predeterminada del libro (" + fontText(*font) + ") no se conserva: al guardar se usa " +
               fontText(ours) + " (cada celda conserva la suya)");
}

const std::string* sheetRelationshipId(const XmlNode& sheet) {
  if (const std::string* id = sheet.findAttributeNs(kRelationshipsNamespace, "id")) return id;
  return sheet.findAttributeByQName("r:id");
}

// The definedName elements: print names onto their sheets, the others into the defined-names object of
// the workbook or of their sheet (`imported` maps sheet positions to workbook indexes). The objects are
// collected through key indexes, so that a workbook of many names opens in linear time; a repeated name
// replaces the earlier value in its place, as Json::set would.
void readDefinedNames(const XmlNode& names, model::Workbook& workbook,
                      const std::unordered_map<std::int64_t, std::size_t>& imported,
                      std::vector<std::vector<std::string>>& printLeftOut, XlsxWarningList& warnings) {
  core::JsonObjectBuilder workbookNames;
  std::vector<core::JsonObjectBuilder> sheetNames(workbook.sheetCount());
  std::vector<std::string> formulaWarnings;
  std::int64_t otherWorkbooks = 0;
  for (const XmlNode* definedName : names.children("definedName")) {
    const std::string name = definedName->attribute("name");
    const std::string text = definedName->text();
    if (name.empty() || text.empty()) continue;
    const std::string* local = definedName->findAttribute("localSheetId");
    const auto scope = local != nullptr ? imported.find(parseLooseInt(*local)) : imported.end();
    if (name.starts_with("_xlnm.") || name.starts_with("_XLNM.")) {
      if (scope != imported.end()) {
        readXlsxDefinedNames(*workbook.sheetAt(scope->second), name, text, &printLeftOut[scope->second]);
      }
      continue;
    }
    std::string formula = importXlsxFormula(text, formulaWarnings);
    warnings.addAll(formulaWarnings);
    // Without the links to other workbooks such a name would be written back as an expression
    // readers refuse.
    if ((formula::unsupportedReferences(formula) & formula::kOtherWorkbook) != 0) {
      ++otherWorkbooks;
      continue;
    }
    if (local == nullptr) {
      workbookNames.add(name, Json(std::move(formula)));
    } else if (scope != imported.end()) {
      sheetNames[scope->second].add(name, Json(std::move(formula)));
    }
  }
  if (otherWorkbooks > 0) {
    warnings.add("Nombres definidos con referencias a otros libros descartados: " +
                 formatGroupedInteger(otherWorkbooks));
  }
  workbook.definedNames = workbookNames.finish();
  for (std::size_t i = 0; i < sheetNames.size(); ++i) workbook.sheetAt(i)->definedNames = sheetNames[i].finish();
}

}  // namespace

void readWorkbookSettings(const XmlNode& root, model::Workbook& workbook, XlsxWarningList& warnings) {
  if (const XmlNode* protection = root.firstChild("workbookProtection")) {
    Json read = readProtection(*protection, ProtectionScope::Workbook);
    if (!read.empty()) workbook.extra.set(kProtectionMember, std::move(read));
  }
  if (const XmlNode* calcPr = root.firstChild("calcPr")) {
    Json calculation = readCalculation(*calcPr);
    if (calculation.kind() != Json::Kind::Null) {
      workbook.extra.set(kCalculationMember, std::move(calculation));
      // Kept for the programs that iterate; the values this program computes differ from theirs.
      warnings.add("El libro calcula por iteración: el ajuste se conserva al guardar, pero este programa no itera y "
                   "sus referencias circulares dan #¡CIRCULAR! al recalcular");
    }
  }
}

std::int32_t intAttribute(const XmlNode& element, std::string_view name, std::int32_t fallback) {
  const std::string* value = element.findAttribute(name);
  return value != nullptr ? parseLooseInt(*value) : fallback;
}

std::string resolveWorkbookTarget(std::string_view target) {
  std::string path = target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  for (std::size_t g = path.find("/../"); g != std::string::npos; g = path.find("/../")) {
    if (g == 0) {
      path.erase(0, 4);
      continue;
    }
    const std::size_t slash = path.rfind('/', g - 1);
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    path.erase(from, g + 4 - from);
  }
  while (path.starts_with("../")) path.erase(0, 3);
  return path;
}

WorkbookRels readWorkbookRels(std::string_view bytes) {
  WorkbookRels rels;
  const std::unique_ptr<XmlNode> root = parseXlsxTree(bytes);
  if (root == nullptr) return rels;
  for (const XmlNode* rel : root->children("Relationship")) {
    const std::string target = rel->attribute("Target");
    if (target.empty()) continue;
    std::string resolved = resolveWorkbookTarget(target);
    const std::string type = rel->attribute("Type");
    if (type.ends_with("/styles")) rels.stylesPath = resolved;
    if (type.ends_with("/sharedStrings")) rels.sharedStringsPath = resolved;
    if (type.ends_with("/theme")) rels.themePath = resolved;
    rels.targetsById.insert_or_assign(rel->attribute("Id"), std::move(resolved));
  }
  return rels;
}

std::vector<std::string> droppedPartWarnings(const std::vector<std::string>& entryNames) {
  std::vector<std::string> warnings;
  std::array<bool, kDroppedKinds.size()> fired{};
  for (const std::string& name : entryNames) {
    if (name.ends_with('/')) continue;  // a folder entry, as some writers add, holds nothing
    for (std::size_t i = 0; i < kDroppedKinds.size(); ++i) {
      if (!fired[i] && name.starts_with(kDroppedKinds[i].prefix)) {
        fired[i] = true;
        warnings.emplace_back(kDroppedKinds[i].warning);
      }
    }
  }
  return warnings;
}

std::vector<std::string> definedNameReferences(std::string_view text) {
  std::vector<std::string> refs;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\'') quoted = !quoted;
    if (i < text.size() && (text[i] != ',' || quoted)) continue;
    std::string_view piece = text.substr(start, i - start);
    const std::size_t bang = piece.rfind('!');
    if (bang != std::string_view::npos) piece.remove_prefix(bang + 1);
    std::string ref;
    for (const char c : piece) {
      if (c != '$') ref += c;
    }
    refs.push_back(std::move(ref));
    start = i + 1;
  }
  return refs;
}

std::string definedNameReference(std::string_view text) { return definedNameReferences(text).front(); }

namespace {

// Whole columns, "A:C": what repeating columns would print at the left of every page.
bool isColumnSpan(std::string_view ref) {
  const std::size_t colon = ref.find(':');
  return colon != std::string_view::npos && core::parseColumnLetters(ref.substr(0, colon)).ok() &&
         core::parseColumnLetters(ref.substr(colon + 1)).ok();
}

// How many rows a row span "first:last" names, before the page setup cuts it to ten.
std::int64_t rowsAsked(std::string_view ref) {
  const std::size_t colon = ref.find(':');
  const std::int64_t a = parseLooseInt(ref.substr(0, colon));
  const std::int64_t b = colon == std::string_view::npos ? a : parseLooseInt(ref.substr(colon + 1));
  return std::max(a, b) - std::max<std::int64_t>(1, std::min(a, b)) + 1;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

}  // namespace

bool readXlsxDefinedNames(model::Sheet& sheet, std::string_view name, std::string_view text,
                          std::vector<std::string>* leftOut) {
  const std::string lowered = core::asciiLowered(name);
  const bool printArea = lowered == "_xlnm.print_area";
  if (!printArea && lowered != "_xlnm.print_titles") return false;
  const auto set = [&](std::string_view key, std::string value) {
    if (sheet.pageSetup.kind() != Json::Kind::Object) sheet.pageSetup = model::defaultPageSetupJson();
    sheet.pageSetup.set(key, std::move(value));
  };
  std::vector<std::string> dropped;
  bool kept = false;
  // Writers put the pieces in any order (Excel writes title columns before title rows): each piece is
  // taken for what it is, and what the page setup cannot hold is named.
  for (const std::string& ref : definedNameReferences(text)) {
    if (ref.empty()) continue;
    if (printArea) {
      if (!kept && core::tryParseRange(ref)) {
        set("printArea", ref);
        kept = true;
      } else {
        dropped.push_back(ref);
      }
    } else if (const auto span = model::parseRowSpan(ref); span && !kept) {
      const std::string rows = "$" + std::to_string(span->first) + ":$" + std::to_string(span->last);
      set("titleRows", rows);
      kept = true;
      if (rowsAsked(ref) > span->last - span->first + 1 && leftOut != nullptr) {
        leftOut->push_back("filas repetidas " + ref + " (se repiten " + std::to_string(span->first) + ":" +
                           std::to_string(span->last) + ")");
      }
    } else if (isColumnSpan(ref) && leftOut != nullptr) {
      leftOut->push_back("columnas repetidas " + ref);
    }
  }
  if (!dropped.empty() && leftOut != nullptr) {
    leftOut->push_back("áreas de impresión " + joined(dropped, ", ") + (kept ? " (solo se imprime la primera)" : ""));
  }
  return true;
}

ImportResult readWorkbookPackage(ZipPackage& package, const XlsxImportOptions& options) {
  XlsxWarningList warnings;
  if (const std::optional<std::string>& repeated = package.repeatedName()) {
    return ImportResult::failure("El archivo .xlsx es ambiguo: la parte " + *repeated + " aparece dos veces");
  }

  const std::optional<std::string> contentTypes = package.read("[Content_Types].xml");
  if (!contentTypes || contentTypes->size() < 13 || contentTypes->find("spreadsheetml") == std::string::npos) {
    return ImportResult::failure("El archivo no es un libro de Excel (.xlsx): falta [Content_Types].xml de hoja de cálculo");
  }
  std::unique_ptr<XmlNode> workbookRoot;
  {
    const std::optional<std::string> workbookBytes = package.read("xl/workbook.xml");
    if (!workbookBytes) return ImportResult::failure("El archivo no es un libro de Excel (.xlsx): falta xl/workbook.xml");
    workbookRoot = parsePackagePart(*workbookBytes, "xl/workbook.xml", warnings);
  }
  if (workbookRoot == nullptr) return ImportResult::failure("xl/workbook.xml no es XML válido");
  const XmlNode& root = *workbookRoot;

  const std::vector<std::string> entries = package.entryNames();
  const PartListing listing(entries);
  {
    const PackageContentTypes types(*contentTypes);
    std::vector<std::string> kept;
    for (const std::string& name : entries) {
      if (!isXlsxSheetAuxPart(name, types.of(name))) kept.push_back(name);
    }
    std::vector<std::string> dropped = droppedPartWarnings(kept);
    warnings.addAll(dropped);
  }

  WorkbookRels rels;
  if (const std::optional<std::string> relsBytes = package.read("xl/_rels/workbook.xml.rels")) {
    if (hasDoctypeOrEntity(*relsBytes)) {
      warnings.add(doctypeWarning("workbook.xml.rels"));
    } else {
      rels = readWorkbookRels(*relsBytes);
    }
  }

  XlsxReadContext context;
  const std::string sharedStringsPath = rels.sharedStringsPath.empty() ? "xl/sharedStrings.xml" : rels.sharedStringsPath;
  // The shared strings are scanned, not built into a tree: only the zip caps bound them.
  if (auto strings = readSharedStringsPart(package, listing, sharedStringsPath, warnings)) {
    context.sharedStrings = std::move(*strings);
    if (context.sharedStrings.hasFormattedRuns()) warnings.add(std::string(kFormattedRunsWarning));
  }
  const std::string themePath = rels.themePath.empty() ? "xl/theme/theme1.xml" : rels.themePath;
  if (auto theme = readWorkbookPart(package, listing, themePath, afterLastSlash(themePath), kMaxTreePartBytes, warnings,
                                    parseXlsxTree)) {
    if (auto colors = readXlsxTheme(*theme)) context.theme = std::move(*colors);
  }
  // The styles are scanned too, but what they keep grows with their items: the tree cap bounds them.
  const std::string stylesPath = rels.stylesPath.empty() ? "xl/styles.xml" : rels.stylesPath;
  if (auto styles = readWorkbookPart(package, listing, stylesPath, "styles.xml", kMaxTreePartBytes, warnings,
                                     [&](std::string_view bytes) { return readXlsxStylesPart(bytes, &context.theme); })) {
    context.styles = std::move(*styles);
    noteWorkbookFont(context.styles, warnings);
  }
  context.maxCells = options.maxCells < 1 ? kDefaultXlsxMaxCells : options.maxCells;
  if (const XmlNode* properties = root.firstChild("workbookPr")) {
    const std::string* date1904 = properties->findAttribute("date1904");
    context.date1904 = date1904 != nullptr && (*date1904 == "1" || *date1904 == "true");
  }
  if (context.date1904) {
    // A date is told by its format: one stored without a date format cannot be moved.
    warnings.add("El libro usa el sistema de fechas de 1904: las fechas con formato de fecha se pasan al de 1900, "
                 "y una fecha guardada sin ese formato queda 1462 días (4 años) antes");
  }

  model::Workbook workbook(options.workbookName);
  readWorkbookSettings(root, workbook, warnings);

  std::int32_t activeTab = 0;
  if (const XmlNode* views = root.firstChild("bookViews")) {
    if (const XmlNode* view = views->firstChild("workbookView")) activeTab = std::max(0, intAttribute(*view, "activeTab", 0));
  }

  std::unordered_map<std::int64_t, std::size_t> imported;  // sheet position to workbook index
  std::int64_t positions = 0;
  std::optional<std::string> tooLarge;  // the last sheet the zip caps kept out
  std::vector<std::string> droppedSheets;
  UnsupportedReferenceCount unsupportedReferences;
  std::vector<std::vector<std::string>> printLeftOut;  // per imported sheet: print settings not kept
  if (const XmlNode* sheets = root.firstChild("sheets")) {
    for (const XmlNode* element : sheets->children("sheet")) {
      const std::int64_t position = positions++;
      std::string name = element->attribute("name");
      if (name.empty()) name = "Hoja" + std::to_string(position + 1);
      const std::string* id = sheetRelationshipId(*element);
      const auto target = id != nullptr ? rels.targetsById.find(*id) : rels.targetsById.end();
      if (target == rels.targetsById.end() || target->second.find("worksheets/") == std::string::npos) {
        warnings.add("Hoja " + quotedName(name) + " descartada (no es una hoja de cálculo, p.ej. hoja de gráfico)");
        droppedSheets.push_back(std::move(name));
        continue;
      }
      const std::string& path = target->second;
      const auto refuseTooLarge = [&] {
        // The part is there: it is the caps that keep it out, and the user is told so.
        tooLarge = "La hoja " + quotedName(name) + " es demasiado grande para abrirla: su parte " + path + " " +
                   std::string(kZipCapsLimit);
        warnings.add(*tooLarge);
      };
      const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
      if (reader == nullptr) {
        if (package.lastReadOverBudget()) {
          refuseTooLarge();
        } else {
          warnings.add("Hoja " + quotedName(name) + ": parte " + path + " no encontrada en el ZIP");
        }
        droppedSheets.push_back(std::move(name));
        continue;
      }
      auto sheet = std::make_unique<model::Sheet>("s" + std::to_string(workbook.sheetCount() + 1), name);
      sheet->state = model::parseSheetState(element->attribute("state")).value_or(model::SheetState::Visible);
      // The part is read as it is inflated, and is known to be within the caps and free of a DOCTYPE only
      // at its end: until then the sheet and its warnings are kept aside.
      XlsxWarningList sheetWarnings;
      WorksheetRead read;
      bool damaged = false;
      {
        PartScanner part(*reader);
        read = readWorksheet(part, *sheet, context, sheetWarnings);
        part.drain();
        if (reader->overBudget()) {
          refuseTooLarge();
          droppedSheets.push_back(std::move(name));
          continue;
        }
        if (part.sawDoctypeOrEntity()) {
          warnings.add(doctypeWarning(path));
          read = WorksheetRead();
        } else if (reader->damaged()) {
          // The part's bytes are not those that were stored (a check value that does not match, a cut
          // or broken stream): nothing read from it is trusted.
          warnings.add(unreadablePartWarning(path));
          read = WorksheetRead();
          damaged = true;
        }
      }
      if (read.root != nullptr) {
        std::vector<std::string> readWarnings = sheetWarnings.take();
        warnings.addAll(readWarnings);
      }
      if (read.failure) return ImportResult::failure(std::move(*read.failure));
      unsupportedReferences.add(read.unsupportedReferences);
      if (read.root == nullptr) {
        if (!damaged) warnings.add("Hoja " + quotedName(name) + ": XML inválido, descartada");
        droppedSheets.push_back(std::move(name));
        continue;
      }
      context.copiedTextBudget -= read.copiedText;
      std::vector<std::string> partWarnings;
      readXlsxSheetParts(*read.root, path, package, *sheet, partWarnings, context.maxCells);
      warnings.addAll(partWarnings);
      imported.emplace(position, workbook.sheetCount());
      printLeftOut.push_back(printSettingsLeftOut(*read.root));
      workbook.adoptSheet(std::move(sheet));
    }
  }
  if (workbook.sheetCount() == 0) {
    if (tooLarge) return ImportResult::failure(std::move(*tooLarge));
    return ImportResult::failure("El libro no contiene ninguna hoja de cálculo utilizable");
  }

  const auto importedSheet = [&](std::int64_t position) -> model::Sheet* {
    const auto found = imported.find(position);
    return found != imported.end() ? workbook.sheetAt(found->second) : nullptr;
  };
  if (const XmlNode* names = root.firstChild("definedNames")) {
    readDefinedNames(*names, workbook, imported, printLeftOut, warnings);
  }
  for (std::size_t i = 0; i < printLeftOut.size(); ++i) {
    if (printLeftOut[i].empty()) continue;
    warnings.add("Hoja " + quotedName(workbook.sheetAt(i)->name) +
                 ": ajustes de impresión no conservados: " + joined(printLeftOut[i], "; "));
  }

  model::Sheet* active = nullptr;
  for (std::int64_t position = activeTab; position < positions && active == nullptr; ++position) {
    active = importedSheet(position);
  }
  if (active == nullptr) active = workbook.sheetAt(workbook.sheetCount() - 1);
  workbook.activeSheetId = active->id;

  std::vector<std::string> tableWarnings;
  nameImportedTables(workbook, &tableWarnings);
  warnings.addAll(tableWarnings);
  unsupportedReferences.addWarnings(warnings);
  return ImportResult::success(ImportedWorkbook{std::move(workbook), warnings.take(), std::move(droppedSheets)});
}

ImportResult importXlsx(const std::filesystem::path& path, XlsxImportOptions options) {
  const std::string pathName = pathText(path);
  const std::size_t slash = pathName.find_last_of("/\\");
  const std::string fileName = slash == std::string::npos ? pathName : pathName.substr(slash + 1);
  // The archive stays in its file: only its directory, and what is inflated from it, is held.
  bool unreadable = false;
  const std::unique_ptr<ZipPackage> package = ZipPackage::openFile(path, kXlsxImportZipLimits, unreadable);
  if (unreadable) return ImportResult::failure("Archivo no encontrado: " + fileName);
  if (options.workbookName == "Importado.xlsx") options.workbookName = fileName;
  if (package == nullptr) return ImportResult::failure("El archivo no es un ZIP válido (.xlsx)");
  return readWorkbookPackage(*package, options);
}

}  // namespace brivane::io
