// The builders of the built-in templates, one per template and file, each filling one sheet of a book
// through the kit. A builder is reached through its catalogue row.
#pragma once

#include "templates/template_book.h"

namespace brivane::templates {

void buildPresupuestoMensual(TemplateBook& book);
void buildControlGastos(TemplateBook& book);
void buildPlanAhorro(TemplateBook& book);
void buildFactura(TemplateBook& book);
void buildCotizacion(TemplateBook& book);
void buildCuentaCobro(TemplateBook& book);
void buildInventario(TemplateBook& book);
void buildNomina(TemplateBook& book);
void buildFlujoCaja(TemplateBook& book);
void buildListaTareas(TemplateBook& book);
void buildCronograma(TemplateBook& book);
void buildCalendarioMensual(TemplateBook& book);
void buildHorarioSemanal(TemplateBook& book);
void buildCalificaciones(TemplateBook& book);
void buildAsistencia(TemplateBook& book);
void buildListaCompra(TemplateBook& book);

}  // namespace brivane::templates
