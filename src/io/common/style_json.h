// Style fragments that the importers share with the model's table styles, which own them.
#pragma once

#include "model/style_table.h"

namespace brivane::io {

using model::noneStyleJson;

}  // namespace brivane::io
