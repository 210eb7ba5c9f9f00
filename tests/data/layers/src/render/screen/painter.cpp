// A screen painter that reaches into the print painter beside it: the include the check must refuse.
#include "render/cell/text_layout.h"
#include "render/print/page_painter.h"
