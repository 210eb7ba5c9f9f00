// A sheet's settings as the file it was read from held them (kept_sheet_settings.h), written back: each
// kept element as it was, but with the model's values in place of those the model changed since, and
// the ids it holds numbered for the package being written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/sheet.h"

namespace brivane::io {

class XlsxStyles;

// What the kept elements of one sheet name, numbered for the package being written: its printer
// settings parts by the relationship ids the file gave them, its differential styles and fonts by the
// export's style registry. An id without a number is not written.
struct KeptIds {
  const std::map<std::string, std::string>* relationships = nullptr;
  XlsxStyles* styles = nullptr;
};

// The attributes one of the model's values stands for in an element, and what the model writes of
// them: when the value changed since the file was read, they replace the kept ones.
struct ModelAttributes {
  bool changed = false;
  std::vector<std::string_view> names;
  std::vector<std::pair<std::string, std::string>> values;
};

class KeptSheetSettings {
 public:
  explicit KeptSheetSettings(const model::Sheet& sheet);

  // The kept element of that name; null when the file held none, or the sheet was not read from one.
  const core::Json* element(std::string_view name) const;
  // A child element of a kept element, by name; null when there is none.
  static const core::Json* child(const core::Json* element, std::string_view name);
  // Whether the model's value, as the workbook JSON document holds it, is what was read.
  bool unchanged(std::string_view member, const core::Json& now) const;
  // Whether the page setup member is what the worksheet's elements gave, defaults standing for
  // members neither has.
  bool pageSetupUnchanged(const model::Sheet& sheet, std::string_view member) const;
  // The kept element's XML, or "" when there is none.
  std::string xml(std::string_view name, const KeptIds& ids) const;
  // The worksheet's extension list of the kept entries, or "" when there are none.
  std::string extensionList() const;
  // The kept printer settings parts, by the relationship id the file gave them: id and what the member
  // holds for its content (kept_parts.h, keptPartContent).
  std::vector<std::pair<std::string, const core::Json*>> printerSettings() const;

 private:
  const core::Json* kept_;
};

// The element with the attributes of each changed group replaced by the model's.
core::Json withModelAttributes(core::Json element, const std::vector<ModelAttributes>& groups);
// A kept element as XML: names that are no XML names are left out, values escaped. `inner`, when given,
// is written as its content in place of its children.
std::string keptElementXml(const core::Json& element, const KeptIds& ids, const std::string* inner = nullptr);

}  // namespace brivane::io
