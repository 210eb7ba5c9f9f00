// The templates' shared look: 39 named styles (title band, headers, bordered data cells with Spanish
// number formats, totals, parameters, calendar days, signatures), built once on first use.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace brivane::templates {

using StylePreset = std::pair<std::string, core::Json>;

// The 39 presets in their fixed order.
std::vector<StylePreset> buildStylePresets();
// Exact, case-sensitive name; null when there is none.
const core::Json* findStylePreset(std::string_view name);
// Throws std::invalid_argument "Preset de estilo desconocido: <name>".
const core::Json& stylePreset(std::string_view name);

}  // namespace brivane::templates
