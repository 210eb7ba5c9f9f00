// The style registry of one XLSX export: the model's cell styles (Json objects in each sheet's style
// table) become numbered, deduplicated lists of number formats, fonts, fills, borders, cell formats
// and differential formats, written at the end as xl/styles.xml. Each list holds finished XML texts
// and finds equal entries again through a text key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"

namespace brivane::io {

// A colour as eight upper-case hex digits (ARGB): "#abc" FFAABBCC, "#1f4e79" FF1F4E79, "80ff0000"
// unchanged; anything else opaque black.
std::string xlsxColor(std::string_view text);

// A boolean 1 or 0, a number itself, a text's leading decimal number (0 when it has none); null,
// arrays and objects the fallback.
double jsonNumber(const core::Json& value, double fallback);
// jsonNumber(value, 0) truncated; 0 when not finite or beyond 9e18.
std::int64_t jsonInteger(const core::Json& value);
// A boolean "1" or "", a number xmlNumber, a text itself, anything else "".
std::string jsonText(const core::Json& value);

// The default cell style with the style's number format, font, fill and alignment members laid
// over it; a border object replaces the default border, side by side.
core::Json effectiveCellStyle(const core::Json& style);

std::string fontXml(const core::Json& font);
std::string borderXml(const core::Json& border);
// The `alignment` element, or "" when it would have no attribute.
std::string alignmentXml(const core::Json& align);

// <name count="n">items</name>, also without items.
void writeXmlCollection(std::string& out, std::string_view name, const std::vector<std::string>& items);

class XlsxStyles {
 public:
  struct NumFmt {
    std::int32_t id = 0;
    std::string code;  // the file's form
  };

  XlsxStyles();

  // The cell-format index of a model style; a date cell with "General" gets the day/month/year format.
  std::int32_t cellXf(const core::Json& style, bool isDate);
  // The differential-format index of a conditional format.
  std::int32_t dxf(const core::Json& format);

  std::int32_t numFmt(std::string_view modelCode);
  std::int32_t font(const core::Json& font);
  std::int32_t fill(const core::Json& fill);
  std::int32_t border(const core::Json& border);

  std::string toXml() const;

 private:
  // A list of element texts with the index of each key.
  struct Entries {
    std::vector<std::string> items;
    std::unordered_map<std::string, std::int32_t> index;
    // The index of the key, appending the text that `make` gives when the key is new.
    template <class Make>
    std::int32_t find(std::string key, Make&& make);
  };

  std::vector<NumFmt> numFmts_;
  std::unordered_map<std::string, std::int32_t> numFmtIds_;
  std::int32_t nextNumFmtId_ = 164;
  Entries fonts_;
  Entries fills_;
  Entries borders_;
  Entries cellXfs_;
  Entries dxfs_;
};

}  // namespace brivane::io
