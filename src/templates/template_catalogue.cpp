/*
 * Holds the table of built-in templates and turns one row of it into a workbook. A request starts
 * with an id: the row is looked up by a linear search, its function pointer fills a fresh
 * TemplateBook made for the given date, and the filled book is written out as a JSON document,
 * which the workbook reader then parses. The listing and the lookup both read the one static
 * table, which is created on first use. An unknown id or an invalid_argument from a builder comes
 * back as a failed Result instead of an exception.
 */
#include "templates/template_catalogue.h"

#include <stdexcept>

#include "core/local_time.h"
#include "io/native/workbook_json.h"
#include "templates/template_builders.h"

namespace brivane::templates {

using core::Json;

// The table is a function-local static, built on the first call and kept until the program ends,
// so the reference stays valid, as do the entry pointers that findTemplate hands out. The row
// order is the order listTemplates returns. The fourth text of a row must be one of the ids in
// templateCategories; nothing here checks that.
const std::vector<TemplateEntry>& templateCatalog() {
  static const std::vector<TemplateEntry> catalog = {
      {"presupuesto-mensual", "Presupuesto mensual",
       "Ingresos y gastos por categoría con presupuestado, real, diferencia y % sobre ingresos.", "finanzas", true,
       &buildPresupuestoMensual},
      {"control-gastos", "Control de gastos",
       "Registro de gastos por fecha, concepto y categoría con resumen automático por categoría.", "finanzas", false,
       &buildControlGastos},
      {"plan-ahorro", "Plan de ahorro",
       "Metas de ahorro con objetivo, ahorrado, % logrado, aporte mensual y meses restantes.", "finanzas", false,
       &buildPlanAhorro},
      {"factura", "Factura",
       "Factura con datos de empresa y cliente, tabla de conceptos, subtotal, IVA 19 % y total.", "negocio", true,
       &buildFactura},
      {"cotizacion", "Cotización", "Cotización comercial con validez, tabla de ítems, totales con IVA y condiciones.",
       "negocio", false, &buildCotizacion},
      {"cuenta-cobro", "Cuenta de cobro",
       "Cuenta de cobro con deudor, acreedor, suma, detalle de conceptos, forma de pago y firma.", "negocio", false,
       &buildCuentaCobro},
      {"inventario", "Inventario", "Existencias con stock, mínimo, costo, valor y alerta automática de reposición.",
       "negocio", true, &buildInventario},
      {"nomina", "Nómina sencilla", "Salario base, días trabajados, devengado, deducciones y neto a pagar por empleado.",
       "negocio", false, &buildNomina},
      {"flujo-caja", "Flujo de caja mensual",
       "Ingresos, egresos, flujo neto y saldo acumulado mes a mes con total anual.", "negocio", false, &buildFlujoCaja},
      {"lista-tareas", "Lista de tareas",
       "Tareas con responsable, prioridad, estado, vencimiento, días restantes y avance global.", "planificacion", true,
       &buildListaTareas},
      {"cronograma", "Cronograma de proyecto",
       "Actividades con responsable, fechas y duración sobre una cuadrícula de semanas tipo Gantt.", "planificacion",
       false, &buildCronograma},
      {"calendario-mensual", "Calendario mensual",
       "Calendario del mes actual de lunes a domingo con el día de hoy resaltado y espacio para notas.",
       "planificacion", false, &buildCalendarioMensual},
      {"horario-semanal", "Horario semanal", "Horario de lunes a domingo por franjas horarias de 07:00 a 20:00.",
       "planificacion", false, &buildHorarioSemanal},
      {"calificaciones", "Registro de calificaciones",
       "Notas por alumno con promedio, aprobado/reprobado según la nota mínima y resumen del grupo.", "academico", true,
       &buildCalificaciones},
      {"asistencia", "Lista de asistencia",
       "Asistencia por sesión (P/A/J) con total de asistencias y porcentaje por participante.", "academico", false,
       &buildAsistencia},
      {"lista-compra", "Lista de la compra",
       "Artículos con cantidad, precio estimado, importe, total y casilla de comprado.", "personal", false,
       &buildListaCompra},
  };
  return catalog;
}

const std::vector<TemplateCategory>& templateCategories() {
  static const std::vector<TemplateCategory> categories = {{"finanzas", "Finanzas personales"},
                                                           {"negocio", "Negocio"},
                                                           {"planificacion", "Planificación"},
                                                           {"academico", "Académico"},
                                                           {"personal", "Personal"}};
  return categories;
}

// Copies the texts of each row and leaves the function pointer behind, so the caller owns a list
// that can be changed without touching the table.
std::vector<TemplateInfo> listTemplates() {
  const std::vector<TemplateEntry>& catalog = templateCatalog();
  std::vector<TemplateInfo> list;
  list.reserve(catalog.size());
  for (const TemplateEntry& entry : catalog) {
    list.push_back(TemplateInfo{entry.id, entry.title, entry.description, entry.category, entry.featured});
  }
  return list;
}

// Returns the first match, so a second row with the same id would never be reached.
const TemplateEntry* findTemplate(std::string_view id) {
  for (const TemplateEntry& entry : templateCatalog()) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

std::string unknownTemplateMessage(std::string_view id) { return "Plantilla desconocida: " + std::string(id); }

core::Result<Json> generateTemplateDocument(std::string_view id, const TemplateDate& date, std::string timestamp) {
  const TemplateEntry* entry = findTemplate(id);
  if (entry == nullptr) return core::Result<Json>::failure(unknownTemplateMessage(id));
  TemplateBook book(date);
  // A row without a builder leaves the book empty, and toJsonDocument then gives it one blank
  // sheet.
  if (entry->build != nullptr) {
    // Only invalid_argument, the type the sheet members throw for bad ranges and missing cells,
    // becomes a failure, for example "factura: Rango inválido: B:C". Other exceptions pass through
    // to the caller.
    try {
      entry->build(book);
    } catch (const std::invalid_argument& error) {
      return core::Result<Json>::failure(std::string(id) + ": " + error.what());
    }
  }
  return core::Result<Json>::success(toJsonDocument(book, std::move(timestamp)));
}

Json toJsonDocument(TemplateBook& book, std::string timestamp) {
  // Must come first: activeSheetId below takes the front sheet, and front() on an empty vector is
  // undefined. The book is changed in place here and by the page fitting, so both steps have to
  // precede the loop that serialises the sheets.
  if (book.sheets.empty()) book.addSheet("Hoja1");
  fitSheetsToPageWidth(book);
  // The clock is read once, so createdAt and modifiedAt are equal even when no timestamp was
  // passed.
  if (timestamp.empty()) timestamp = core::utcTimestamp();
  Json sheets = Json::array();
  for (const TemplateSheet& sheet : book.sheets) sheets.pushBack(sheet.toJson());
  return Json{{"version", 1},
              {"app", "brivane-excel"},
              {"locale", "es-ES"},
              {"name", "Libro1.xlsx"},
              {"createdAt", timestamp},
              {"modifiedAt", timestamp},
              {"sheets", std::move(sheets)},
              {"charts", Json(book.charts)},
              {"definedNames", Json::object()},
              {"activeSheetId", book.sheets.front().id}};
}

core::Result<model::Workbook> workbookFromTemplate(std::string_view id, const TemplateDate& date,
                                                   std::string timestamp) {
  // A failure keeps its message and only changes its result type; the reader is not called in that
  // case. An error of the reader itself is returned as it is.
  auto document = generateTemplateDocument(id, date, std::move(timestamp));
  if (!document.ok()) return core::Result<model::Workbook>::failure(std::move(document).message());
  return io::workbookFromJson(std::move(document).value());
}

}  // namespace brivane::templates
