// The style registry of one XLSX export: the typed looks of the model's cell styles become numbered,
// deduplicated lists of number formats, fonts, fills, borders and cell formats, and conditional formats
// (Json rule documents) differential formats, written at the end as xl/styles.xml. Each list holds
// finished XML texts and finds equal entries again through a text key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "model/cell_look.h"

namespace brivane::io {

class XlsxStyles {
 public:
  struct NumFmt {
    std::int32_t id = 0;
    std::string code;  // the file's form
  };

  XlsxStyles();

  // The cell-format index of a style's look; a date cell with "General" gets the day/month/year format.
  std::int32_t cellXf(const model::CellLook& look, bool isDate);
  // The differential-format index of a conditional format.
  std::int32_t dxf(const core::Json& format);

  std::int32_t numFmt(std::string_view modelCode);
  std::int32_t font(const model::FontLook& font);
  std::int32_t fill(const model::CellLook& look);  // the look's fill, or none
  std::int32_t border(const model::CellLook& look);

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
