// The presets are written as the members each one has, in order, from a few shared pieces (fills,
// borders, the total and parameter families); a sheet turns a name into an index of its own table.
#include "templates/style_presets.h"

#include <stdexcept>

#include "model/json_merge.h"
#include "model/style_table.h"
#include "templates/template_book.h"

namespace brivane::templates {
namespace {

using core::Json;

// The fill, border and alignment pieces are functions, not shared constants, so each preset
// receives its own Json value and can be moved into the list.
Json solid(const char* colour) { return Json{{"type", "solid"}, {"color", colour}}; }
Json thin(const char* colour) { return Json{{"style", "thin"}, {"color", colour}}; }

// One colour goes to all four sides. gridBorder uses a darker grey than lightBorder, which sets
// headers and parameter cells apart from the data cells.
Json allSides(const char* colour) {
  return Json{{"top", thin(colour)}, {"bottom", thin(colour)}, {"left", thin(colour)}, {"right", thin(colour)}};
}
Json gridBorder() { return allSides("#BFBFBF"); }
Json lightBorder() { return allSides("#D9D9D9"); }
// The double line at the bottom marks a total. The top line has the grid grey, while the sides
// have the light grey of the data cells above, so the columns line up visually.
Json totalBorder() {
  return Json{{"top", thin("#BFBFBF")},
              {"bottom", Json{{"style", "double"}, {"color", "#BFBFBF"}}},
              {"left", thin("#D9D9D9")},
              {"right", thin("#D9D9D9")}};
}
Json bold() { return Json{{"bold", true}}; }
Json centred() { return Json{{"h", "center"}}; }

// {"numFmt": code} (when a code is given) followed by the members of the rest, in order.
Json withFormat(const char* code, const Json& rest) {
  // The format is set before the other members are copied, so "numFmt" comes first in the object.
  // Without a code there is no "numFmt" member at all, and the number format comes from the
  // default cell style that addStyle lays underneath.
  Json style = Json::object();
  if (code != nullptr) style.set("numFmt", code);
  for (const auto& [key, value] : rest.members()) style.set(key, value);
  return style;
}

// With a null code this is the plain "total" preset, which the table blocks also use for the label
// and for total cells without a figure. A change here reaches all six total presets.
Json totalFamily(const char* code) {
  return withFormat(code, Json{{"font", bold()}, {"fill", solid("#F2F2F2")}, {"border", totalBorder()}});
}
Json parameterFamily(const char* code) {
  return withFormat(code, Json{{"fill", solid("#FFF2CC")}, {"border", gridBorder()}, {"align", centred()}});
}
// A data cell: a number format (or none) over the light border, with optional alignment.
Json dataCell(const char* code, Json align = Json()) {
  // The default argument is a null Json, meaning no alignment was asked for. The kind test keeps
  // that null from being stored as an "align" member; withFormat(nullptr, ...) likewise leaves out
  // "numFmt", so "texto" consists of a border alone.
  Json style = withFormat(code, Json{{"border", lightBorder()}});
  if (align.kind() != Json::Kind::Null) style.set("align", std::move(align));
  return style;
}

// The function-local static is built on the first lookup and is never changed afterwards. That is
// what lets findStylePreset and stylePreset hand out pointers and references into it that outlive
// the call.
const std::vector<StylePreset>& presetList() {
  static const std::vector<StylePreset> presets = buildStylePresets();
  return presets;
}

}  // namespace

// Each call builds a new list; name lookups go through presetList, which keeps one. The names are
// the keys used by StyleRef::named and by the kind tables of the table blocks, so renaming one
// here makes those calls throw at run time, not at compile time.
std::vector<StylePreset> buildStylePresets() {
  const Json dayAlign{{"h", "left"}, {"v", "top"}};
  const Json bandAlign{{"h", "left"}, {"v", "middle"}, {"indent", 1}};
  std::vector<StylePreset> list;
  // The number matches the add calls below and only avoids reallocation. A further preset would
  // still work, but the counts stated in the header would need to follow.
  list.reserve(39);
  // Names are not checked for duplicates. The lookup stops at the first match, so a second entry
  // with the same name could not be reached.
  const auto add = [&list](const char* name, Json style) { list.emplace_back(name, std::move(style)); };
  add("titulo", Json{{"font", Json{{"bold", true}, {"size", 16}, {"color", "#FFFFFF"}}},
                     {"fill", solid("#107C41")},
                     {"align", bandAlign}});
  add("subtitulo", Json{{"font", Json{{"italic", true}, {"size", 10}, {"color", "#595959"}}}, {"align", bandAlign}});
  add("cabecera", Json{{"font", bold()},
                       {"fill", solid("#E2EFDA")},
                       {"border", gridBorder()},
                       {"align", Json{{"h", "center"}, {"v", "middle"}, {"wrap", true}}}});
  add("cabeceraFecha", withFormat("dd/mm", Json{{"font", bold()},
                                                {"fill", solid("#E2EFDA")},
                                                {"border", gridBorder()},
                                                {"align", Json{{"h", "center"}, {"v", "middle"}}}}));
  add("seccion", Json{{"font", Json{{"bold", true}, {"color", "#107C41"}}},
                      {"fill", solid("#F2F2F2")},
                      {"border", lightBorder()}});
  add("etiqueta", Json{{"font", bold()}});
  add("etiquetaDer", Json{{"font", bold()}, {"align", Json{{"h", "right"}}}});
  add("nota", Json{{"font", Json{{"italic", true}, {"size", 9}, {"color", "#595959"}}}});
  add("grande", Json{{"font", Json{{"bold", true}, {"size", 14}}}});
  add("texto", dataCell(nullptr));
  add("centro", dataCell(nullptr, centred()));
  // The codes use Spanish notation: "." groups thousands and "," starts the decimals, so 1234.5 is
  // shown as $ 1.234,50. Year letters are Spanish too, as in "dd/mm/aaaa".
  add("moneda", dataCell("$ #.##0,00"));
  add("moneda0", dataCell("$ #.##0"));
  add("entero", dataCell("#.##0"));
  add("numero", dataCell("#.##0,00"));
  // This is a bordered data cell with one decimal, chosen by the column kind "nota". The preset
  // "nota" is something else: a small italic font without border or format.
  add("nota1", dataCell("0,0", centred()));
  add("pct", dataCell("0,00%"));
  add("pct0", dataCell("0%", centred()));
  add("fecha", dataCell("dd/mm/aaaa", centred()));
  add("hora", withFormat("hh:mm", Json{{"font", bold()},
                                       {"fill", solid("#F2F2F2")},
                                       {"border", lightBorder()},
                                       {"align", Json{{"h", "center"}, {"v", "middle"}}}}));
  add("gantt", Json{{"fill", solid("#70AD47")}, {"border", lightBorder()}});
  // The "Libre" presets have neither border nor fill, for figures that stand outside a table, such
  // as the subtotal and VAT lines of addTotalsWithVat.
  add("monedaLibre", Json{{"numFmt", "$ #.##0,00"}});
  add("monedaGrande", Json{{"numFmt", "$ #.##0,00"}, {"font", Json{{"bold", true}, {"size", 12}}}});
  add("pctLibre", Json{{"numFmt", "0%"}, {"align", centred()}});
  add("fechaLibre", Json{{"numFmt", "dd/mm/aaaa"}});
  add("enteroLibre", Json{{"numFmt", "#.##0"}});
  add("parametro", parameterFamily(nullptr));
  add("parametroPct", parameterFamily("0%"));
  add("parametroNota", parameterFamily("0,0"));
  add("total", totalFamily(nullptr));
  add("totalMoneda", totalFamily("$ #.##0,00"));
  add("totalMoneda0", totalFamily("$ #.##0"));
  add("totalEntero", totalFamily("#.##0"));
  add("totalNumero", totalFamily("#.##0,00"));
  add("totalPct", totalFamily("0,00%"));
  add("dia", Json{{"font", Json{{"size", 10}}}, {"border", lightBorder()}, {"align", dayAlign}});
  add("diaHoy", Json{{"font", Json{{"size", 10}, {"bold", true}, {"color", "#107C41"}}},
                     {"fill", solid("#E2EFDA")},
                     {"border", lightBorder()},
                     {"align", dayAlign}});
  add("diaFuera", Json{{"fill", solid("#FAFAFA")}, {"border", lightBorder()}});
  add("firma", Json{{"border", Json{{"top", thin("#000000")}}}, {"align", centred()}});
  return list;
}

// The scan is linear, but TemplateSheet::styleId caches its result, so a sheet pays for it once
// per preset name.
const Json* findStylePreset(std::string_view name) {
  for (const StylePreset& preset : presetList()) {
    if (preset.first == name) return &preset.second;
  }
  return nullptr;
}

const Json& stylePreset(std::string_view name) {
  const Json* preset = findStylePreset(name);
  if (preset == nullptr) throw std::invalid_argument("Preset de estilo desconocido: " + std::string(name));
  return *preset;
}

// Styles are compared after merging, so a partial style and one that spells out the defaults end
// up at the same index. A null style is treated as an empty object and gives the default style,
// which the constructor registered at index 0.
std::int32_t TemplateSheet::addStyle(const Json& style) {
  static const Json kDefault = model::defaultCellStyle();
  Json merged = core::mergeJson(kDefault, style.kind() == Json::Kind::Null ? Json::object() : style);
  // The key must be taken before merged is moved into the table below.
  std::string key = core::canonicalJson(merged);
  if (const auto found = styleIndex.find(key); found != styleIndex.end()) return found->second;
  const auto index = static_cast<std::int32_t>(styles.size());
  styles.push_back(std::move(merged));
  styleIndex.emplace(std::move(key), index);
  return index;
}

// An unknown name throws inside stylePreset before anything is added, so neither the style table
// nor the cache changes.
std::int32_t TemplateSheet::styleId(std::string_view name) {
  const std::string key(name);
  if (const auto found = presetCache.find(key); found != presetCache.end()) return found->second;
  const std::int32_t index = addStyle(stylePreset(name));
  presetCache.emplace(key, index);
  return index;
}

}  // namespace brivane::templates
