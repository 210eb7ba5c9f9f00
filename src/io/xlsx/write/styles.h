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
