/*
 * Names tables one call at a time, so the order of calls decides which table keeps a contested
 * name. Defined names seed taken_ and each name handed out joins it, while definedNames_ stays as
 * built, so that a clash can be put down to its cause. Sets and maps hold upper-cased keys; the
 * names returned keep their case.
 */
#include "io/xlsx/table_names.h"

#include "core/unicode.h"
#include "core/utf.h"
#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

// The longest name the file form holds, in UTF-16 units.
constexpr std::size_t kMaxTableNameUnits = 255;

std::string shortened(const std::string& name, std::size_t units) {
  if (core::utf16LengthOfUtf8(name) <= units) return name;
  return core::utf32ToUtf8(prefixInUtf16Units(core::utf8ToUtf32(name), units));
}

}  // namespace

XlsxTableNamer::XlsxTableNamer(const model::Workbook& workbook) {
  const auto addDefinedNames = [&](const core::Json& names) {
    if (names.kind() != core::Json::Kind::Object) return;
    for (const auto& member : names.members()) definedNames_.insert(core::upperCaseKey(member.first));
  };
  addDefinedNames(workbook.definedNames);
  for (const model::Sheet* sheet : workbook.sheets()) addDefinedNames(sheet->definedNames);
  taken_ = definedNames_;
}

XlsxTableNamer::Named XlsxTableNamer::name(std::string_view given, std::string base, Why why) {
  if (std::string cut = shortened(base, kMaxTableNameUnits); cut != base) {
    base = std::move(cut);
    if (why == Why::Kept) why = Why::Invalid;  // longer than the file form holds
  }
  std::string candidate = base;
  std::u32string key = core::upperCaseKey(candidate);
  if (taken_.contains(key)) {
    if (why == Why::Kept) why = definedNames_.contains(key) ? Why::TakenByDefinedName : Why::TakenByTable;
    // The count belongs to the base's key, not the candidate's. With "Ventas" taken, the next such
    // table gets "Ventas_2" and leaves 3 here, where the one after it starts.
    std::int64_t& k = nextSuffix_.try_emplace(key, 2).first->second;
    for (;; ++k) {
      const std::string suffix = "_" + std::to_string(k);
      // The base is cut again to make room for the suffix: with "_2", at most 253 units of it
      // remain.
      candidate = shortened(base, kMaxTableNameUnits - suffix.size()) + suffix;
      key = core::upperCaseKey(candidate);
      if (!taken_.contains(key)) break;
    }
    ++k;
  }
  taken_.insert(std::move(key));
  // References by the given name follow the table, unless an earlier table bore that name: it is then
  // the first one's, whose references stay with it.
  const bool first = given_.insert(core::upperCaseKey(given)).second;
  // The comparison is exact, so a change of case alone counts as a change. When the result equals
  // the given name, the reason is dropped and Kept returned.
  const bool changed = candidate != given;
  const bool followed = changed && !given.empty() && first;
  if (followed) renamed_.emplace_back(given, candidate);
  return Named{std::move(candidate), changed ? why : Why::Kept, followed};
}

std::string_view tableRenameReason(XlsxTableNamer::Why why) {
  switch (why) {
    case XlsxTableNamer::Why::Invalid: return "su nombre no es válido";
    case XlsxTableNamer::Why::ReadsAsReference: return "su nombre se lee como una referencia de celda o un valor lógico";
    case XlsxTableNamer::Why::TakenByTable: return "el nombre ya lo lleva otra tabla";
    case XlsxTableNamer::Why::TakenByDefinedName: return "el nombre ya lo lleva un nombre definido";
    case XlsxTableNamer::Why::Kept: break;
  }
  return {};
}

}  // namespace brivane::io
