// The catalogue, its lookups and the generated workbook JSON document.
#include "templates/template_catalogue.h"

#include <gtest/gtest.h>

namespace brivane::templates {
namespace {

using core::Json;

// Follows a template from its catalogue entry to a parsed workbook. The list and lookup tests fix
// the order, the ids and the messages; the document tests check the JSON wrapped around the built
// book. An unknown id comes back as a failed result with a message, not as an exception, so `ok()`
// has to be checked before the value is used. The last test takes each catalogue entry through
// generation and reading on several dates.
TEST(TemplateCatalogue, EntriesInOrder) {
  const std::vector<TemplateInfo> list = listTemplates();
  std::vector<std::string> ids;
  std::vector<std::string> featured;
  for (const TemplateInfo& info : list) {
    ids.push_back(info.id);
    if (info.featured) featured.push_back(info.id);
  }
  // The order is part of the contract: the checks by position below and in the lookup test depend
  // on it.
  EXPECT_EQ(ids, (std::vector<std::string>{"presupuesto-mensual", "control-gastos", "plan-ahorro", "factura",
                                           "cotizacion", "cuenta-cobro", "inventario", "nomina", "flujo-caja",
                                           "lista-tareas", "cronograma", "calendario-mensual", "horario-semanal",
                                           "calificaciones", "asistencia", "lista-compra"}));
  // Featured entries keep their catalogue order and have no ranking of their own.
  EXPECT_EQ(featured,
            (std::vector<std::string>{"presupuesto-mensual", "factura", "inventario", "lista-tareas", "calificaciones"}));
  // Positions count from 0 in the id list above: 7 is "nomina", 8 "flujo-caja", 13
  // "calificaciones" and 15 "lista-compra". A new entry in the middle shifts them.
  EXPECT_EQ(list[8].category, "negocio");
  EXPECT_EQ(list[7].title, "Nómina sencilla");
  EXPECT_EQ(list[13].description,
            "Notas por alumno con promedio, aprobado/reprobado según la nota mínima y resumen del grupo.");
  EXPECT_EQ(list[15].category, "personal");

  std::vector<std::string> categories;
  for (const TemplateCategory& category : templateCategories()) {
    // Id and label are joined into one string, so a failure shows both of them and the order
    // together.
    categories.push_back(std::string(category.id) + "=" + std::string(category.label));
  }
  EXPECT_EQ(categories, (std::vector<std::string>{"finanzas=Finanzas personales", "negocio=Negocio",
                                                  "planificacion=Planificación", "academico=Académico",
                                                  "personal=Personal"}));
}

TEST(TemplateCatalogue, LookupsAreExact) {
  ASSERT_NE(findTemplate("factura"), nullptr);
  // The lookup returns a pointer into the catalogue itself, not to a copy, so `templateCatalog`
  // must return the same storage on each call.
  EXPECT_EQ(findTemplate("factura"), &templateCatalog()[3]);
  // Ids are compared byte by byte. Unlike cell addresses, they are neither trimmed nor matched
  // regardless of case, and a prefix is not enough.
  for (const char* id : {"Factura", " factura", "factura ", "", "factur"}) EXPECT_EQ(findTemplate(id), nullptr) << id;
  EXPECT_EQ(unknownTemplateMessage("abc"), "Plantilla desconocida: abc");
  EXPECT_EQ(unknownTemplateMessage(""), "Plantilla desconocida: ");
  const auto missing = generateTemplateDocument("Factura", TemplateDate{2025, 3, 15}, "t");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Plantilla desconocida: Factura");
  // Here the timestamp argument is left out, and the failure carries the same message as the
  // document generator's.
  EXPECT_EQ(workbookFromTemplate("abc", TemplateDate{2025, 3, 15}).message(), "Plantilla desconocida: abc");
}

TEST(TemplateCatalogue, DocumentOfATemplate) {
  const auto document = generateTemplateDocument("inventario", TemplateDate{2025, 3, 15}, "2025-03-15T10:00:00.000Z");
  ASSERT_TRUE(document.ok()) << document.message();
  const Json& doc = document.value();
  std::vector<std::string> keys;
  for (const auto& member : doc.members()) keys.push_back(member.first);
  // The key order is compared too, since the members are listed as stored.
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "app", "locale", "name", "createdAt", "modifiedAt", "sheets",
                                            "charts", "definedNames", "activeSheetId"}));
  EXPECT_EQ(doc["version"].asNumber(0), 1);
  EXPECT_EQ(doc["app"].stringValue(), "brivane-excel");
  EXPECT_EQ(doc["locale"].stringValue(), "es-ES");
  // The document name is a generic file name, taken from neither the id nor the title of the
  // template.
  EXPECT_EQ(doc["name"].stringValue(), "Libro1.xlsx");
  EXPECT_EQ(doc["createdAt"].stringValue(), "2025-03-15T10:00:00.000Z");
  EXPECT_EQ(doc["modifiedAt"].stringValue(), "2025-03-15T10:00:00.000Z");
  // An assertion, because the checks below index the first sheet.
  ASSERT_EQ(doc["sheets"].size(), 1u);
  EXPECT_EQ(doc["sheets"].at(0)["id"].stringValue(), "s1");
  EXPECT_EQ(doc["sheets"].at(0)["name"].stringValue(), "Inventario");
  EXPECT_EQ(doc["charts"].dump(-1), "[]");
  EXPECT_EQ(doc["definedNames"].dump(-1), "{}");
  EXPECT_EQ(doc["activeSheetId"].stringValue(), "s1");

  // The same template, date and timestamp give the same document.
  const auto again = generateTemplateDocument("inventario", TemplateDate{2025, 3, 15}, "2025-03-15T10:00:00.000Z");
  // Comparing the full text would expose a clock read or an unstable order anywhere in the
  // generation.
  EXPECT_EQ(again.value().dump(-1), doc.dump(-1));
}

TEST(TemplateCatalogue, EmptyBookAndEmptyTimestamp) {
  TemplateBook book(TemplateDate{2025, 3, 15});
  // A book without sheets still gives a document with one, so that `activeSheetId` has something
  // to point to.
  const Json doc = toJsonDocument(book, "");
  ASSERT_EQ(doc["sheets"].size(), 1u);
  EXPECT_EQ(doc["sheets"].at(0)["name"].stringValue(), "Hoja1");
  EXPECT_EQ(doc["activeSheetId"].stringValue(), "s1");
  const std::string created = doc["createdAt"].stringValue();
  // An empty timestamp is filled in at run time, so only the shape can be checked: 24 characters,
  // as in "2025-03-15T10:00:00.000Z".
  EXPECT_EQ(created.size(), 24u);
  EXPECT_TRUE(created.ends_with("Z"));
  // Both members must come from a single value, because two separate clock reads could differ by a
  // millisecond.
  EXPECT_EQ(doc["modifiedAt"].stringValue(), created);
}

TEST(TemplateCatalogue, EveryTemplateReadsBackAsAWorkbook) {
  for (const TemplateEntry& entry : templateCatalog()) {
    // Without a builder generation would quietly give the blank "Hoja1" book.
    ASSERT_NE(entry.build, nullptr) << entry.id;
    // A day in mid-month, a leap day and the last day of a year. Builders that step forward from
    // the date cross a month end on the second and a year end on the third.
    for (const TemplateDate date : {TemplateDate{2025, 3, 15}, TemplateDate{2024, 2, 29}, TemplateDate{2030, 12, 31}}) {
      auto workbook = workbookFromTemplate(entry.id, date, "2025-03-15T10:00:00.000Z");
      // Ends the whole test at the first template that fails, because the value may not be read
      // without a result. The message names the template.
      ASSERT_TRUE(workbook.ok()) << entry.id << ": " << workbook.message();
      EXPECT_GE(workbook.value().sheetCount(), 1u) << entry.id;
      // The timestamp has to survive the trip through the JSON document as the same text.
      EXPECT_EQ(workbook.value().createdAt, "2025-03-15T10:00:00.000Z") << entry.id;
    }
  }
}

}  // namespace
}  // namespace brivane::templates
