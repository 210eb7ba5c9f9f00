// The settings of a workbook part that the model keeps among the workbook's extra members, in the form
// the file gives them (each element's attributes by name, as kept_settings.h keeps the protection), so
// that a workbook read from .xlsx is saved with them: sharing (a password to modify, read-only
// recommended), the workbook's properties, its windows and custom views, the size it shows at as an
// embedded object, smart tags, web publishing, recovery, the attributes of its defined names and the
// entries of its extension list that hold settings. The reader and the writer share the member names
// and the attribute tables.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

// Members of one element's attributes, by the element's name.
inline constexpr std::string_view kFileSharingMember = "fileSharing";
inline constexpr std::string_view kWorkbookPrMember = "workbookPr";
inline constexpr std::string_view kOleSizeMember = "oleSize";
inline constexpr std::string_view kSmartTagPrMember = "smartTagPr";
inline constexpr std::string_view kWebPublishingMember = "webPublishing";
// Members of a list: one object of attributes for each child element (workbookView, customWorkbookView,
// smartTagType) or for each fileRecoveryPr. A custom view's "activeSheetId", a window's "firstSheet" and
// another window's "activeTab" are the id of a sheet in the workbook, which the writer turns into the
// number or the position the sheet is saved under (a number there is a position, as documents saved
// before held it).
inline constexpr std::string_view kBookViewsMember = "bookViews";
inline constexpr std::string_view kCustomWorkbookViewsMember = "customWorkbookViews";
inline constexpr std::string_view kSmartTagTypesMember = "smartTagTypes";
inline constexpr std::string_view kFileRecoveryPrMember = "fileRecoveryPr";
// The extension entries that hold settings, each an `ext` element as XML text (kept_xml.h).
inline constexpr std::string_view kExtensionsMember = "extLst";
// In the workbook's and in each sheet's extra members: the attributes of the defined names of that
// scope (hidden, comment...), by the name.
inline constexpr std::string_view kNameAttributesMember = "nameAttributes";

// The settings elements among the workbook element's children (`elements`: alternate content replaced by
// the branch it takes) into `extra`: those above and the
// extension entries whose URI `keepExtension` takes. A custom view's sheet is found by its number
// through `sheetIdOf` (empty when no sheet read has it), a window's by its position through
// `sheetIdAt` (the first sheet read at or after it; empty when none). The active tab is the model's; the date system
// is read where dates are, and the program writes its own theme version. The URIs of the entries taken
// that could not be written back (a prefix no declaration binds) are returned.
std::vector<std::string> readWorkbookElements(std::span<const XmlNode* const> elements, core::Json& extra,
                                              const std::function<bool(std::string_view uri)>& keepExtension,
                                              const std::function<std::string(std::int64_t sheetNumber)>& sheetIdOf,
                                              const std::function<std::string(std::int64_t position)>& sheetIdAt);
// The attributes of a definedName element kept beside the name's formula; an empty object when none.
core::Json readDefinedNameAttributes(const XmlNode& definedName);

// The elements written back, each "" when the member is missing or holds nothing to write; a value the
// file form cannot hold is left out and named in a warning.
std::string fileSharingXml(const core::Json& extra, XlsxWarningList* warnings);
// workbookPr with the kept attributes and the program's theme version.
std::string workbookPrXml(const core::Json& extra, XlsxWarningList* warnings);
// bookViews: the kept windows, the first showing the active tab; one window of the active tab when none
// is kept. Each window's first tab and another window's active tab name the sheet they named, found by
// `sheetNumberOf` (the number a sheet id is saved under, 0 when none); one no longer saved gives the
// first sheet, and the window's active tab. No window's tab bar starts past its active tab.
std::string bookViewsXml(const core::Json& extra, std::size_t activeTab, std::size_t sheetCount,
                         const std::function<std::size_t(std::string_view id)>& sheetNumberOf,
                         XlsxWarningList* warnings);
// calcPr with the program's engine id, a full calculation on loading (the values are this program's)
// and the kept attributes.
std::string calcPrXml(const core::Json& extra, XlsxWarningList* warnings);
// What follows calcPr, in the file form's order: oleSize, customWorkbookViews, smartTagPr,
// smartTagTypes, webPublishing, fileRecoveryPr and extLst. `sheetNumberOf` gives the number a sheet id
// is saved under (0 when none), for the custom views.
std::string workbookTailXml(const core::Json& extra, const std::function<std::size_t(std::string_view id)>& sheetNumberOf,
                            XlsxWarningList* warnings);
// The kept attributes of the defined name `name` among `attributes` (a nameAttributes member), each with
// a leading blank.
std::string definedNameAttributesText(const core::Json& attributes, std::string_view name, XlsxWarningList* warnings);

}  // namespace brivane::io
