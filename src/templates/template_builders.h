// The builders of the built-in templates, one per template and file, each filling one sheet of a book
// through the kit. A builder joins the catalogue by its row there.
#pragma once

#include "templates/template_book.h"

namespace brivane::templates {

void buildFactura(TemplateBook& book);
void buildInventario(TemplateBook& book);

}  // namespace brivane::templates
