// A worksheet's conditional formats, data validations and autofilter as the model holds them, read
// together from the worksheet's own elements (rules inside extension lists are not looked at).
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/theme.h"
#include "io/xml/node.h"

namespace brivane::io {

struct SheetRules {
  core::Json conditionalFormats = core::Json::array();
  core::Json validations = core::Json::array();
  core::Json autoFilter;  // null: none
};

// `root` holds the worksheet's elements outside its cells; `differentialStyles` are the styles
// part's, by dxfId. Warnings are appended in the order raised, each text once (texts already in the
// list included).
SheetRules readXlsxSheetRules(const XmlNode& root, const std::vector<core::Json>& differentialStyles,
                              const ThemeColors& theme, std::vector<std::string>& warnings);

}  // namespace brivane::io
