#include "model/cell.h"

#include <cmath>

namespace brivane::model {
namespace {

core::Json typeCode(CellType type) {
  switch (type) {
    case CellType::Empty: return core::Json();
    case CellType::Text: return core::Json("s");
    case CellType::Number: return core::Json("n");
    case CellType::Boolean: return core::Json("b");
    case CellType::Error: return core::Json("e");
    case CellType::Date: return core::Json("d");
  }
  return core::Json("");
}

core::Json valueJson(const CellValue& value) {
  switch (value.index()) {
    case 1: return core::Json(std::get<bool>(value));
    case 2: return core::Json(std::get<double>(value));
    case 3: return core::Json(std::get<std::string>(value));
    default: return core::Json();
  }
}

CellType typeOfValue(const CellValue& value) {
  switch (value.index()) {
    case 1: return CellType::Boolean;
    case 2: return CellType::Number;
    case 3: return CellType::Text;
    default: return CellType::Empty;
  }
}

std::optional<CellType> typeFromCode(std::string_view code) {
  if (code.size() != 1) return std::nullopt;
  switch (code[0]) {
    case 's': return CellType::Text;
    case 'n': return CellType::Number;
    case 'b': return CellType::Boolean;
    case 'e': return CellType::Error;
    case 'd': return CellType::Date;
    default: return std::nullopt;
  }
}

std::int32_t styleFromJson(const core::Json* s) {
  if (s == nullptr || s->kind() != core::Json::Kind::Number) return 0;
  const double x = s->asNumber(0.0);
  if (!std::isfinite(x) || x <= 0) return 0;
  if (x >= 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(std::round(x));
}

}  // namespace

CellValue cellValueOf(const Cell* cell) { return cell != nullptr ? cell->value : CellValue(); }

core::Json cellToJson(const Cell& cell) {
  core::Json out = core::Json::object();
  out.set("t", typeCode(cell.type));
  out.set("v", valueJson(cell.value));
  out.set("f", cell.formula ? core::Json(*cell.formula) : core::Json());
  out.set("s", core::Json(cell.styleIndex));
  return out;
}

Cell cellFromJson(const core::Json& json) {
  Cell cell;
  if (json.kind() != core::Json::Kind::Object) return cell;

  if (const core::Json* v = json.find("v")) {
    switch (v->kind()) {
      case core::Json::Kind::Bool: cell.value = v->asBool(false); break;
      case core::Json::Kind::Number: cell.value = v->asNumber(0.0); break;
      case core::Json::Kind::String: cell.value.emplace<std::string>(v->stringValue()); break;
      default: break;
    }
  }
  if (const core::Json* t = json.find("t"); t != nullptr && t->kind() != core::Json::Kind::Null) {
    const auto coded = t->kind() == core::Json::Kind::String ? typeFromCode(t->stringValue()) : std::nullopt;
    cell.type = coded ? *coded : typeOfValue(cell.value);
  }
  if (const core::Json* f = json.find("f"); f != nullptr && f->kind() == core::Json::Kind::String) {
    cell.formula = f->stringValue();
  }
  cell.styleIndex = styleFromJson(json.find("s"));
  return cell;
}

}  // namespace brivane::model
