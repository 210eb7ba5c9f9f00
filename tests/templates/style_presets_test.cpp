// The named styles and the per-sheet style table they enter.
#include "templates/style_presets.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "templates/template_book.h"

namespace brivane::templates {
namespace {

using core::Json;

// Checks the named presets by themselves and then how they enter a sheet's style table. A preset
// is a partial style looked up by its exact name; adding one to a sheet fills it out from the
// default at index 0 and returns the index of an equal entry, or of a new one at the end. Cells
// refer to styles by that index, so the numbers belong to one sheet and depend on the order of
// use.
TEST(StylePresets, NamesInOrder) {
  std::vector<std::string> names;
  for (const auto& preset : buildStylePresets()) names.push_back(preset.first);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "titulo",      "subtitulo",    "cabecera",     "cabeceraFecha", "seccion",      "etiqueta",
                       "etiquetaDer", "nota",         "grande",       "texto",         "centro",       "moneda",
                       "moneda0",     "entero",       "numero",       "nota1",         "pct",          "pct0",
                       "fecha",       "hora",         "gantt",        "monedaLibre",   "monedaGrande", "pctLibre",
                       "fechaLibre",  "enteroLibre",  "parametro",    "parametroPct",  "parametroNota", "total",
                       "totalMoneda", "totalMoneda0", "totalEntero",  "totalNumero",   "totalPct",     "dia",
                       "diaHoy",      "diaFuera",     "firma"}));
}

TEST(StylePresets, StylesBuiltFromSharedPieces) {
  const std::string grid = R"({"top":{"style":"thin","color":"#BFBFBF"},"bottom":{"style":"thin","color":"#BFBFBF"},)"
                           R"("left":{"style":"thin","color":"#BFBFBF"},"right":{"style":"thin","color":"#BFBFBF"}})";
  const std::string light = R"({"top":{"style":"thin","color":"#D9D9D9"},"bottom":{"style":"thin","color":"#D9D9D9"},)"
                            R"("left":{"style":"thin","color":"#D9D9D9"},"right":{"style":"thin","color":"#D9D9D9"}})";
  // The total border mixes the other two: top and bottom take the darker grid colour, with a
  // double line below, and the sides take the lighter one.
  const std::string total = R"({"top":{"style":"thin","color":"#BFBFBF"},"bottom":{"style":"double","color":"#BFBFBF"},)"
                            R"("left":{"style":"thin","color":"#D9D9D9"},"right":{"style":"thin","color":"#D9D9D9"}})";
  // The comparison is on compact text, so member order counts: "titulo" lists bold before size and
  // "diaHoy" size before bold. Rebuilding a preset with the same members in another order would
  // fail here.
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"titulo", R"({"font":{"bold":true,"size":16,"color":"#FFFFFF"},"fill":{"type":"solid","color":"#107C41"},)"
                 R"("align":{"h":"left","v":"middle","indent":1}})"},
      {"cabeceraFecha", R"({"numFmt":"dd/mm","font":{"bold":true},"fill":{"type":"solid","color":"#E2EFDA"},)"
                        R"("border":)" + grid + R"(,"align":{"h":"center","v":"middle"}})"},
      {"fecha", R"({"numFmt":"dd/mm/aaaa","border":)" + light + R"(,"align":{"h":"center"}})"},
      {"hora", R"({"numFmt":"hh:mm","font":{"bold":true},"fill":{"type":"solid","color":"#F2F2F2"},"border":)" + light +
                   R"(,"align":{"h":"center","v":"middle"}})"},
      {"parametroPct", R"({"numFmt":"0%","fill":{"type":"solid","color":"#FFF2CC"},"border":)" + grid +
                           R"(,"align":{"h":"center"}})"},
      {"total", R"({"font":{"bold":true},"fill":{"type":"solid","color":"#F2F2F2"},"border":)" + total + "}"},
      {"totalMoneda", R"({"numFmt":"$ #.##0,00","font":{"bold":true},"fill":{"type":"solid","color":"#F2F2F2"},)"
                      R"("border":)" + total + "}"},
      {"diaHoy", R"({"font":{"size":10,"bold":true,"color":"#107C41"},"fill":{"type":"solid","color":"#E2EFDA"},)"
                 R"("border":)" + light + R"(,"align":{"h":"left","v":"top"}})"},
      {"firma", R"({"border":{"top":{"style":"thin","color":"#000000"}},"align":{"h":"center"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(stylePreset(c.name).dump(-1), c.json) << c.name;
}

TEST(StylePresets, UnknownNamesAreCaseSensitive) {
  // The two lookups differ on an unknown name: findStylePreset returns null and stylePreset
  // throws.
  EXPECT_NE(findStylePreset("total"), nullptr);
  EXPECT_EQ(findStylePreset("Total"), nullptr);
  try {
    stylePreset("Total");
    // Reached only if stylePreset returns normally. FAIL() records the failure and leaves the
    // test, so the catch block does not hide it.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Preset de estilo desconocido: Total");
  }
}

TEST(SheetStyles, PresetsTakeTheNextIndexOfEachSheet) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& one = book.addSheet("Uno");
  // The reference to the first sheet is used again after this call, so adding a sheet must not
  // move those already in the book.
  TemplateSheet& two = book.addSheet("Dos");
  EXPECT_EQ(one.styleId("texto"), 1);
  EXPECT_EQ(one.styleId("centro"), 2);
  // "centro" is 2 in the first sheet but 1 here, because the second sheet numbers its styles from
  // its own first use.
  EXPECT_EQ(two.styleId("centro"), 1);
  EXPECT_EQ(two.styleId("texto"), 2);
  EXPECT_EQ(one.styleId("total"), 3);
  EXPECT_EQ(one.styleId("total"), 3);
  // The default plus three presets; asking for "total" twice added one entry.
  EXPECT_EQ(one.styles.size(), 4u);
}

TEST(SheetStyles, EqualStylesShareAnIndex) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  EXPECT_EQ(sheet.addStyle(Json::object()), 0);
  // A null value counts as an empty style, and both resolve to the default.
  EXPECT_EQ(sheet.addStyle(Json()), 0);
  EXPECT_EQ(sheet.addStyle(sheet.styles[0]), 0);
  EXPECT_EQ(sheet.addStyle(Json{{"font", Json{{"size", 11}}}}), 0);  // equal to the default's member
  const std::int32_t label = sheet.addStyle(stylePreset("etiqueta"));
  // The name was not used on this sheet before, yet it gets the index of the style added directly,
  // because equality is decided by content.
  EXPECT_EQ(sheet.styleId("etiqueta"), label);
  // Member order does not matter.
  const std::int32_t a = sheet.addStyle(Json{{"numFmt", "0%"}, {"font", Json{{"italic", true}}}});
  const std::int32_t b = sheet.addStyle(Json{{"font", Json{{"italic", true}}}, {"numFmt", "0%"}});
  EXPECT_EQ(a, b);
  // The default, "etiqueta" and the italic percentage style; the four calls that matched the
  // default added nothing.
  EXPECT_EQ(sheet.styles.size(), 3u);
}

TEST(SheetStyles, UnknownPresetChangesNothing) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  // The name has to be resolved before the table or the cache is touched, so a failed call leaves
  // the default as the sole style and no cached name.
  EXPECT_THROW(sheet.styleId("Total"), std::invalid_argument);
  EXPECT_EQ(sheet.styles.size(), 1u);
  EXPECT_TRUE(sheet.presetCache.empty());
}

TEST(SheetStyles, SignatureBorderKeepsTheDefaultOtherSides) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  const Json& firma = sheet.styles[sheet.styleId("firma")];
  // The preset sets the top side alone. Filling out works inside the border object too, so the
  // other sides come from the default as null and are not lost; the font name below arrives the
  // same way.
  EXPECT_EQ(firma["border"].dump(-1),
            R"({"top":{"style":"thin","color":"#000000"},"bottom":null,"left":null,"right":null,"diagonal":null})");
  EXPECT_EQ(firma["font"]["name"].stringValue(), "Aptos");
  EXPECT_EQ(firma["align"]["h"].stringValue(), "center");
}

}  // namespace
}  // namespace brivane::templates
