// A worksheet's conditional formats, data validations and autofilter as the model holds them. Until
// their readers exist every worksheet reads as having none.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "io/xlsx/theme_colors.h"
#include "io/xml_node.h"

namespace brivane::io {

struct SheetRules {
  core::Json conditionalFormats = core::Json::array();
  core::Json validations = core::Json::array();
  core::Json autoFilter;  // null: none
};

// `root` holds the worksheet's elements outside its cells; `differentialStyles` are the styles
// part's, by dxfId. Warnings are appended in the order raised.
SheetRules readXlsxSheetRules(const XmlNode& root, const std::vector<core::Json>& differentialStyles,
                              const ThemeColors& theme, std::vector<std::string>& warnings);

}  // namespace brivane::io
