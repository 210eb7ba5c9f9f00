// Workbooks built from the input bytes, opened in a Session: a few sheets of values and formulas, and
// defined names of both scopes whose formulas use cells, functions (volatile ones and those that read
// the using cell's position included) and each other, in chains, circles and repeated uses. Besides
// not crashing and finishing in bounded time: typed input recalculates, and the workbook written after
// the recalculation reads back to the same text.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "edit/session.h"
#include "formula/engine.h"
#include "fuzz_require.h"
#include "io/native/workbook_json.h"
#include "model/workbook.h"

using brivane::fuzz::require;

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // The next byte, or 0 once the input is used up.
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr const char* kNames[] = {"Base", "Doble", "Tasa", "total", "TOTAL", "Fila", "Rango", "Otra"};
constexpr const char* kSheets[] = {"Hoja1", "Hoja2", "Hoja 3"};
// Cells stay near the corner, so that whole columns and rows stand for a few hundred cells: what the
// target looks for is in names and formulas, not in the size of ranges.
constexpr const char* kCells[] = {"A1", "B2", "C3", "A2", "$B$1", "D4", "A300", "Z1"};
constexpr const char* kRanges[] = {"A1:B3", "A:A", "1:2", "B1:D4", "A1:Z1"};
constexpr const char* kCalls[] = {"SUMA", "SI", "SI.ERROR", "PROMEDIO", "CONTAR", "MAX", "CONCATENAR", "INDICE",
                                  "FILA", "COLUMNA", "CELDA", "HOJA", "INDIRECTO", "DESREF", "ALEATORIO", "HOY",
                                  "BUSCARV", "ESERROR"};
constexpr const char* kOperators[] = {"+", "-", "*", "/", "^", "&", "=", "<", ">=", ":"};

std::string expression(Bytes& in, int depth) {
  const std::size_t kind = depth > 4 ? in.below(5) : in.below(10);
  switch (kind) {
    case 0: return std::to_string(static_cast<int>(in.next()) - 100);
    case 1: return kNames[in.below(std::size(kNames))];
    case 2: return kCells[in.below(std::size(kCells))];
    case 3: {
      const char* sheet = kSheets[in.below(std::size(kSheets))];
      const std::string quoted = std::string_view(sheet).find(' ') != std::string_view::npos
                                     ? "'" + std::string(sheet) + "'"
                                     : std::string(sheet);
      return quoted + "!" + kCells[in.below(std::size(kCells))];
    }
    case 4: return kRanges[in.below(std::size(kRanges))];
    case 5:
    case 6: {
      std::string call = std::string(kCalls[in.below(std::size(kCalls))]) + "(";
      const std::size_t args = in.below(4);
      for (std::size_t i = 0; i < args; ++i) {
        if (i > 0) call += ";";
        call += expression(in, depth + 1);
      }
      return call + ")";
    }
    case 7: return "\"t" + std::to_string(in.next() % 8) + "\"";
    default:
      return expression(in, depth + 1) + kOperators[in.below(std::size(kOperators))] + expression(in, depth + 1);
  }
}

// A definition: a constant, a reference or a formula.
brivane::core::Json definition(Bytes& in) {
  switch (in.below(4)) {
    case 0: return brivane::core::Json(static_cast<double>(in.next()));
    case 1: return brivane::core::Json(std::string(kSheets[in.below(2)]) + "!" + kRanges[in.below(std::size(kRanges))]);
    default: return brivane::core::Json("=" + expression(in, 0));
  }
}

brivane::core::Json cell(Bytes& in) {
  using brivane::core::Json;
  Json object = Json::object();
  if (in.below(3) == 0) {
    object.set("t", Json("n"));
    object.set("v", Json(static_cast<double>(in.next())));
  } else {
    object.set("f", Json("=" + expression(in, 0)));
  }
  return object;
}

brivane::core::Json document(Bytes& in) {
  using brivane::core::Json;
  Json names = Json::object();
  const std::size_t nameCount = in.below(std::size(kNames) + 1);
  for (std::size_t i = 0; i < nameCount; ++i) names.set(kNames[in.below(std::size(kNames))], definition(in));
  Json sheets = Json::array();
  const std::size_t sheetCount = 1 + in.below(std::size(kSheets));
  for (std::size_t s = 0; s < sheetCount; ++s) {
    Json cells = Json::object();
    const std::size_t cellCount = in.below(12);
    for (std::size_t i = 0; i < cellCount && !in.empty(); ++i) cells.set(kCells[in.below(std::size(kCells))], cell(in));
    Json local = Json::object();
    if (in.below(4) == 0) local.set(kNames[in.below(std::size(kNames))], definition(in));
    Json sheet = Json::object();
    sheet.set("id", Json("s" + std::to_string(s + 1)));
    sheet.set("name", Json(kSheets[s]));
    sheet.set("cells", std::move(cells));
    sheet.set("definedNames", std::move(local));
    sheets.pushBack(std::move(sheet));
  }
  Json doc = Json::object();
  doc.set("sheets", std::move(sheets));
  doc.set("definedNames", std::move(names));
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace io = brivane::io;
  Bytes in(data, size);
  auto read = io::readWorkbookJson(document(in).dump(-1));
  require(read.ok(), "a generated document does not read");
  brivane::edit::Session session(std::move(read).value(), "fuzz.json");

  // Typed input into a few cells, each recalculating what depends on it.
  for (int i = 0; i < 3 && !in.empty(); ++i) {
    brivane::model::Sheet& sheet = session.activeSheet();
    const std::string input = in.below(2) == 0 ? std::to_string(in.next()) : "=" + expression(in, 0);
    const brivane::model::CellValue value(std::in_place_index<3>, input);
    (void)session.engine().setCellInput(sheet, 1 + static_cast<std::int32_t>(in.below(4)),
                                        1 + static_cast<std::int32_t>(in.below(4)), &value);
  }
  session.engine().recalculateAllUnlisted();

  const std::string text = io::writeWorkbookJson(session.workbook(), -1);
  auto again = io::readWorkbookJson(text);
  require(again.ok(), "the written workbook does not read back");
  require(io::writeWorkbookJson(again.value(), -1) == text, "the written workbook changes on reading back");
  return 0;
}
