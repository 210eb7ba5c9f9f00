/*
 * Builds the workbook part of an XLSX package and its relationship list as XML text, and settles
 * the names the sheets are saved under. The names come first: the list made here is what the
 * rename table, the sheet list and the generated filter and print names all take, matched to the
 * sheets by position. Formulas inside defined names go through the rename table, so they follow a
 * sheet whose name had to change. The two parts are tied together by relationship ids computed
 * from sheet positions in both writers, so the numbering has to change in both or in neither.
 */
#include "io/xlsx/write/workbook.h"

#include <unordered_map>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/common/text_keys.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/reference_names.h"
#include "io/xlsx/relationship_types.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/workbook_settings.h"
#include "io/xlsx/write/text.h"
#include "io/xml/writer.h"

namespace brivane::io {
namespace {

constexpr std::size_t kMaxSheetNameUnits = 31;
constexpr std::size_t kMaxDefinedNameUnits = 255;
constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Code points a sheet name cannot hold as they are: dropped (below U+0020 and those that XML text
// cannot carry) or replaced by "_". A close name (`close`) also loses the blanks at its ends, the ones a
// cut leaves and a name asked for would not have: a reference typed as the sheet shows finds it.
std::u32string cleanSheetName(std::string_view name, bool close) {
  // The order of the steps matters. The cut comes before the trim because it can leave a blank at
  // the new end, and the apostrophes come last because both the cut and the trim can bring one to
  // an end. An apostrophe inside the name stays, so "'a/b'" becomes "_a_b_" while "a'b" is
  // unchanged.
  std::u32string clean;
  for (char32_t c : core::utf8ToUtf32(name)) {
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) continue;
    const bool forbidden = c == U'\\' || c == U'/' || c == U'?' || c == U'*' || c == U'[' || c == U']' || c == U':';
    clean += forbidden ? U'_' : c;
  }
  clean = prefixInUtf16Units(clean, kMaxSheetNameUnits);
  if (close) clean = core::utf8ToUtf32(model::trimSheetName(core::utf32ToUtf8(clean)));
  if (!clean.empty() && clean.front() == U'\'') clean.front() = U'_';
  if (!clean.empty() && clean.back() == U'\'') clean.back() = U'_';
  return clean;
}

}  // namespace

// Works in two passes over one set of upper-cased keys: the first reserves the names that can
// stay, the second fits the others around them. With a single pass, an early sheet "a/b" could
// take "a_b" from a later sheet really called that.
std::vector<std::string> xlsxSheetNames(const model::Workbook& workbook, std::vector<std::size_t>* renamed) {
  const std::size_t count = workbook.sheetCount();
  std::vector<std::string> names(count);
  std::unordered_set<std::u32string> used;
  // A name the file can hold as it is stays, the first of those equal in any case: another program's
  // INDIRECTO texts and links name it so. Only the others are given new names, among the names left.
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& given = workbook.sheetAt(i)->name;
    // A name is valid when cleaning changes nothing in it. Trimming is off here, so blanks at the
    // ends do not make a name invalid.
    const bool valid = !given.empty() && core::utf32ToUtf8(cleanSheetName(given, false)) == given;
    // The test of `valid` has to come first: the insertion reserves the key, and an invalid name
    // must not reserve one.
    if (valid && used.insert(upperCaseKey(given)).second) {
      names[i] = given;
    } else {
      pending.push_back(i);
    }
  }
  std::unordered_map<std::u32string, std::size_t> nextSuffix;
  for (const std::size_t i : pending) {
    const std::string& given = workbook.sheetAt(i)->name;
    std::u32string base = cleanSheetName(given, true);
    // Reached for an empty name and also for one that cleaning emptied, such as a name of control
    // characters only. The number is the sheet's position counted from 1.
    if (base.empty()) base = core::utf8ToUtf32("Hoja" + std::to_string(i + 1));
    std::u32string name = base;
    std::u32string key = upperCaseKey(core::utf32ToUtf8(name));
    if (used.contains(key)) {
      // Numbering resumes where the last repeat of this name stopped, so many repeats stay linear.
      std::size_t& next = nextSuffix.try_emplace(key, 2).first->second;
      // Three sheets called "a/b" become "a_b", "a_b_2" and "a_b_3". The third starts again at 2,
      // finds that key taken by the second and moves on to 3. `next` refers to the map's entry, so
      // the advance is remembered for the next repeat.
      for (;; ++next) {
        const std::u32string suffix = core::utf8ToUtf32("_" + std::to_string(next));
        // The base is shortened to make room for the suffix: with "_2" it keeps at most 29 units.
        // The suffix is plain ASCII, so its count of code points equals its count of UTF-16 units.
        name = prefixInUtf16Units(base, kMaxSheetNameUnits - suffix.size()) + suffix;
        key = upperCaseKey(core::utf32ToUtf8(name));
        if (!used.contains(key)) break;
      }
    }
    used.insert(std::move(key));
    names[i] = core::utf32ToUtf8(name);
    // An empty name is written as its display name, which is no change.
    const bool displayName = given.empty() && name == base;
    if (renamed != nullptr && !displayName) renamed->push_back(i);
  }
  return names;
}

std::string sheetRenamedWarning(std::string_view given, std::string_view written) {
  return "La hoja \"" + std::string(given) + "\" se guarda como \"" + std::string(written) +
         "\" (su nombre no es válido en .xlsx): las fórmulas la siguen, pero no los textos que lee INDIRECTO";
}

formula::SheetRenames xlsxSheetRenames(const model::Workbook& workbook, const std::vector<std::string>& sheetNames) {
  formula::SheetRenames renames(workbook);
  // Sheets and names are paired by position, and the loop ends at the shorter of the two lists.
  for (std::size_t i = 0; i < workbook.sheetCount() && i < sheetNames.size(); ++i) {
    const model::Sheet* sheet = workbook.sheetAt(i);
    // A sheet without a name has no reference to follow it.
    if (sheet->name.empty() || sheet->name == sheetNames[i]) continue;
    renames.add(*sheet, sheetNames[i]);
  }
  return renames;
}

// Takes the row first, although the text starts with the column: (20, 4) gives "$D$20".
std::string absoluteCellRef(std::int32_t row, std::int32_t col) {
  return "$" + columnLetters(col) + "$" + std::to_string(row);
}

std::string absoluteRangeRef(std::string_view text) {
  const std::optional<core::Range> range = core::tryParseRange(text);
  if (!range) return {};
  std::string ref = absoluteCellRef(range->r1, range->c1);
  // The second corner is added only when it differs from the first, so a one-cell range is written
  // as a single reference.
  if (range->r2 != range->r1 || range->c2 != range->c1) ref += ":" + absoluteCellRef(range->r2, range->c2);
  return ref;
}

std::string quotedSheetName(std::string_view name) { return quoteDoubling(name, '\''); }

void writeDefinedNames(std::string& out, const core::Json& names, std::string_view localSheetId,
                       std::unordered_set<std::string>* seen, XlsxWarningList* warnings,
                       formula::ScopedRenames renames, const core::Json& attributes) {
  // A member that is absent or of another kind writes nothing, so callers can pass it without
  // looking at it first.
  if (names.kind() != core::Json::Kind::Object) return;
  XmlWriter xml;
  for (const auto& [key, value] : names.members()) {
    if (key.empty() || value.kind() != core::Json::Kind::String) continue;
    if (core::utf16LengthOfUtf8(key) > kMaxDefinedNameUnits) {
      leaveOutOnce(warnings, LeftOut{LeftOut::Kind::DefinedNames, {}, {}},
                   "Un nombre definido de más de 255 caracteres no se exporta");
      continue;
    }
    if (!isXlsxDefinedName(key)) {
      // Renamed, it would no longer be the name its users refer to; written, readers refuse the file.
      leaveOutOnce(warnings, LeftOut{LeftOut::Kind::DefinedNames, {}, {}},
                   "Un nombre definido no válido en .xlsx no se exporta: " + key);
      continue;
    }
    // Recorded only after the checks above, so a name that was left out does not stop the caller
    // from generating its own name under that key.
    if (seen != nullptr) seen->insert(toUpperAscii(key));
    // The file form stores the formula without its leading equals sign, so "=A1" is written as
    // "A1".
    std::string_view formula = value.stringValue();
    while (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    // The opening tag is put together as raw text because the kept attributes arrive as ready
    // text. The writer is not told of the element, so the name here must match the one closed
    // below.
    xml.raw("<definedName name=\"" + xmlAttribute(key) + '"');
    if (!localSheetId.empty()) xml.raw(" localSheetId=\"" + std::string(localSheetId) + '"');
    xml.raw(definedNameAttributesText(attributes, key, warnings) + ">");
    xml.text(xlsxFormulaText(formula, renames));
    xml.endElement("definedName");
  }
  out += xml.take();
}

// `sheetNames` is indexed without a check and must hold an entry for each sheet, while
// `autofilterRefs` and `parts` may be shorter. The children are written in the sequence the
// SpreadsheetML schema fixes for `workbook`, so moving one of these calls can make the part
// invalid.
std::string writeWorkbookXml(const model::Workbook& workbook, std::size_t activeTab,
                             const std::vector<std::string>& sheetNames, const std::vector<std::string>& autofilterRefs,
                             const std::vector<XlsxSheetParts>& parts, XlsxWarningList* warnings,
                             const formula::ReferenceRenames* renames) {
  // The number a sheet id is saved under, 0 when the sheet is not saved: what names a sheet by its id
  // (windows, custom views) follows it.
  const auto sheetNumberOf = [&](std::string_view id) -> std::size_t {
    const std::optional<std::size_t> index = workbook.indexOfSheet(id);
    return index ? *index + 1 : 0;
  };
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("workbook", {{"xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
                                {"xmlns:r", kRelationships}});
  xml.raw(fileSharingXml(workbook.extra, warnings));
  xml.raw(workbookPrXml(workbook.extra, warnings));
  xml.raw(protectionElement(workbook.extra, ProtectionScope::Workbook, "del libro", warnings));
  xml.raw(bookViewsXml(workbook.extra, activeTab, workbook.sheetCount(), sheetNumberOf, warnings));
  xml.startElement("sheets");
  for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
    const model::Sheet& sheet = *workbook.sheetAt(i);
    // The same number that writeWorkbookRelsXml gives to the worksheet at this position. It is
    // what leads from the sheet entry to its part.
    const std::string id = "rId" + std::to_string(i + 1);
    // Visible is the default in the file form, so the attribute is written only for the other
    // states.
    if (sheet.state == model::SheetState::Visible) {
      xml.emptyElement("sheet", {{"name", sheetNames[i]}, {"sheetId", i + 1}, {"r:id", id}});
    } else {
      const std::string state = model::sheetStateName(sheet.state);
      xml.emptyElement("sheet", {{"name", sheetNames[i]}, {"sheetId", i + 1}, {"state", state}, {"r:id", id}});
    }
  }
  xml.endElement("sheets");

  std::string names;
  for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
    // Counted from 0, unlike `sheetId` above: the first sheet has sheetId 1 and localSheetId 0.
    const std::string localSheetId = std::to_string(i);
    // Holds this sheet's own names in upper case, so a name stored as "_xlnm.Print_Area" is found
    // in any case. The sheet's own definition then wins over the generated one, which would repeat
    // the name in the same scope.
    std::unordered_set<std::string> seen;
    const model::Sheet& sheet = *workbook.sheetAt(i);
    writeDefinedNames(names, sheet.definedNames, localSheetId, &seen, warnings, {renames, &sheet},
                      sheet.extra[kNameAttributesMember]);
    const std::string quoted = quotedSheetName(sheetNames[i]);
    XmlWriter builtin;
    // Empty when the sheet has no filter or its text is no range, and then no filter name is
    // generated.
    const std::string filter = i < autofilterRefs.size() ? absoluteRangeRef(autofilterRefs[i]) : std::string();
    if (!filter.empty() && !seen.contains("_XLNM._FILTERDATABASE")) {
      builtin.startElement("definedName", {{"name", "_xlnm._FilterDatabase"}, {"localSheetId", localSheetId}, {"hidden", "1"}});
      builtin.text(quoted + "!" + filter);
      builtin.endElement("definedName");
    }
    if (i < parts.size() && parts[i].printArea && !seen.contains("_XLNM.PRINT_AREA")) {
      builtin.startElement("definedName", {{"name", "_xlnm.Print_Area"}, {"localSheetId", localSheetId}});
      builtin.text(quoted + "!" + *parts[i].printArea);
      builtin.endElement("definedName");
    }
    if (i < parts.size() && parts[i].printTitles && !seen.contains("_XLNM.PRINT_TITLES")) {
      builtin.startElement("definedName", {{"name", "_xlnm.Print_Titles"}, {"localSheetId", localSheetId}});
      builtin.text(quoted + "!" + *parts[i].printTitles);
      builtin.endElement("definedName");
    }
    names += builtin.take();
  }
  // Names of the whole workbook carry no localSheetId. No keys are collected because no names are
  // generated at this level.
  writeDefinedNames(names, workbook.definedNames, "", nullptr, warnings, {renames, nullptr}, workbook.extra[kNameAttributesMember]);
  if (!names.empty()) {
    xml.startElement("definedNames");
    xml.raw(names);
    xml.endElement("definedNames");
  }
  xml.raw(calcPrXml(workbook.extra, warnings));
  xml.raw(workbookTailXml(workbook.extra, sheetNumberOf, warnings));
  xml.endElement("workbook");
  return xml.take();
}

std::string writeWorkbookRelsXml(std::size_t sheetCount, bool hasSharedStrings, const std::vector<XlsxRelationship>& kept) {
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("Relationships", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/relationships"}});
  // Adds the common prefix to a short type name. The kept relationships below bypass it, since
  // their types are written as they stand.
  auto relationship = [&](std::size_t id, std::string_view type, std::string_view target) {
    const std::string idText = "rId" + std::to_string(id);
    const std::string typeText = std::string(kTransitionalRelationshipTypes) + std::string(type);
    xml.emptyElement("Relationship", {{"Id", idText}, {"Type", typeText}, {"Target", target}});
  };
  for (std::size_t n = 1; n <= sheetCount; ++n) relationship(n, "worksheet", "worksheets/sheet" + std::to_string(n) + ".xml");
  relationship(sheetCount + 1, "theme", "theme/theme1.xml");
  relationship(sheetCount + 2, "styles", "styles.xml");
  // Without shared strings the id sheetCount + 3 stays unused, so the kept ids do not depend on
  // this flag.
  if (hasSharedStrings) relationship(sheetCount + 3, "sharedStrings", "sharedStrings.xml");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Ids are numbered anew after the fixed ones. With 3 sheets the worksheets have rId1 to rId3,
    // the theme rId4, the styles rId5, the shared strings rId6, and the kept parts start at rId7.
    const std::string id = "rId" + std::to_string(sheetCount + 4 + i);
    xml.emptyElement("Relationship", {{"Id", id}, {"Type", kept[i].type}, {"Target", kept[i].target}});
  }
  xml.endElement("Relationships");
  return xml.take();
}

}  // namespace brivane::io
