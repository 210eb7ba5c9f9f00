/*
 * Builds a fresh "none" object on each call, its color an explicit null.
 */
#include "io/style_json.h"

namespace brivane::io {

core::Json noneStyleJson() { return core::Json{{"type", "none"}, {"color", core::Json()}}; }

}  // namespace brivane::io
