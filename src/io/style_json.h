// Style fragments that the importers and the table styles share.
#pragma once

#include "core/json.h"

namespace brivane::io {

// The empty fill: {"type": "none", "color": null}.
core::Json noneStyleJson();

}  // namespace brivane::io
