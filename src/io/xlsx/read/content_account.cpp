// The lists of what the import reads, keeps as a setting or a look, and leaves out, in one place.
#include "io/xlsx/read/content_account.h"

#include <span>

#include "core/ascii.h"
#include "io/xlsx/relationship_types.h"

namespace brivane::io {
namespace {

using Role = ContentRole::Role;
using Kind = LeftOut::Kind;

using Entry = ContentEntry;

constexpr ContentRole read() { return {Role::Read, Kind::OtherContent, {}}; }
constexpr ContentRole setting() { return {Role::Setting, Kind::OtherContent, {}}; }
constexpr ContentRole rebuilt() { return {Role::Rebuilt, Kind::OtherContent, {}}; }
constexpr ContentRole look() { return {Role::Look, Kind::OtherContent, {}}; }
constexpr ContentRole content(Kind kind, std::string_view warning) { return {Role::Content, kind, warning}; }

constexpr std::string_view kChartsWarning = "Gráficos descartados (no soportados en la importación v1)";
constexpr std::string_view kDrawingsWarning = "Dibujos/imágenes descartados (no soportados en la importación v1)";
constexpr std::string_view kImagesWarning = "Imágenes incrustadas descartadas";
constexpr std::string_view kPivotWarning = "Tablas dinámicas descartadas (no soportadas)";
constexpr std::string_view kPivotCacheWarning = "Caché de tabla dinámica descartada";
constexpr std::string_view kThreadedWarning = "Comentarios modernos descartados";
constexpr std::string_view kSlicersWarning = "Segmentaciones de datos y escalas de tiempo descartadas";
constexpr std::string_view kConnectionsWarning = "Conexiones de datos y tablas de consulta descartadas";
constexpr std::string_view kControlsWarning = "Controles de formulario descartados";
constexpr std::string_view kObjectsWarning = "Objetos incrustados (OLE) descartados";

// The older form of Excel for Mac's extension entries names them by the namespace of what they hold.
constexpr std::string_view kMacExcelExtension = "http://schemas.microsoft.com/office/mac/excel/2008/main";

// Relationship types by their last segment. Sheets of every type are accounted for by the sheet list
// (a sheet not read is left out whole); drawings by what they hold; hyperlinks by their element.
constexpr Entry kRelationships[] = {
    {"officeDocument", read()},
    {"worksheet", read()},
    {"chartsheet", read()},
    {"dialogsheet", read()},
    {"macrosheet", read()},
    {"xlMacrosheet", read()},
    {"xlIntlMacrosheet", read()},
    {"styles", read()},
    {"sharedStrings", read()},
    {"theme", read()},
    {"table", read()},
    {"comments", read()},
    {"vmlDrawing", read()},
    {"drawing", read()},
    {"hyperlink", read()},
    // The core and extended properties are written back but for what every save sets (the time and
    // author of the change, the application's statistics); custom properties and custom XML data stand
    // alone and are copied as they are.
    {"core-properties", setting()},
    {"extended-properties", setting()},
    {"custom-properties", setting()},
    {"customXml", setting()},
    // The printer driver's copy of a sheet's page setup, written back with the setting that names it.
    {"printerSettings", setting()},
    // A preview picture of the first sheet and the calculation chain are made anew by the program that
    // opens the file.
    {"thumbnail", rebuilt()},
    {"calcChain", rebuilt()},
    {"chart", content(Kind::Charts, kChartsWarning)},
    {"image", content(Kind::Images, kImagesWarning)},
    {"hdphoto", content(Kind::Images, kImagesWarning)},
    {"pivotTable", content(Kind::PivotTables, kPivotWarning)},
    {"pivotCacheDefinition", content(Kind::PivotTables, kPivotCacheWarning)},
    {"pivotCacheRecords", content(Kind::PivotTables, kPivotCacheWarning)},
    {"threadedComment", content(Kind::ThreadedComments, kThreadedWarning)},
    {"person", content(Kind::ThreadedComments, kThreadedWarning)},
    {"vbaProject", content(Kind::Macros, "Macros VBA descartadas")},
    {"externalLink", content(Kind::ExternalLinks, "Vínculos externos descartados")},
    {"connections", content(Kind::Connections, kConnectionsWarning)},
    {"queryTable", content(Kind::Connections, kConnectionsWarning)},
    {"ctrlProp", content(Kind::Controls, kControlsWarning)},
    {"oleObject", content(Kind::EmbeddedObjects, kObjectsWarning)},
    {"package", content(Kind::EmbeddedObjects, kObjectsWarning)},
    {"slicer", content(Kind::Slicers, kSlicersWarning)},
    {"slicerCache", content(Kind::Slicers, kSlicersWarning)},
    {"timeline", content(Kind::Slicers, kSlicersWarning)},
    {"timelineCache", content(Kind::Slicers, kSlicersWarning)},
};

// Hyperlinks, the extension list and alternate content are looked into where the sheet is read
// (dropped_sheet_content.h); drawings are decided by their relationships.
constexpr Entry kWorksheetElements[] = {
    {"sheetData", read()},
    {"cols", read()},
    {"mergeCells", read()},
    {"conditionalFormatting", read()},
    {"dataValidations", read()},
    {"autoFilter", read()},
    {"tableParts", read()},
    {"hyperlinks", read()},
    {"extLst", read()},
    {"AlternateContent", read()},
    {"drawing", read()},
    {"legacyDrawing", read()},
    {"sheetPr", setting()},
    {"dimension", rebuilt()},
    {"sheetViews", setting()},
    {"sheetFormatPr", setting()},
    {"sheetCalcPr", setting()},
    {"sheetProtection", setting()},
    {"sortState", setting()},
    {"printOptions", setting()},
    {"pageMargins", setting()},
    {"pageSetup", setting()},
    {"headerFooter", setting()},
    {"rowBreaks", setting()},
    {"colBreaks", setting()},
    {"customSheetViews", setting()},
    {"cellWatches", setting()},
    {"phoneticPr", look()},
    {"ignoredErrors", look()},
    {"protectedRanges", content(Kind::ProtectedRanges, "Rangos protegidos (editables con contraseña) descartados")},
    {"scenarios", content(Kind::Scenarios, "Escenarios descartados")},
    {"dataConsolidate", content(Kind::OtherContent, "Consolidación de datos descartada")},
    {"picture", content(Kind::Images, "Imagen de fondo de la hoja descartada")},
    {"legacyDrawingHF", content(Kind::Images, "Imágenes de encabezado o pie de página descartadas")},
    {"oleObjects", content(Kind::EmbeddedObjects, kObjectsWarning)},
    {"controls", content(Kind::Controls, kControlsWarning)},
};

// The settings are kept among the workbook's extra members (workbook_settings.h) and written back; what
// each save stamps is made anew: the version of the program that saved the file, the folder it was
// saved in and the id of that save.
constexpr Entry kWorkbookElements[] = {
    {"sheets", read()},
    {"definedNames", read()},
    {"extLst", read()},
    {"AlternateContent", read()},
    // Decided by their relationships.
    {"externalReferences", read()},
    {"pivotCaches", read()},
    {"workbookPr", setting()},  // its date system is read: dates are moved to the 1900 one
    {"workbookProtection", setting()},
    {"calcPr", setting()},
    {"bookViews", setting()},
    {"fileSharing", setting()},
    {"oleSize", setting()},
    {"customWorkbookViews", setting()},
    {"fileRecoveryPr", setting()},
    {"webPublishing", setting()},
    {"smartTagPr", setting()},
    {"smartTagTypes", setting()},
    {"fileVersion", rebuilt()},
    {"absPath", rebuilt()},
    {"revisionPtr", rebuilt()},
};

constexpr Entry kWorksheetExtensions[] = {
    {kConditionalFormatsExtension, read()},  // its rules are compared with those read
    {"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}",
     content(Kind::Validations, "Validaciones de datos de una extensión del archivo (x14) descartadas")},
    {"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}", content(Kind::Sparklines, "Minigráficos descartados")},
    {"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}", content(Kind::Slicers, kSlicersWarning)},
    {"{3A4CF648-6AED-40f4-86FF-DC5316D8AED3}", content(Kind::Slicers, kSlicersWarning)},
    {"{7E03D99C-DC04-49d9-9315-930204A7B6E9}", content(Kind::Slicers, kSlicersWarning)},
    // Excel for Mac's own view of the sheet (page layout mode and scale), in its newer and its older
    // form; written back as the file held it.
    {"{64002731-A6B0-56B0-2670-7721B7C09600}", setting()},
    {kMacExcelExtension, setting()},
};

// The settings are written back as the file holds them.
constexpr Entry kWorkbookExtensions[] = {
    {"{140A7094-0E35-4892-8432-C4D2E57EDEB5}", setting()},  // newer workbook properties
    {"{79F54976-1DA5-4618-B147-4CDE4B953A38}", setting()},  // likewise, of the 2010 format
    {"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}", setting()},  // calculation features
    {"{7626C862-2A13-11E5-B345-FEFF819CDC9F}", setting()},  // a calculation setting LibreOffice writes
    {"{BBE1A952-AA13-448e-AADC-164F8A28A991}", content(Kind::Slicers, kSlicersWarning)},
    {"{46BE6895-7355-4a93-B00E-2C351335B9C9}", content(Kind::Slicers, kSlicersWarning)},
    {"{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}", content(Kind::Slicers, kSlicersWarning)},
    {"{876F7934-8845-4945-9796-88D515C7AA90}", content(Kind::PivotTables, kPivotCacheWarning)},
    {"{841E416B-1EF1-43b6-AB56-02D37102CBD5}", content(Kind::PivotTables, kPivotCacheWarning)},
    {"{983426D0-5260-488c-9760-48F4B6AC55F4}", content(Kind::PivotTables, kPivotWarning)},
    {"{FCE2AD5D-F65C-4FA6-A056-5C36A1767C68}", content(Kind::Connections, kConnectionsWarning)},
    // Excel for Mac's stamp of the program that saved the file, in both forms: the saving program's own,
    // so made anew (here: left out) by every save.
    {"{7523E5D3-25F3-A5E0-1632-64F254C22452}", rebuilt()},
    {kMacExcelExtension, rebuilt()},
};

ContentRole find(std::span<const Entry> list, std::string_view name, bool foldCase) {
  for (const Entry& entry : list) {
    if (foldCase ? core::equalsIgnoringAsciiCase(entry.name, name) : entry.name == name) return entry.role;
  }
  return content(Kind::OtherContent, {});
}

}  // namespace

std::span<const ContentEntry> relationshipEntries() { return kRelationships; }
std::span<const ContentEntry> worksheetElementEntries() { return kWorksheetElements; }
std::span<const ContentEntry> workbookElementEntries() { return kWorkbookElements; }
std::span<const ContentEntry> worksheetExtensionEntries() { return kWorksheetExtensions; }
std::span<const ContentEntry> workbookExtensionEntries() { return kWorkbookExtensions; }

ContentRole relationshipRole(std::string_view type) {
  return find(kRelationships, relationshipTypeName(type), false);
}

ContentRole worksheetElementRole(std::string_view name) { return find(kWorksheetElements, name, false); }
ContentRole workbookElementRole(std::string_view name) { return find(kWorkbookElements, name, false); }
ContentRole worksheetExtensionRole(std::string_view uri) {
  return find(kWorksheetExtensions, core::trimAsciiSpace(uri), true);
}
ContentRole workbookExtensionRole(std::string_view uri) {
  return find(kWorkbookExtensions, core::trimAsciiSpace(uri), true);
}

std::string unknownContentWarning(std::string_view what) {
  return "Contenido no leído descartado: " + std::string(what);
}

std::string contentWarning(const ContentRole& role, std::string_view what) {
  return role.warning.empty() ? unknownContentWarning(what) : std::string(role.warning);
}

}  // namespace brivane::io
