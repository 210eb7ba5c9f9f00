// The settings of a worksheet that the model holds in part or not at all (its properties, views,
// default sizes, print settings, custom views, watched cells, ignored errors, the view extensions
// another program keeps, the printer settings its page setup names), kept among the sheet's extra
// members as the file held them, so that a workbook read from .xlsx is saved with them. Beside them is
// what the model made of them when the file was read: an element is written back as it was while the
// model's values it stands for are still those, and with the model's values in their place once they
// changed. The reader and the writer share the member's layout; the workbook JSON document carries it
// as it is.
#pragma once

#include <string_view>

#include "model/kept_part_source.h"

namespace brivane::io {

// The sheet member, an object of:
//  "elements":   the worksheet's setting elements by local name, each as kept (below);
//  "extensions": the worksheet's extension entries (`ext`) kept as settings, in order;
//  "read":       what the model read from them (kSettingsRead... below);
//  "printerSettings": the printer settings parts the kept elements name, by the relationship id the
//                file gave them, each as base64 text (or, read from a package, the part's
//                model::keptPartReference).
// A kept element is {"name": text, "attributes": {name: value}, "children": [element or text]}, the
// last two only when there are some. Elements and attributes of other programs' namespaces are not
// kept (an extension entry is kept whole); a relationship id is named "r:id" whatever its prefix was.
// A `dxfId` holds the differential style it named and a `phoneticPr`'s `fontId` the font, as the
// model's style pieces, for the writer to number them anew.
using model::kSheetSettingsMember;
inline constexpr std::string_view kSettingsElements = "elements";
inline constexpr std::string_view kSettingsExtensions = "extensions";
inline constexpr std::string_view kSettingsRead = "read";
using model::kSettingsPrinters;

// Members of "read": the tab colour (text or null), the first view's gridlines, right to left, shown
// zeros (booleans), zoom (number), frozen panes ([rows, cols]), active cell and selections, the default
// column width and row height (pixels), the page setup as the worksheet's elements gave it (null
// when all defaults), before any print name of the workbook joined it, and, on the sheet that was the
// file's active tab alone, true for it: the tabs the views select stand while that sheet is the active
// one, and give way to the active sheet's tab alone once another is.
inline constexpr std::string_view kReadTabColor = "tabColor";
inline constexpr std::string_view kReadGridlines = "gridlines";
inline constexpr std::string_view kReadRightToLeft = "rightToLeft";
inline constexpr std::string_view kReadShowZeros = "showZeros";
inline constexpr std::string_view kReadZoom = "zoom";
inline constexpr std::string_view kReadFreeze = "freeze";
inline constexpr std::string_view kReadActiveCell = "activeCell";
inline constexpr std::string_view kReadSelections = "selections";
inline constexpr std::string_view kReadColWidth = "colWidth";
inline constexpr std::string_view kReadRowHeight = "rowHeight";
inline constexpr std::string_view kReadPageSetup = "pageSetup";
inline constexpr std::string_view kReadActiveTab = "activeTab";

// The worksheet's child elements kept this way, in the file form's order. The sheet's protection is
// kept apart, as the workbook's is (kept_settings.h).
inline constexpr std::string_view kKeptSheetElements[] = {
    "sheetPr",     "sheetViews",  "sheetFormatPr", "sheetCalcPr", "sortState", "customSheetViews",
    "phoneticPr",  "printOptions", "pageMargins",  "pageSetup",   "headerFooter", "rowBreaks",
    "colBreaks",   "cellWatches", "ignoredErrors"};

inline constexpr std::string_view kPrinterSettingsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings";

}  // namespace brivane::io
