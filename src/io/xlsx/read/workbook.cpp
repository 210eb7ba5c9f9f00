#include "io/xlsx/read/workbook.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/ascii.h"
#include "core/json_reader.h"
#include "core/number_text.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/package/kept_package.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/read/alternate_content.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/read/document_parts.h"
#include "io/xlsx/read/left_out_parts.h"
#include "io/xlsx/read/package_account.h"
#include "io/xlsx/read/read_ledger.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/read/sheet_parts.h"
#include "io/xlsx/read/sheet_settings.h"
#include "io/xlsx/read/table_renames.h"
#include "io/xlsx/read/shared_strings.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/workbook_settings.h"
#include "io/xlsx/read/worksheet.h"
#include "io/xml/encoding.h"
#include "model/a1.h"
#include "model/page_setup_defaults.h"
#include "model/page_setup_read.h"
#include "model/style_table.h"
#include "model/workbook.h"

namespace brivane::io {

using core::Json;
using ImportResult = core::Result<ImportedWorkbook>;

namespace {

constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

// What the loss of each workbook-wide part takes from the workbook, as its warning says.
constexpr std::string_view kSharedStringsLoss = "las celdas de texto del libro quedan vacías";
constexpr std::string_view kThemeLoss = "los colores del tema de las celdas toman los predeterminados";
constexpr std::string_view kStylesLoss = "las celdas pierden sus formatos de número, fuentes, rellenos y bordes";
constexpr std::string_view kWorkbookRelsLoss = "no se encuentran las hojas, los textos ni los estilos del libro";

// The shared strings, scanned as they are inflated (only the zip caps bound them); whatever the scan
// left is inflated too, as a whole read would, so the caps and the DOCTYPE watch see every byte. No
// value when they cannot be used, with the problem when the package holds the part. The local name of
// the part's root element goes to `rootName`.
std::optional<SharedStrings> readSharedStringsPart(ZipPackage& package, std::string_view path, PartProblem& problem,
                                                   std::string& rootName) {
  std::optional<PartFault>& fault = problem.fault;
  const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
  if (reader == nullptr) {
    fault = failedReadFault(package, path);
    return std::nullopt;
  }
  PartScanner part(*reader);
  rootName = rootElementName(part);  // the items are the root's children, which the reader looks for after it
  std::optional<SharedStrings> table = readSharedStrings(part);
  part.drain();
  if (reader->overBudget()) {
    fault = PartFault::OverZipCaps;
  } else if (reader->damaged()) {
    fault = PartFault::Damaged;
  } else if (part.sawDoctypeOrEntity()) {
    fault = PartFault::Doctype;
  } else if (!part.refusedEncoding().empty()) {
    fault = PartFault::RefusedEncoding;
    problem.encoding = part.refusedEncoding();
  } else if (!table) {
    fault = PartFault::Malformed;
  }
  if (fault) table.reset();
  return table;
}

// The message of an import that cannot go on without a part that gave nothing.
std::string unusablePartFailure(std::string_view path, PartFault fault, std::string_view encoding = {}) {
  const std::string part(path);
  switch (fault) {
    case PartFault::Damaged: return "El archivo .xlsx está dañado: la parte " + part + " no se puede leer";
    case PartFault::OverZipCaps:
      return "La parte " + part + " es demasiado grande para leerla: " + std::string(kZipCapsLimit);
    case PartFault::OverTreeCap:
      return "La parte " + part + " es demasiado grande para leerla: más de " + std::to_string(kMaxTreePartBytes >> 20) +
             " MiB";
    case PartFault::OverTreeBudget: return "La parte " + part + " es demasiado grande para leerla: " + treeBudgetLimit();
    case PartFault::RefusedEncoding:
      return "La parte " + part + " está en la codificación " + std::string(encoding) + ", que no se puede leer";
    case PartFault::Doctype:
    case PartFault::Malformed: break;
  }
  return part + " no es XML válido";
}

// The failure of a package whose directory lies about an entry a read met.
std::optional<std::string> forgedPackageFailure(const ZipPackage& package) {
  const std::optional<ZipPackage::ForgedEntry>& forged = package.forgedEntry();
  if (!forged) return std::nullopt;
  return "El archivo .xlsx no es un ZIP válido: la parte " + forged->name +
         (forged->nameDiffers ? " lleva otro nombre en su cabecera local" : " se solapa con otra parte del archivo");
}

// Where the workbook part is: the target of the package's officeDocument relationship, as readers of
// the format find it, or xl/workbook.xml when the package names none it holds. The root relationships
// as read (the document's properties and the account use them too), with their fault when they are
// there but unusable.
struct WorkbookPartLocation {
  std::string path = "xl/workbook.xml";
  PartTree rels;
};

WorkbookPartLocation locateWorkbookPart(ZipPackage& package) {
  WorkbookPartLocation location;
  location.rels = readPartTree(package, sheetRelsPath(""));
  if (location.rels.root == nullptr) return location;
  for (PackageRelationship& rel : readRelationships(*location.rels.root, "")) {
    if (rel.type.ends_with("/officeDocument") && !rel.target.empty() && package.hasEntry(rel.target)) {
      location.path = std::move(rel.target);
      break;
    }
  }
  return location;
}

// "El libro no contiene ninguna hoja de cálculo utilizable", with why the sheets of the file were left
// out (the first three).
std::string noUsableSheetMessage(const std::vector<std::string>& reasons) {
  constexpr std::size_t kNamed = 3;
  std::string message = "El libro no contiene ninguna hoja de cálculo utilizable";
  for (std::size_t i = 0; i < reasons.size() && i < kNamed; ++i) message += (i == 0 ? ": " : "; ") + reasons[i];
  if (reasons.size() > kNamed) message += "; y " + std::to_string(reasons.size() - kNamed) + " hojas más descartadas";
  return message;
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
// the workbook or of their sheet (`imported` maps sheet positions to workbook indexes), with the
// attributes each keeps (hidden, comment...) beside them. A filter's name is the filter's own when the
// sheet has one, which the writer names anew. The objects are collected through key indexes, so that a
// workbook of many names opens in linear time; a repeated name replaces the earlier value in its place,
// as Json::set would.
void readDefinedNames(const XmlNode& names, model::Workbook& workbook,
                      const std::unordered_map<std::int64_t, std::size_t>& imported,
                      std::vector<std::vector<std::string>>& printLeftOut, XlsxWarningList& warnings) {
  struct Scope {
    core::JsonObjectBuilder names;
    core::JsonObjectBuilder attributes;
  };
  Scope workbookScope;
  std::vector<Scope> sheetScopes(workbook.sheetCount());
  std::vector<std::string> formulaWarnings;
  std::int64_t otherWorkbooks = 0;
  for (const XmlNode* definedName : names.children("definedName")) {
    const std::string name = definedName->attribute("name");
    const std::string text = definedName->text();
    if (name.empty() || text.empty()) continue;
    const std::string* local = definedName->findAttribute("localSheetId");
    const auto scope = local != nullptr ? imported.find(parseLooseInt(*local)) : imported.end();
    if (local != nullptr && scope == imported.end()) continue;  // its sheet was left out
    if (scope != imported.end()) {
      model::Sheet& sheet = *workbook.sheetAt(scope->second);
      if (readXlsxDefinedNames(sheet, name, text, &printLeftOut[scope->second], &workbook)) continue;
      if (core::equalsIgnoringAsciiCase(name, "_xlnm._FilterDatabase") && sheet.autofilter.kind() == Json::Kind::Object) {
        continue;
      }
    }
    std::string formula = importXlsxFormula(text, formulaWarnings);
    warnings.addAll(formulaWarnings);
    // Without the links to other workbooks such a name would be written back as an expression
    // readers refuse.
    if ((formula::unsupportedReferences(formula) & formula::kOtherWorkbook) != 0) {
      ++otherWorkbooks;
      continue;
    }
    Scope& into = scope != imported.end() ? sheetScopes[scope->second] : workbookScope;
    into.names.add(name, Json(std::move(formula)));
    Json attributes = readDefinedNameAttributes(*definedName);
    if (!attributes.empty()) into.attributes.add(name, std::move(attributes));
  }
  if (otherWorkbooks > 0) {
    warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::ExternalLinks, {}),
                      "Nombres definidos con referencias a otros libros descartados: " +
                          formatGroupedInteger(otherWorkbooks));
  }
  const auto finish = [](Scope& scope, Json& names, Json& extra) {
    names = scope.names.finish();
    Json attributes = scope.attributes.finish();
    if (!attributes.empty()) extra.set(kNameAttributesMember, std::move(attributes));
  };
  finish(workbookScope, workbook.definedNames, workbook.extra);
  for (std::size_t i = 0; i < sheetScopes.size(); ++i) {
    model::Sheet& sheet = *workbook.sheetAt(i);
    finish(sheetScopes[i], sheet.definedNames, sheet.extra);
  }
}

// The id of the sheet read from each sheet element, by the number the element gives it (its sheetId).
std::function<std::string(std::int64_t)> sheetIdByNumber(const ChosenElements& elements, const model::Workbook& workbook,
                                                        const std::unordered_map<std::int64_t, std::size_t>& imported) {
  std::unordered_map<std::int64_t, std::string> ids;
  if (const XmlNode* sheets = elements.first("sheets")) {
    std::int64_t position = 0;
    for (const XmlNode* element : sheets->children("sheet")) {
      const auto found = imported.find(position++);
      if (found != imported.end()) ids.try_emplace(intAttribute(*element, "sheetId", 0), workbook.sheetAt(found->second)->id);
    }
  }
  return [ids = std::move(ids)](std::int64_t number) {
    const auto found = ids.find(number);
    return found != ids.end() ? found->second : std::string();
  };
}

}  // namespace

void readWorkbookSettings(const ChosenElements& elements, model::Workbook& workbook, XlsxWarningList& warnings) {
  if (const XmlNode* protection = elements.first("workbookProtection")) {
    Json read = readProtection(*protection, ProtectionScope::Workbook);
    if (!read.empty()) workbook.extra.set(kProtectionMember, std::move(read));
  }
  if (const XmlNode* calcPr = elements.first("calcPr")) {
    Json calculation = readCalculation(*calcPr);
    if (calculation.kind() != Json::Kind::Null) workbook.extra.set(kCalculationMember, std::move(calculation));
  }
  // Both kept for the programs that heed them; the values this program computes differ from theirs.
  if (workbook.extra[kCalculationMember]["iterate"].truthy()) {
    warnings.add("El libro calcula por iteración: el ajuste se conserva al guardar, pero este programa no itera y "
                 "sus referencias circulares dan #¡CIRCULAR! al recalcular");
  }
  if (model::precisionAsDisplayed(workbook)) {
    warnings.add("El libro calcula con la precisión de pantalla: el ajuste se conserva al guardar, pero este programa "
                 "calcula con la precisión completa las fórmulas que no traen un valor del archivo");
  }
}

std::int32_t intAttribute(const XmlNode& element, std::string_view name, std::int32_t fallback) {
  const std::string* value = element.findAttribute(name);
  return value != nullptr ? parseLooseInt(*value) : fallback;
}

WorkbookRels readWorkbookRels(const XmlNode& root, std::string_view workbookPath) {
  WorkbookRels rels;
  for (PackageRelationship& rel : readRelationships(root, workbookPath)) {
    if (rel.target.empty()) continue;
    if (rel.type.ends_with("/styles")) rels.stylesPath = rel.target;
    if (rel.type.ends_with("/sharedStrings")) rels.sharedStringsPath = rel.target;
    if (rel.type.ends_with("/theme")) rels.themePath = rel.target;
    rels.typesById.insert_or_assign(rel.id, std::move(rel.type));
    rels.targetsById.insert_or_assign(rel.id, std::move(rel.target));
  }
  return rels;
}

namespace {

// Each reference of a defined name's text (split at "," outside quotes), as written.
std::vector<std::string_view> definedNamePieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\'') quoted = !quoted;
    if (i < text.size() && (text[i] != ',' || quoted)) continue;
    pieces.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return pieces;
}

// What follows the piece's last "!", without "$".
std::string referenceOf(std::string_view piece) {
  const std::size_t bang = piece.rfind('!');
  if (bang != std::string_view::npos) piece.remove_prefix(bang + 1);
  std::string ref;
  for (const char c : piece) {
    if (c != '$') ref += c;
  }
  return ref;
}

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
                          std::vector<std::string>* leftOut, const model::Workbook* workbook) {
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
  for (const std::string_view piece : definedNamePieces(text)) {
    const std::string ref = referenceOf(piece);
    if (ref.empty()) continue;
    if (printArea) {
      if (!kept && core::tryParseRange(ref)) {
        // An area of another sheet keeps its sheet, so that printing finds it is not this sheet's.
        const bool otherSheet = model::readPrintArea(piece, sheet, workbook).namesOtherSheet;
        set("printArea", otherSheet ? std::string(piece) : ref);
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

  // Read in the encoding it declares, so that the content type is found in UTF-16 too.
  std::optional<std::string> contentTypes = package.read("[Content_Types].xml");
  if (!contentTypes) {
    if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);
    if (const auto fault = failedReadFault(package, "[Content_Types].xml")) {
      return ImportResult::failure(unusablePartFailure("[Content_Types].xml", *fault));
    }
  }
  if (contentTypes) contentTypes = xmlDocumentToUtf8(*contentTypes);
  if (!contentTypes || contentTypes->size() < 13 || contentTypes->find("spreadsheetml") == std::string::npos) {
    return ImportResult::failure("El archivo no es un libro de Excel (.xlsx): falta [Content_Types].xml de hoja de cálculo");
  }
  const WorkbookPartLocation location = locateWorkbookPart(package);
  const std::string& workbookPath = location.path;
  std::unique_ptr<XmlNode> workbookRoot;
  {
    PartTree workbookPart = readPartTree(package, workbookPath);
    if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);
    if (workbookPart.root == nullptr && !workbookPart.fault) {
      // Without a workbook part, unusable root relationships may be why it was not found.
      if (location.rels.fault) return ImportResult::failure(unusablePartFailure("_rels/.rels", *location.rels.fault));
      return ImportResult::failure("El archivo no es un libro de Excel (.xlsx): falta " + workbookPath);
    }
    if (workbookPart.fault) {
      return ImportResult::failure(unusablePartFailure(workbookPath, *workbookPart.fault, workbookPart.encoding));
    }
    workbookRoot = std::move(workbookPart.root);
  }
  const XmlNode& root = *workbookRoot;
  // The workbook's elements as the readers take them, alternate content by the branch it takes.
  const ChosenElements elements = chosenElements(root);
  // What the readers take, for the account of the package once they are done.
  ReadLedger ledger;
  ledger.read(workbookPath);
  if (location.rels.root != nullptr) ledger.readRelationshipsOf("", readRelationships(*location.rels.root, ""));
  // A part the package holds that could not be used: named, with what it takes, and kept from being saved over.
  const auto leavePartOut = [&](std::string_view path, const PartProblem& problem, std::string_view loss,
                                std::string_view doctypeName) {
    warnings.leaveOut(LeftOut::part(std::string(path)), leftOutPartWarning(path, problem, loss, doctypeName));
    ledger.leftOut(path);
  };
  accountWorkbookElement(elements, warnings);

  WorkbookRels rels;
  const std::string relsPath = sheetRelsPath(workbookPath);
  const PartTree relsPart = readPartTree(package, relsPath);
  if (relsPart.fault) {
    leavePartOut(relsPath, relsPart, kWorkbookRelsLoss, afterLastSlash(relsPath));
  } else if (relsPart.root != nullptr) {
    rels = readWorkbookRels(*relsPart.root, workbookPath);
    ledger.readRelationshipsOf(workbookPath, readRelationships(*relsPart.root, workbookPath));
  }

  // Parts named by no relationship are looked for where writers put them.
  const std::string folder(directoryOf(workbookPath));
  XlsxReadContext context;
  const std::string sharedStringsPath =
      rels.sharedStringsPath.empty() ? folder + "sharedStrings.xml" : rels.sharedStringsPath;
  PartProblem stringsProblem;
  std::string stringsRoot;
  if (auto strings = readSharedStringsPart(package, sharedStringsPath, stringsProblem, stringsRoot)) {
    context.sharedStrings = std::move(*strings);
    addRichTextWarnings(context.sharedStrings.extras(), warnings);
    // Another part named as the strings holds none, and is taken for what it holds.
    if (stringsRoot == "sst") ledger.read(sharedStringsPath);
  } else if (stringsProblem.fault) {
    leavePartOut(sharedStringsPath, stringsProblem, kSharedStringsLoss, "sharedStrings.xml");
  }
  const std::string themePath = rels.themePath.empty() ? folder + "theme/theme1.xml" : rels.themePath;
  if (PartTree theme = readPartTree(package, themePath); theme.fault) {
    leavePartOut(themePath, theme, kThemeLoss, afterLastSlash(themePath));
  } else if (theme.root != nullptr) {
    if (auto colors = readXlsxTheme(*theme.root)) context.theme = std::move(*colors);
    if (theme.root->localName == "theme") ledger.read(themePath);
  }
  // The styles are scanned, but what they keep grows with their items: the tree cap bounds them.
  const std::string stylesPath = rels.stylesPath.empty() ? folder + "styles.xml" : rels.stylesPath;
  CheckedPart stylesPart = readCheckedPart(package, stylesPath, kMaxTreePartBytes);
  std::optional<XlsxStyleSheet> styles;
  if (stylesPart.text) {
    styles = readXlsxStylesPart(*stylesPart.text, &context.theme);
    if (!styles) stylesPart.fault = PartFault::Malformed;
  }
  if (stylesPart.fault) {
    leavePartOut(stylesPath, stylesPart, kStylesLoss, "styles.xml");
  } else if (styles) {
    context.styles = std::move(*styles);
    noteWorkbookFont(context.styles, warnings);
    // Another part named as the styles gives the default ones, and is taken for what it holds.
    if (rootElementName(*stylesPart.text) == "styleSheet") ledger.read(stylesPath);
  }
  stylesPart = CheckedPart();
  if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);
  context.maxCells = options.maxCells < 1 ? kDefaultXlsxMaxCells : options.maxCells;
  if (const XmlNode* properties = elements.first("workbookPr")) {
    const std::string* date1904 = properties->findAttribute("date1904");
    context.date1904 = date1904 != nullptr && (*date1904 == "1" || *date1904 == "true");
  }
  if (context.date1904) {
    // A date is told by its format: one stored without a date format cannot be moved.
    warnings.add("El libro usa el sistema de fechas de 1904: las fechas con formato de fecha se pasan al de 1900, "
                 "y una fecha guardada sin ese formato queda 1462 días (4 años) antes");
  }

  model::Workbook workbook(options.workbookName);
  readWorkbookSettings(elements, workbook, warnings);
  readDocumentParts(package, location.rels.root.get(), workbookPath, relsPart.root.get(), workbook, warnings, ledger);

  std::int32_t activeTab = 0;
  if (const XmlNode* views = elements.first("bookViews")) {
    if (const XmlNode* view = views->firstChild("workbookView")) activeTab = std::max(0, intAttribute(*view, "activeTab", 0));
  }

  // Taken in all at once at the end: adopting them one by one looks for each id among those before it.
  std::vector<std::unique_ptr<model::Sheet>> built;
  std::unordered_map<std::int64_t, std::size_t> imported;  // sheet position to workbook index
  std::int64_t positions = 0;
  std::vector<std::string> dropReasons;  // why each sheet was left out, for a workbook left without any
  // The worksheet part each sheet took, as the package tells entries apart, to the sheet's name: a part
  // is read once, by the first sheet that names it.
  std::unordered_map<std::string, std::string> partsTaken;
  // A sheet left out is left out whole, its part (when the package has one for it) with all below it.
  const auto dropSheet = [&](std::string name, std::string reason, std::string_view path = {}) {
    warnings.leaveOut(LeftOut::sheet(std::move(name)));
    dropReasons.push_back(std::move(reason));
    ledger.leftOut(path);
  };
  UnsupportedReferenceCount unsupportedReferences;
  std::vector<std::vector<std::string>> printLeftOut;  // per imported sheet: print settings not kept
  if (const XmlNode* sheets = elements.first("sheets")) {
    for (const XmlNode* element : sheets->children("sheet")) {
      const std::int64_t position = positions++;
      std::string name = element->attribute("name");
      if (name.empty()) name = "Hoja" + std::to_string(position + 1);
      const std::string* id = sheetRelationshipId(*element);
      const auto target = id != nullptr ? rels.targetsById.find(*id) : rels.targetsById.end();
      // A worksheet is known by its folder, as writers name it, or by its relationship's type, for a
      // package laid out otherwise (chart and dialog sheets have types of their own).
      const bool worksheet = target != rels.targetsById.end() &&
                             (target->second.find("worksheets/") != std::string::npos ||
                              rels.typesById[target->first].ends_with("/worksheet"));
      if (!worksheet) {
        std::string reason = relsPart.fault ? "Hoja " + quotedName(name) +
                                                  " descartada: las relaciones del libro no se pudieron leer"
                                            : "Hoja " + quotedName(name) +
                                                  " descartada (no es una hoja de cálculo, p.ej. hoja de gráfico)";
        warnings.add(reason);
        dropSheet(std::move(name), std::move(reason), target != rels.targetsById.end() ? target->second : "");
        continue;
      }
      const std::string& path = target->second;
      const auto [taken, first] = partsTaken.try_emplace(partKey(path), name);
      if (!first) {
        std::string reason = "Hoja " + quotedName(name) + ": su parte " + path + " es la de la hoja " +
                             quotedName(taken->second) + "; descartada";
        warnings.add(reason);
        dropSheet(std::move(name), std::move(reason));
        continue;
      }
      // The part is there: it is the caps that keep it out, and the user is told so.
      const auto tooLarge = [&] {
        return "La hoja " + quotedName(name) + " es demasiado grande para abrirla: su parte " + path + " " +
               std::string(kZipCapsLimit);
      };
      const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
      if (reader == nullptr) {
        if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);
        const std::optional<PartFault> fault = failedReadFault(package, path);
        std::string reason = !fault ? "Hoja " + quotedName(name) + ": parte " + path + " no encontrada en el ZIP"
                             : *fault == PartFault::OverZipCaps
                                 ? tooLarge()
                                 : "Hoja " + quotedName(name) + ": parte " + path + " ilegible, descartada";
        warnings.add(reason);
        dropSheet(std::move(name), std::move(reason), path);
        continue;
      }
      auto sheet = std::make_unique<model::Sheet>("s" + std::to_string(built.size() + 1), name);
      sheet->state = model::parseSheetState(element->attribute("state")).value_or(model::SheetState::Visible);
      // The part is read as it is inflated, and is known to be within the caps and free of a DOCTYPE only
      // at its end: until then the sheet and its warnings are kept aside.
      XlsxWarningList sheetWarnings;
      WorksheetRead read;
      std::optional<std::string> dropped;  // why the sheet is left out, when its warnings are said
      bool refused = false;                 // its encoding is refused, which is said already
      {
        PartScanner part(*reader);
        read = readWorksheet(part, *sheet, context, sheetWarnings);
        part.drain();
        if (reader->overBudget()) {
          std::string reason = tooLarge();
          warnings.add(reason);
          dropSheet(std::move(name), std::move(reason), path);
          continue;
        }
        if (part.sawDoctypeOrEntity()) {
          warnings.add(doctypeWarning(path));
          read = WorksheetRead();
          dropped = "Hoja " + quotedName(name) + ": parte " + path + " con DOCTYPE (posible XXE), descartada";
        } else if (reader->damaged()) {
          // The part's bytes are not those that were stored (a check value that does not match, a cut
          // or broken stream): nothing read from it is trusted.
          read = WorksheetRead();
          dropped = "Hoja " + quotedName(name) + ": parte " + path + " ilegible, descartada";
          warnings.add(*dropped);
        } else if (!part.refusedEncoding().empty()) {
          read = WorksheetRead();
          dropped = refusedEncodingWarning(path, part.refusedEncoding());
          warnings.add(*dropped);
          refused = true;
        }
      }
      if (read.root != nullptr) warnings.addAll(sheetWarnings, name);
      if (read.failure) return ImportResult::failure(std::move(*read.failure));
      unsupportedReferences.add(read.unsupportedReferences);
      if (read.root == nullptr) {
        std::string invalid = "Hoja " + quotedName(name) + ": XML inválido, descartada";
        if (!reader->damaged() && !refused) warnings.add(invalid);
        dropSheet(std::move(name), dropped.value_or(std::move(invalid)), path);
        continue;
      }
      context.copiedTextBudget -= read.copiedText;
      ledger.read(path, sheet->name);
      readXlsxSheetParts(*read.root, path, package, *sheet, warnings, context.maxCells, ledger);
      if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);
      imported.emplace(position, built.size());
      printLeftOut.emplace_back();  // the worksheet's own print settings are kept (sheet_parts.cpp names them)
      built.push_back(std::move(sheet));
    }
  }
  workbook.adoptSheets(std::move(built));
  if (workbook.sheetCount() == 0) return ImportResult::failure(noUsableSheetMessage(dropReasons));
  const auto importedSheet = [&](std::int64_t position) -> model::Sheet* {
    const auto found = imported.find(position);
    return found != imported.end() ? workbook.sheetAt(found->second) : nullptr;
  };
  // A tab the file names by its position stands, once sheets were left out, for the first sheet read
  // from there on: found for every position at once, since each window names its tabs (none past the last).
  std::vector<model::Sheet*> firstReadFrom(static_cast<std::size_t>(positions) + 1, nullptr);
  for (std::size_t position = firstReadFrom.size() - 1; position-- > 0;) {
    model::Sheet* sheet = importedSheet(static_cast<std::int64_t>(position));
    firstReadFrom[position] = sheet != nullptr ? sheet : firstReadFrom[position + 1];
  }
  const auto importedFrom = [&](std::int64_t position) -> model::Sheet* {
    return firstReadFrom[static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, positions))];
  };
  const std::vector<std::string> unwritable = readWorkbookElements(
      elements.elements, workbook.extra,
      [](std::string_view uri) { return workbookExtensionRole(uri).role == ContentRole::Role::Setting; },
      sheetIdByNumber(elements, workbook, imported), [&](std::int64_t position) {
        const model::Sheet* sheet = importedFrom(position);
        return sheet != nullptr ? sheet->id : std::string();
      });
  for (const std::string& uri : unwritable) {
    warnings.leaveOut(LeftOut{LeftOut::Kind::OtherContent, {}, {}},
                      unknownContentWarning("extensión " + uri + " del libro"));
  }
  // Every reader has run: what the package holds that none of them took is accounted for.
  PackageAccount(package, ledger, warnings).account(workbookPath, location.rels.fault);
  if (const auto forged = forgedPackageFailure(package)) return ImportResult::failure(*forged);

  if (const XmlNode* names = elements.first("definedNames")) {
    readDefinedNames(*names, workbook, imported, printLeftOut, warnings);
  }
  for (std::size_t i = 0; i < printLeftOut.size(); ++i) {
    if (printLeftOut[i].empty()) continue;
    warnings.add("Hoja " + quotedName(workbook.sheetAt(i)->name) +
                 ": ajustes de impresión no conservados: " + joined(printLeftOut[i], "; "));
  }

  model::Sheet* active = importedFrom(activeTab);
  if (active == nullptr) active = workbook.sheetAt(workbook.sheetCount() - 1);
  workbook.activeSheetId = active->id;
  if (active == importedSheet(activeTab)) keepReadAsActiveTab(*active);

  std::vector<std::string> tableWarnings;
  std::vector<std::pair<std::string, std::string>> renamedTables;
  nameImportedTables(workbook, &tableWarnings, &renamedTables);
  followTableRenames(workbook, renamedTables, &tableWarnings);
  warnings.addAll(tableWarnings);
  unsupportedReferences.addWarnings(warnings);
  // The parts kept without being read stay in the package, which the workbook keeps open for them.
  workbook.keptSource = KeptPackage::of(package);
  std::vector<LeftOut> leftOut = warnings.takeLeftOut();
  return ImportResult::success(ImportedWorkbook{std::move(workbook), warnings.take(), std::move(leftOut)});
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
