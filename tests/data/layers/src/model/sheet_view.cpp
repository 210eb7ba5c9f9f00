// A model file that reaches up into the file formats: the includes the check must refuse.
#include "model/sheet_view.h"
#include "io/text_keys.h"
#include "core/json.h"
#include <io/xml/escape.h>
#include <vector>
#include <juce_core/juce_core.h>
#include <core/ascii.h>
