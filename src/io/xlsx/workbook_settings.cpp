/*
 * Carries workbook-level settings through an import and back out on export, as members of the Json
 * object `extra`. Attribute tables say which attributes of an element are kept;
 * readWorkbookElements uses them to fill `extra`, and the functions ending in Xml use the same
 * tables to turn the members back into elements. References to sheets are stored as sheet ids and
 * become positions or numbers again through the caller's callbacks, because sheets may move or go
 * between reading and saving. The `workbookPr`, `bookViews` and `calcPr` elements are written even
 * when nothing was kept, the others only when there is something to put in them. Attributes that
 * cannot be written are named in the warning list, if there is one.
 */
#include "io/xlsx/workbook_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "io/xlsx/kept_settings.h"
#include "io/xlsx/kept_xml.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {
namespace {

using core::Json;
using Kind = AttributeKind;
using Attribute = KeptAttribute;

// Used by both `workbookPr` and `customWorkbookView` for showObjects, so a change here reaches
// both tables.
constexpr std::string_view kObjects[] = {"all", "placeholders", "none"};
constexpr std::string_view kUpdateLinks[] = {"userSet", "never", "always"};
constexpr std::string_view kVisibility[] = {"visible", "hidden", "veryHidden"};
constexpr std::string_view kComments[] = {"commNone", "commIndicator", "commIndAndComment"};
constexpr std::string_view kSmartTagShow[] = {"all", "none", "noIndicator"};
constexpr std::string_view kScreenSizes[] = {"544x376", "640x480",   "720x512",   "800x600",   "1024x768", "1152x882",
                                             "1152x900", "1280x1024", "1600x1200", "1800x1440", "1920x1200"};

constexpr Attribute kFileSharing[] = {
    {"readOnlyRecommended", Kind::Flag}, {"userName", Kind::Text},     {"reservationPassword", Kind::Password},
    {"algorithmName", Kind::Text},       {"hashValue", Kind::Base64},  {"saltValue", Kind::Base64},
    {"spinCount", Kind::Count},
};

// But date1904, which the reader takes in (dates are moved to the 1900 system), and the theme version.
constexpr Attribute kWorkbookPr[] = {
    {"dateCompatibility", Kind::Flag},      {"showObjects", Kind::Choice, kObjects},
    {"showBorderUnselectedTables", Kind::Flag}, {"filterPrivacy", Kind::Flag},
    {"promptedSolutions", Kind::Flag},      {"showInkAnnotation", Kind::Flag},
    {"backupFile", Kind::Flag},             {"saveExternalLinkValues", Kind::Flag},
    {"updateLinks", Kind::Choice, kUpdateLinks}, {"codeName", Kind::Text},
    {"hidePivotFieldList", Kind::Flag},     {"showPivotChartFilter", Kind::Flag},
    {"allowRefreshQuery", Kind::Flag},      {"publishItems", Kind::Flag},
    {"checkCompatibility", Kind::Flag},     {"autoCompressPictures", Kind::Flag},
    {"refreshAllConnections", Kind::Flag},
};

// But activeTab, the model's.
constexpr Attribute kWorkbookView[] = {
    {"visibility", Kind::Choice, kVisibility}, {"minimized", Kind::Flag},         {"showHorizontalScroll", Kind::Flag},
    {"showVerticalScroll", Kind::Flag},        {"showSheetTabs", Kind::Flag},     {"xWindow", Kind::Integer},
    {"yWindow", Kind::Integer},                {"windowWidth", Kind::Count},      {"windowHeight", Kind::Count},
    {"tabRatio", Kind::Count},                 {"firstSheet", Kind::Count},       {"autoFilterDateGrouping", Kind::Flag},
};
// Kept out of kWorkbookView because the first window's tab is not read and bookViewsXml appends
// activeTab itself for each window; in that table it would be written twice, and XML allows an
// attribute once per element.
constexpr Attribute kActiveTab[] = {{"activeTab", Kind::Count}};

// But activeSheetId, the number of a sheet, which the member holds as the sheet's id.
constexpr Attribute kCustomWorkbookView[] = {
    {"name", Kind::Text},
    {"guid", Kind::Text},
    {"autoUpdate", Kind::Flag},
    {"mergeInterval", Kind::Count},
    {"changesSavedWin", Kind::Flag},
    {"onlySync", Kind::Flag},
    {"personalView", Kind::Flag},
    {"includePrintSettings", Kind::Flag},
    {"includeHiddenRowCol", Kind::Flag},
    {"maximized", Kind::Flag},
    {"minimized", Kind::Flag},
    {"showHorizontalScroll", Kind::Flag},
    {"showVerticalScroll", Kind::Flag},
    {"showSheetTabs", Kind::Flag},
    {"xWindow", Kind::Integer},
    {"yWindow", Kind::Integer},
    {"windowWidth", Kind::Count},
    {"windowHeight", Kind::Count},
    {"tabRatio", Kind::Count},
    {"showFormulaBar", Kind::Flag},
    {"showStatusbar", Kind::Flag},
    {"showComments", Kind::Choice, kComments},
    {"showObjects", Kind::Choice, kObjects},
};

constexpr Attribute kOleSize[] = {{"ref", Kind::Text}};
constexpr Attribute kSmartTagPr[] = {{"embed", Kind::Flag}, {"show", Kind::Choice, kSmartTagShow}};
constexpr Attribute kSmartTagType[] = {{"namespaceUri", Kind::Text}, {"name", Kind::Text}, {"url", Kind::Text}};
constexpr Attribute kWebPublishing[] = {
    {"css", Kind::Flag},          {"thicket", Kind::Flag}, {"longFileNames", Kind::Flag},
    {"vml", Kind::Flag},          {"allowPng", Kind::Flag}, {"targetScreenSize", Kind::Choice, kScreenSizes},
    {"dpi", Kind::Count},         {"codePage", Kind::Count}, {"characterSet", Kind::Text},
};
constexpr Attribute kFileRecoveryPr[] = {
    {"autoRecover", Kind::Flag}, {"crashSave", Kind::Flag}, {"dataExtractLoad", Kind::Flag}, {"repairLoad", Kind::Flag}};

// But name and localSheetId, which say whose name it is.
constexpr Attribute kDefinedName[] = {
    {"hidden", Kind::Flag},         {"comment", Kind::Text},     {"customMenu", Kind::Text},
    {"description", Kind::Text},    {"help", Kind::Text},        {"statusBar", Kind::Text},
    {"function", Kind::Flag},       {"vbProcedure", Kind::Flag}, {"xlm", Kind::Flag},
    {"functionGroupId", Kind::Count}, {"shortcutKey", Kind::Text}, {"publishToServer", Kind::Flag},
    {"workbookParameter", Kind::Flag},
};

using Elements = std::span<const XmlNode* const>;

// Matches on the local name, so a namespace prefix makes no difference. Further elements of the
// same name are ignored, and null means there is none.
const XmlNode* firstOf(Elements elements, std::string_view name) {
  for (const XmlNode* element : elements) {
    if (element->localName == name) return element;
  }
  return nullptr;
}

// An element of attributes alone, kept when it has one the table names.
void readSingle(Elements root, std::string_view name, std::span<const Attribute> table, Json& extra) {
  const XmlNode* element = firstOf(root, name);
  if (element == nullptr) return;
  Json read = readKeptAttributes(*element, table);
  // Setting no member for an empty result lets singleXml leave the element out again on export.
  if (!read.empty()) extra.set(name, std::move(read));
}

// A list of elements of attributes; `each` may add to the object read.
Json readList(const std::vector<const XmlNode*>& elements, std::span<const Attribute> table,
              const std::function<void(const XmlNode&, Json&)>& each = {}) {
  // Gives exactly one entry per element, in order, even when an element has none of the attributes
  // of the table. readWorkbookElements relies on this when it pairs entry i of the windows with
  // view i.
  Json list = Json::array();
  for (const XmlNode* element : elements) {
    Json read = readKeptAttributes(*element, table);
    if (each) each(*element, read);
    list.pushBack(std::move(read));
  }
  return list;
}

// Looks only into the first parent of that name; a missing parent gives an empty list, the same as
// a parent without such children.
std::vector<const XmlNode*> grandchildren(Elements root, std::string_view name, std::string_view childName) {
  const XmlNode* parent = firstOf(root, name);
  return parent != nullptr ? parent->children(childName) : std::vector<const XmlNode*>{};
}

// The text names the element and the attribute but not which object held it, so with the add-once
// list two windows with the same bad attribute give a single warning. Nothing happens when
// `warnings` is null.
void warnUnwritable(const std::vector<std::string>& unwritable, std::string_view element, XlsxWarningList* warnings) {
  for (const std::string& name : unwritable) {
    appendWarningOnce(warnings, "El ajuste <" + std::string(element) + "> del libro no se exporta entero: " + name +
                                    " no es válido");
  }
}

// The attributes of one object of a member, with each that cannot be written named in a warning.
std::string attributesOf(const Json& values, std::span<const Attribute> table, std::string_view element,
                         XlsxWarningList* warnings) {
  std::vector<std::string> unwritable;
  std::string text = keptAttributesText(values, table, unwritable);
  warnUnwritable(unwritable, element, warnings);
  return text;
}

// Empty when the member is missing or none of its attributes can be written. The attribute text is
// joined directly to the element name, so it has to bring its own leading space.
std::string singleXml(const Json& extra, std::string_view name, std::span<const Attribute> table,
                      XlsxWarningList* warnings) {
  const Json* member = extra.find(name);
  if (member == nullptr) return {};
  const std::string attributes = attributesOf(*member, table, name, warnings);
  return attributes.empty() ? std::string() : "<" + std::string(name) + attributes + "/>";
}

// Each object of a list member as an element of its attributes, `more` adding what the table lacks.
std::string listXml(const Json& extra, std::string_view member, std::string_view element,
                    std::span<const Attribute> table, XlsxWarningList* warnings,
                    const std::function<std::string(const Json&)>& more = {}) {
  const Json& list = extra[member];
  if (list.kind() != Json::Kind::Array) return {};
  std::string out;
  for (const Json& item : list.elements()) {
    std::string attributes = attributesOf(item, table, element, warnings);
    if (more) attributes += more(item);
    // Unlike singleXml, an object without attributes still gives an element, so the number of
    // elements equals the number of objects in the list.
    out += "<" + std::string(element) + attributes + "/>";
  }
  return out;
}

// A window's attribute that names a sheet by its position, kept as the id of the sheet read there (or of
// the first one read after it), so that it follows the sheet however the sheets saved move; left out when
// no sheet read is there.
void keepSheetOfPosition(Json& window, std::string_view name, const std::function<std::string(std::int64_t)>& sheetIdAt) {
  const Json* position = window.find(name);
  if (position == nullptr) return;
  // The id is a string while the position was a number; bookViewsXml tells the two apart by that
  // kind. A member that is not a number counts as position 0.
  std::string id = sheetIdAt(static_cast<std::int64_t>(position->asNumber(0)));
  if (!id.empty()) {
    window.set(name, std::move(id));
    return;
  }
  std::vector<Json::Member>& members = window.objectMembers();
  // The search cannot end at end(), which must not be erased, because find above has already shown
  // that the member exists.
  members.erase(std::find_if(members.begin(), members.end(), [&](const Json::Member& m) { return m.first == name; }));
}

// Empty content gives no element at all, so a list whose entries were all left out does not leave
// an empty container behind.
std::string wrapped(std::string_view name, const std::string& inner) {
  if (inner.empty()) return {};
  return "<" + std::string(name) + ">" + inner + "</" + std::string(name) + ">";
}

}  // namespace

// Adds to `extra` and returns the uris of the extensions that were wanted but could not be kept,
// for the caller to report. The two callbacks differ in their argument: `sheetIdOf` takes the
// sheet number of an activeSheetId attribute, `sheetIdAt` a position in the sheet order. Both
// answer with an empty string when there is no sheet to name.
std::vector<std::string> readWorkbookElements(Elements root, Json& extra,
                                              const std::function<bool(std::string_view)>& keepExtension,
                                              const std::function<std::string(std::int64_t)>& sheetIdOf,
                                              const std::function<std::string(std::int64_t)>& sheetIdAt) {
  readSingle(root, kFileSharingMember, kFileSharing, extra);
  readSingle(root, kWorkbookPrMember, kWorkbookPr, extra);
  // A single window showing no more than its tab is what the writer writes anyway.
  const std::vector<const XmlNode*> views = grandchildren(root, kBookViewsMember, "workbookView");
  Json windows = readList(views, kWorkbookView);
  for (std::size_t i = 0; i < views.size(); ++i) {
    Json& window = windows.arrayElements()[i];
    // Other windows keep their own tab.
    if (i > 0) {
      const Json tab = readKeptAttributes(*views[i], kActiveTab);
      // Has to come before keepSheetOfPosition, which replaces this position by the sheet's id and
      // does nothing when the member is absent.
      if (!tab.empty()) window.set("activeTab", tab["activeTab"]);
      keepSheetOfPosition(window, "activeTab", sheetIdAt);
    }
    keepSheetOfPosition(window, "firstSheet", sheetIdAt);
  }
  // Two or more windows are kept even if all of them are empty, since bookViewsXml writes one
  // element per entry and their number would be lost otherwise.
  if (windows.size() > 1 || (windows.size() == 1 && !windows.at(0).empty())) extra.set(kBookViewsMember, std::move(windows));
  readSingle(root, kOleSizeMember, kOleSize, extra);
  const std::vector<const XmlNode*> custom = grandchildren(root, kCustomWorkbookViewsMember, "customWorkbookView");
  if (!custom.empty()) {
    extra.set(kCustomWorkbookViewsMember, readList(custom, kCustomWorkbookView, [&](const XmlNode& view, Json& read) {
      // A missing or unreadable activeSheetId is looked up as 0. When no sheet answers, the view
      // is kept without the member, and workbookTailXml then falls back to sheet number 1.
      const std::string id = sheetIdOf(parseLooseInt(view.attribute("activeSheetId")));
      if (!id.empty()) read.set("activeSheetId", id);
    }));
  }
  readSingle(root, kSmartTagPrMember, kSmartTagPr, extra);
  const std::vector<const XmlNode*> tagTypes = grandchildren(root, kSmartTagTypesMember, "smartTagType");
  if (!tagTypes.empty()) extra.set(kSmartTagTypesMember, readList(tagTypes, kSmartTagType));
  readSingle(root, kWebPublishingMember, kWebPublishing, extra);
  // These elements may repeat and stand directly under the root with no container around them, so
  // they are gathered here rather than through grandchildren.
  std::vector<const XmlNode*> recovery;
  for (const XmlNode* element : root) {
    if (element->localName == kFileRecoveryPrMember) recovery.push_back(element);
  }
  if (!recovery.empty()) extra.set(kFileRecoveryPrMember, readList(recovery, kFileRecoveryPr));
  Json extensions = Json::array();
  std::vector<std::string> unwritable;
  if (const XmlNode* list = firstOf(root, "extLst")) {
    for (const XmlNode* ext : list->children("ext")) {
      const std::string uri = ext->attribute("uri");
      // An extension refused here is skipped silently; its uri does not appear in the returned
      // list.
      if (!keepExtension(uri)) continue;
      if (std::optional<std::string> text = keptXmlText(*ext)) {
        extensions.pushBack(std::move(*text));
      } else {
        // Only the uri is reported; the other extensions are still kept.
        unwritable.push_back(uri);
      }
    }
  }
  if (!extensions.empty()) extra.set(kExtensionsMember, std::move(extensions));
  return unwritable;
}

Json readDefinedNameAttributes(const XmlNode& definedName) { return readKeptAttributes(definedName, kDefinedName); }

std::string fileSharingXml(const Json& extra, XlsxWarningList* warnings) {
  return singleXml(extra, kFileSharingMember, kFileSharing, warnings);
}

std::string workbookPrXml(const Json& extra, XlsxWarningList* warnings) {
  const Json* member = extra.find(kWorkbookPrMember);
  const std::string attributes = member != nullptr ? attributesOf(*member, kWorkbookPr, kWorkbookPrMember, warnings) : "";
  // The theme version is added by hand, so the element is complete even with no kept settings.
  // Adding defaultThemeVersion to kWorkbookPr could write it twice.
  return "<workbookPr" + attributes + " defaultThemeVersion=\"166925\"/>";
}

// Writes one `workbookView` per kept window, and a single one when none were kept. The first
// window shows `activeTab`; the others show their own tab where it is still saved.
std::string bookViewsXml(const Json& extra, std::size_t activeTab, std::size_t sheetCount,
                         const std::function<std::size_t(std::string_view)>& sheetNumberOf, XlsxWarningList* warnings) {
  // The position a window's sheet is saved at: a sheet id's, or a position within the sheets saved (a
  // position past them would name none).
  const double last = sheetCount > 0 ? static_cast<double>(sheetCount - 1) : 0;
  // sheetNumberOf counts from 1 and gives 0 for a sheet that is not saved, so an id numbered 3
  // becomes position 2 and 0 becomes no value. Plain numbers must be whole and in range: with
  // three sheets 2 is accepted, while 3, -1 and 1.5 are not.
  const auto positionOf = [&](const Json& value) -> std::optional<std::size_t> {
    if (value.kind() == Json::Kind::String) {
      const std::size_t number = sheetNumberOf(value.stringValue());
      return number > 0 ? std::optional<std::size_t>(number - 1) : std::nullopt;
    }
    // The default of -1 makes a value that is not a number fail the range test. The cast to an
    // unsigned type comes only after the test, as converting a negative or too large double would
    // be undefined.
    const double x = value.asNumber(-1);
    return x >= 0 && x <= last && x == std::floor(x) ? std::optional<std::size_t>(static_cast<std::size_t>(x))
                                                     : std::nullopt;
  };
  const Json& kept = extra[kBookViewsMember];
  // An empty list still counts as one window, so the loop always writes at least one view.
  const std::size_t count = kept.kind() == Json::Kind::Array ? std::max<std::size_t>(kept.size(), 1) : 1;
  std::string views;
  for (std::size_t i = 0; i < count; ++i) {
    // Works on a copy, because firstSheet is replaced below and `extra` must stay as it is. An
    // entry that is not an object is treated as a window without settings.
    Json view = kept.at(i).kind() == Json::Kind::Object ? kept.at(i) : Json::object();
    const std::size_t tab = i == 0 ? activeTab : positionOf(view["activeTab"]).value_or(activeTab);
    // A tab bar that started past the active tab would hide it.
    if (view.find("firstSheet") != nullptr) view.set("firstSheet", std::min(positionOf(view["firstSheet"]).value_or(0), tab));
    views += "<workbookView" + attributesOf(view, kWorkbookView, "workbookView", warnings) + " activeTab=\"" +
             std::to_string(tab) + "\"/>";
  }
  return wrapped(kBookViewsMember, views);
}

// fullCalcOnLoad asks the application that opens the file to recalculate every formula, so it does
// not depend on the stored results. The kept calculation settings follow the two fixed attributes.
std::string calcPrXml(const Json& extra, XlsxWarningList* warnings) {
  std::vector<std::string> unwritable;
  const std::string attributes = calculationAttributes(extra[kCalculationMember], &unwritable);
  warnUnwritable(unwritable, "calcPr", warnings);
  return "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"" + attributes + "/>";
}

// Appends the elements in the order the SpreadsheetML schema sets for the children of `workbook`;
// moving one would give a file that does not match the schema.
std::string workbookTailXml(const Json& extra, const std::function<std::size_t(std::string_view)>& sheetNumberOf,
                            XlsxWarningList* warnings) {
  std::string out = singleXml(extra, kOleSizeMember, kOleSize, warnings);
  out += wrapped(kCustomWorkbookViewsMember,
                 listXml(extra, kCustomWorkbookViewsMember, "customWorkbookView", kCustomWorkbookView, warnings,
                         [&](const Json& view) {
                           // A view whose sheet is not saved shows the first.
                           const std::size_t number = sheetNumberOf(view["activeSheetId"].asString(""));
                           // This is a sheet number counted from 1, not a position, so nothing is
                           // subtracted as in bookViewsXml: number 3 is written as 3, and 0, for a
                           // sheet that is not saved, as 1.
                           return " activeSheetId=\"" + std::to_string(std::max<std::size_t>(number, 1)) + "\"";
                         }));
  out += singleXml(extra, kSmartTagPrMember, kSmartTagPr, warnings);
  out += wrapped(kSmartTagTypesMember, listXml(extra, kSmartTagTypesMember, "smartTagType", kSmartTagType, warnings));
  out += singleXml(extra, kWebPublishingMember, kWebPublishing, warnings);
  out += listXml(extra, kFileRecoveryPrMember, kFileRecoveryPrMember, kFileRecoveryPr, warnings);
  std::string extensions;
  const Json& kept = extra[kExtensionsMember];
  for (const Json& ext : kept.elements()) {
    // Each kept text is checked again as an `ext` element before it goes into the file. One that
    // fails is dropped with a warning and the rest are still written; if none is left, wrapped
    // omits the `extLst` element too.
    const std::optional<std::string> text = rewrittenKeptXml(ext.asString(""), "ext");
    if (text) {
      extensions += *text;
    } else {
      appendWarningOnce(warnings, "Una entrada de la lista de extensiones del libro no es XML válido y no se exporta");
    }
  }
  return out + wrapped("extLst", extensions);
}

// `attributes` holds one object of kept attributes under each defined name, and a name without an
// entry gives an empty text. A warning names only the `definedName` element and the attribute, so
// the same problem in several names is listed once.
std::string definedNameAttributesText(const Json& attributes, std::string_view name, XlsxWarningList* warnings) {
  const Json* kept = attributes.find(name);
  if (kept == nullptr) return {};
  return attributesOf(*kept, kDefinedName, "definedName", warnings);
}

}  // namespace brivane::io
