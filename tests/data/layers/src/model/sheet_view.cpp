// A model file that reaches up into the file formats: the include the check must refuse.
#include "model/sheet_view.h"
#include "io/text_keys.h"
#include "core/json.h"
