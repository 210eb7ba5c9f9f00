// An io file using the layers below it and a folder that belongs to no layer.
#include "edit/session.h"
#include "model/numfmt/format_code.h"
#include "widgets/button.h"
