#include "model/workbook.h"

#include <gtest/gtest.h>

#include <set>

namespace brivane::model {
namespace {

std::string failureOf(const core::Result<Sheet*>& r) { return r.ok() ? "<success>" : r.message(); }

std::vector<std::string> namesOf(const Workbook& workbook) {
  std::vector<std::string> names;
  for (const Sheet* sheet : workbook.sheets()) names.push_back(sheet->name);
  return names;
}

TEST(Workbook, NewWorkbook) {
  Workbook workbook("x");
  EXPECT_EQ(workbook.name, "x");
  EXPECT_EQ(workbook.locale, "es-ES");
  EXPECT_EQ(workbook.createdAt.size(), 24u);
  EXPECT_EQ(workbook.createdAt, workbook.modifiedAt);
  EXPECT_EQ(workbook.charts.dump(-1), "[]");
  EXPECT_EQ(workbook.definedNames.dump(-1), "{}");
  EXPECT_EQ(workbook.extra.dump(-1), "{}");
  EXPECT_EQ(workbook.sheetCount(), 0u);
  EXPECT_EQ(workbook.activeSheet(), nullptr);
  EXPECT_FALSE(workbook.activeSheetId);
  EXPECT_NE(workbook.bus, nullptr);
  EXPECT_EQ(workbook.sheetIdCounter, 0u);
}

TEST(Workbook, BlankWorkbookAndGeneratedNames) {
  Workbook workbook = makeBlankWorkbook("libro");
  EXPECT_EQ(namesOf(workbook), (std::vector<std::string>{"Hoja1", "Hoja2", "Hoja3"}));
  EXPECT_EQ(workbook.sheetAt(2)->id, "s3");
  EXPECT_EQ(workbook.activeSheet()->name, "Hoja1");
  for (Sheet* sheet : workbook.sheets()) EXPECT_EQ(sheet->bus, workbook.bus.get());

  auto fourth = workbook.addSheet();
  ASSERT_TRUE(fourth.ok());
  EXPECT_EQ(fourth.value()->name, "Hoja4");
  EXPECT_EQ(fourth.value()->id, "s4");

  workbook.noteSheetId("s10");
  EXPECT_EQ(workbook.nextSheetId(), "s11");

  struct Case {
    std::vector<std::string> existing;
    const char* generated;
  };
  const Case cases[] = {
      {{"Hoja1", "Hoja3"}, "Hoja4"},
      {{"Hoja2"}, "Hoja3"},
      {{"Datos"}, "Hoja2"},
      {{"HOJA2", "hoja3"}, "Hoja4"},
      {{}, "Hoja1"},
  };
  for (const auto& c : cases) {
    Workbook other("o");
    for (const auto& name : c.existing) ASSERT_TRUE(other.addSheet(name).ok());
    auto added = other.addSheet(std::nullopt);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added.value()->name, c.generated);
  }
}

TEST(Workbook, SheetNameRules) {
  Workbook workbook("x");
  auto ventas = workbook.addSheet("  Ventas  ");
  ASSERT_TRUE(ventas.ok());
  EXPECT_EQ(ventas.value()->name, "Ventas");
  EXPECT_EQ(workbook.activeSheetId, ventas.value()->id);

  const std::string astral16 = [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "\xF0\x9F\x98\x80";
    return s;
  }();
  struct Case {
    std::string name;
    const char* message;
  };
  const Case cases[] = {
      {"ventas", "Ya existe una hoja llamada \"ventas\""},
      {"\xE2\x80\x83VENTAS", "Ya existe una hoja llamada \"VENTAS\""},
      {"", "El nombre de la hoja no puede estar vacío"},
      {"   ", "El nombre de la hoja no puede estar vacío"},
      {"\xEF\xBB\xBF\xC2\xA0", "El nombre de la hoja no puede estar vacío"},
      {std::string(32, 'a'), "El nombre de la hoja no puede superar 31 caracteres"},
      {astral16, "El nombre de la hoja no puede superar 31 caracteres"},
      {"a:b", "El nombre de la hoja contiene caracteres no permitidos: \\ / ? * [ ] :"},
      {"a[1]", "El nombre de la hoja contiene caracteres no permitidos: \\ / ? * [ ] :"},
      {"'x", "El nombre de la hoja no puede empezar ni terminar con un apóstrofo"},
      {"x'", "El nombre de la hoja no puede empezar ni terminar con un apóstrofo"},
      {"hiStory", "El nombre de hoja \"History\" está reservado"},
      {" HISTORY ", "El nombre de hoja \"History\" está reservado"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(workbook.addSheet(c.name)), c.message) << c.name;
  EXPECT_EQ(workbook.sheetCount(), 1u);

  EXPECT_TRUE(workbook.addSheet(std::string(31, 'a')).ok());
  EXPECT_TRUE(workbook.addSheet("it's").ok());
  EXPECT_TRUE(workbook.addSheet("Histories").ok());
  auto bad = workbook.addSheet("a\xFF" "b");  // a malformed byte reads as U+FFFD and is kept
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad.value()->name, "a\xEF\xBF\xBD" "b");
  EXPECT_TRUE(workbook.addSheet("ÁRBOL").ok());
  EXPECT_EQ(failureOf(workbook.addSheet("árbol")), "Ya existe una hoja llamada \"árbol\"");
}

TEST(Workbook, ValidateWithExcludedSheet) {
  Workbook workbook = makeBlankWorkbook("x");
  const std::string id = workbook.sheetAt(0)->id;
  auto own = workbook.validateSheetName("HOJA1", id);
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own.value(), "HOJA1");
  EXPECT_FALSE(workbook.validateSheetName("HOJA1", "").ok());
  EXPECT_FALSE(workbook.validateSheetName("Hoja2", id).ok());
}

TEST(Workbook, AdoptingSheets) {
  Workbook workbook = makeBlankWorkbook("x");
  EXPECT_THROW(workbook.adoptSheet(nullptr), std::invalid_argument);

  Sheet* dup = workbook.adoptSheet(std::make_unique<Sheet>("s2", "Otra"));
  EXPECT_EQ(dup->id, "s4");
  Sheet* noId = workbook.adoptSheet(std::make_unique<Sheet>("", "Sin id"));
  EXPECT_EQ(noId->id, "s5");
  Sheet* far = workbook.adoptSheet(std::make_unique<Sheet>("s40", "hoja1"));  // names are taken as they come
  EXPECT_EQ(far->id, "s40");
  EXPECT_EQ(far->bus, workbook.bus.get());
  EXPECT_EQ(workbook.nextSheetId(), "s41");
  EXPECT_EQ(workbook.activeSheet()->name, "Hoja1");

  for (const char* ignored : {"s", "s1a", "S50", "t60", "s99999999999999999999", "s-7", ""}) workbook.noteSheetId(ignored);
  EXPECT_EQ(workbook.nextSheetId(), "s42");
  workbook.noteSheetId("s007");
  EXPECT_EQ(workbook.nextSheetId(), "s43");
}

// A file may carry the largest 64-bit id; the counter must not wrap into ids that exist.
TEST(Workbook, GeneratedIdsNeverWrapOrCollide) {
  Workbook workbook("x");
  workbook.adoptSheet(std::make_unique<Sheet>("s1", "A"));
  workbook.adoptSheet(std::make_unique<Sheet>("s18446744073709551615", "B"));
  EXPECT_EQ(workbook.sheetIdCounter, 18446744073709551615ULL);
  workbook.adoptSheet(std::make_unique<Sheet>("s2", "C"));
  std::set<std::string> ids;
  for (const Sheet* sheet : workbook.sheets()) ids.insert(sheet->id);
  for (int i = 0; i < 5; ++i) {
    auto added = workbook.addSheet();
    ASSERT_TRUE(added.ok());
    const std::string& id = added.value()->id;
    EXPECT_NE(id, "s0");
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
  EXPECT_EQ(workbook.sheetIdCounter, 18446744073709551615ULL);
  EXPECT_TRUE(ids.count("s3"));

  // Ids placed without noting them are not generated again either.
  Workbook placed("y");
  placed.insertSheet(std::make_unique<Sheet>("s1", "A"), 0);
  placed.insertSheet(std::make_unique<Sheet>("s2", "B"), 0);
  EXPECT_EQ(placed.nextSheetId(), "s3");
  EXPECT_EQ(placed.sheetAt(0)->name, "B");
}

// Adopting a list at once gives every sheet the id adopting them one by one gives, also when ids repeat,
// are missing, collide with generated ones or reach the counter's end.
TEST(Workbook, AdoptingAListIsAdoptingEachInTurn) {
  const std::vector<std::vector<std::string>> lists = {
      {"s2", "", "s2", "s4", "s3", "", "s40", "s5", "s5", ""},
      {"", "", "s1", "s1", "s2", "x", "x", ""},
      {"s18446744073709551615", "s1", "", "s2", "s18446744073709551615", "", "s3"},
  };
  for (const auto& ids : lists) {
    Workbook one = makeBlankWorkbook("x");
    Workbook many = makeBlankWorkbook("x");
    std::vector<std::unique_ptr<Sheet>> sheets;
    for (const std::string& id : ids) {
      one.adoptSheet(std::make_unique<Sheet>(id, "n"));
      sheets.push_back(std::make_unique<Sheet>(id, "n"));
    }
    many.adoptSheets(std::move(sheets));
    ASSERT_EQ(many.sheetCount(), one.sheetCount());
    for (std::size_t i = 0; i < one.sheetCount(); ++i) {
      EXPECT_EQ(many.sheetAt(i)->id, one.sheetAt(i)->id) << i;
      EXPECT_EQ(many.sheetAt(i)->bus, many.bus.get());
    }
    EXPECT_EQ(many.sheetIdCounter, one.sheetIdCounter);
    EXPECT_EQ(many.nextSheetId(), one.nextSheetId());
  }
  Workbook workbook("x");
  std::vector<std::unique_ptr<Sheet>> withNull;
  withNull.push_back(std::make_unique<Sheet>("s1", "A"));
  withNull.push_back(nullptr);
  EXPECT_THROW(workbook.adoptSheets(std::move(withNull)), std::invalid_argument);
  EXPECT_EQ(workbook.sheetCount(), 0u);
}

TEST(Workbook, LookupsAndActiveSheet) {
  Workbook workbook = makeBlankWorkbook("x");
  EXPECT_EQ(workbook.findSheetByName(" hoja2 "), workbook.sheetAt(1));
  EXPECT_EQ(workbook.findSheetByName("HOJA3"), workbook.sheetAt(2));
  EXPECT_EQ(workbook.findSheetByName("Hoja9"), nullptr);
  EXPECT_EQ(workbook.findSheetById("S1"), nullptr);
  EXPECT_EQ(workbook.findSheetById("s2"), workbook.sheetAt(1));
  EXPECT_EQ(workbook.indexOfSheet("s3"), 2u);
  EXPECT_FALSE(workbook.indexOfSheet("s9"));

  auto failed = workbook.setActiveSheet("nope");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "No existe la hoja con id \"nope\"");
  EXPECT_EQ(workbook.activeSheet(), workbook.sheetAt(0));
  EXPECT_TRUE(workbook.setActiveSheet("s3").ok());
  EXPECT_EQ(workbook.activeSheet(), workbook.sheetAt(2));
  workbook.activeSheetId = "gone";
  EXPECT_EQ(workbook.activeSheet(), workbook.sheetAt(0));

  try {
    workbook.sheetAt(3);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Workbook::sheetAt: index out of range");
  }
}

// Sheets are found by their folded names however the list came to be, and names written in place after
// the workbook took the sheet are followed too.
TEST(Workbook, FindingSheetsByNameFollowsTheListAndTheNames) {
  Workbook workbook("x");
  workbook.adoptSheet(std::make_unique<Sheet>("", "Ventas"));
  EXPECT_EQ(workbook.findSheetByName("VENTAS"), workbook.sheetAt(0));  // the first look-up indexes the names
  workbook.adoptSheet(std::make_unique<Sheet>("", "ventas"));           // a reader's repeat, taken as it is
  workbook.adoptSheet(std::make_unique<Sheet>("", "Árbol Ñandú"));
  ASSERT_TRUE(workbook.addSheet("Resumen").ok());
  Sheet* inserted = workbook.insertSheet(std::make_unique<Sheet>("s9", "Primera"), 0);

  struct Case {
    const char* query;
    std::ptrdiff_t index;  // -1: none
  };
  const Case cases[] = {
      {"ventas", 1},         {"\u00A0Ventas\t", 1}, {"árbol ñandú", 3}, {"ÁRBOL ÑANDÚ", 3},
      {"resumen", 4},        {"primera", 0},        {"Hoja1", -1},      {"", -1},
  };
  for (const Case& c : cases) {
    Sheet* expected = c.index < 0 ? nullptr : workbook.sheetAt(static_cast<std::size_t>(c.index));
    EXPECT_EQ(workbook.findSheetByName(c.query), expected) << c.query;
  }
  EXPECT_EQ(inserted, workbook.sheetAt(0));

  // Renamed in place: found under the new name only, and the name it left goes to the next sheet that has it.
  workbook.sheetAt(1)->name = "Gastos";
  EXPECT_EQ(workbook.findSheetByName("gastos"), workbook.sheetAt(1));
  EXPECT_EQ(workbook.findSheetByName("ventas"), workbook.sheetAt(2));
  workbook.sheetAt(2)->name = "Cobros";
  EXPECT_EQ(workbook.findSheetByName("ventas"), nullptr);
  EXPECT_EQ(workbook.findSheetByName("COBROS"), workbook.sheetAt(2));
  // Names given in place are what new names are checked against.
  EXPECT_FALSE(workbook.validateSheetName("cobros", "").ok());
  EXPECT_TRUE(workbook.validateSheetName("Ventas", "").ok());
}

// A file may keep blanks at the ends of a sheet's name: a name asked as the sheet has it, blanks
// included, finds that sheet; the blanks around a name asked are trimmed only when no sheet has the name
// as asked. Sheets "Datos " and "Datos" are two sheets, each found by its own name.
TEST(Workbook, NamesWithBlanksAtTheirEndsAreFoundAsStored) {
  Workbook workbook("x");
  for (const char* name : {"Datos ", " Otra", "\u00A0Nbsp\u3000", "Resumen", "Resumen ", "  "}) {
    workbook.adoptSheet(std::make_unique<Sheet>("", name));
  }
  struct Case {
    const char* query;
    std::ptrdiff_t index;  // -1: none
  };
  const Case cases[] = {
      {"Datos ", 0},   {"DATOS ", 0},      {"Datos", -1},        {" Datos ", -1},      {" Otra", 1},
      {" otra", 1},    {"Otra", -1},       {"\u00A0nbsp\u3000", 2}, {"Nbsp", -1},        {"Resumen", 3},
      {"Resumen ", 4}, {" Resumen", 3},    {"Resumen  ", 3},     {"\tresumen\n", 3},   {"  ", 5},
      {"", -1},        {" ", -1},
  };
  for (const Case& c : cases) {
    Sheet* expected = c.index < 0 ? nullptr : workbook.sheetAt(static_cast<std::size_t>(c.index));
    EXPECT_EQ(workbook.findSheetByName(c.query), expected) << '"' << c.query << '"';
  }

  // Whether a name names a given sheet: through the workbook's look-up, or for a sheet alone as a
  // workbook of that sheet would find it.
  const Sheet& datos = *workbook.sheetAt(0);
  const Sheet& resumen = *workbook.sheetAt(3);
  EXPECT_TRUE(namesSheet("datos ", datos, &workbook));
  EXPECT_FALSE(namesSheet("Datos", datos, &workbook));
  EXPECT_TRUE(namesSheet(" Resumen", resumen, &workbook));
  EXPECT_FALSE(namesSheet("Resumen ", resumen, &workbook));  // the sheet "Resumen " has that name
  const Sheet alone("s1", "Resumen");
  for (const char* name : {"Resumen", "RESUMEN", " Resumen", "Resumen "}) {
    EXPECT_TRUE(namesSheet(name, alone, nullptr)) << name;
  }
  for (const char* name : {"Resume", "Otra", ""}) EXPECT_FALSE(namesSheet(name, alone, nullptr)) << name;
  const Sheet blank("s1", "Datos ");
  EXPECT_TRUE(namesSheet("DATOS ", blank, nullptr));
  EXPECT_FALSE(namesSheet("Datos", blank, nullptr));
}

// A name that is missing stays missing only while no sheet takes it: a miss is answered again after a
// sheet is renamed to it in place, after a whole sheet is moved over another, and after one is added.
TEST(Workbook, AMissingNameIsFoundOnceASheetHasIt) {
  Workbook workbook = makeBlankWorkbook("x");
  for (int round = 0; round < 2; ++round) EXPECT_EQ(workbook.findSheetByName("Falta"), nullptr);

  workbook.sheetAt(1)->name = "falta";
  EXPECT_EQ(workbook.findSheetByName("FALTA"), workbook.sheetAt(1));
  EXPECT_EQ(workbook.findSheetByName("hoja2"), nullptr);

  Sheet replacement("s7", "Otra");
  *workbook.sheetAt(2) = std::move(replacement);
  EXPECT_EQ(workbook.findSheetByName("otra"), workbook.sheetAt(2));
  EXPECT_EQ(workbook.findSheetByName("hoja3"), nullptr);

  EXPECT_EQ(workbook.findSheetByName("Nueva"), nullptr);
  ASSERT_TRUE(workbook.addSheet("Nueva").ok());
  EXPECT_EQ(workbook.findSheetByName("nueva"), workbook.sheetAt(3));
  workbook.insertSheet(std::make_unique<Sheet>("s9", "Antes"), 0);
  EXPECT_EQ(workbook.findSheetByName("antes"), workbook.sheetAt(0));
  EXPECT_EQ(workbook.findSheetByName("falta"), workbook.sheetAt(2));

  // A name written on a sheet of another workbook leaves this one's answers as they were.
  Workbook other = makeBlankWorkbook("y");
  other.sheetAt(0)->name = "Ajena";
  EXPECT_EQ(workbook.findSheetByName("ajena"), nullptr);
  EXPECT_EQ(other.findSheetByName("ajena"), other.sheetAt(0));
  EXPECT_EQ(workbook.findSheetByName("Hoja1"), workbook.sheetAt(1));
}

TEST(Workbook, EventsAndMoves) {
  Workbook workbook("x");
  int sheetEvents = 0;
  workbook.bus->subscribe("sheets:changed", [&](const Event& e) {
    EXPECT_TRUE(e.sheetId.empty());
    EXPECT_TRUE(e.ranges.empty());
    ++sheetEvents;
  });
  ASSERT_TRUE(workbook.addSheet("Uno").ok());
  EXPECT_FALSE(workbook.addSheet("uno").ok());
  workbook.adoptSheet(std::make_unique<Sheet>("", "Dos"));
  EXPECT_TRUE(workbook.setActiveSheet("s2").ok());
  EXPECT_EQ(sheetEvents, 1);

  Sheet* first = workbook.sheetAt(0);
  Workbook moved(std::move(workbook));
  EXPECT_EQ(moved.sheetAt(0), first);
  EXPECT_EQ(first->bus, moved.bus.get());
  int cellEvents = 0;
  moved.bus->subscribe("cell:changed", [&](const Event&) { ++cellEvents; });
  first->setCell(1, 1, Cell::number(1));
  EXPECT_EQ(cellEvents, 1);
}

TEST(Workbook, FoldAndTrim) {
  EXPECT_EQ(foldSheetName("ÁRBOL Ñ"), "árbol ñ");
  EXPECT_EQ(trimSheetName("\t\xE3\x80\x80 a b \n"), "a b");
}

}  // namespace
}  // namespace brivane::model
