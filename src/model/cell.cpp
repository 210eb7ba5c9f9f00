/*
 * Turns cells into JSON objects with the members "t", "v", "f" and "s", and reads such objects
 * back. Writing maps each part of a cell directly. Reading passes through CellFields, whose
 * setters fill one pending cell, note how its type is to be found and collect issue bits. The type
 * is settled last, in take(), because it may depend on a value that arrives after it. take() moves
 * the pending cell out, so it is the final call.
 */
#include "model/cell.h"

#include <cmath>

namespace brivane::model {
namespace {

// These codes must stay the mirror of typeFromCode. Empty is written as null, which setType reads
// back as an empty type.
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
  // The case numbers are positions in the CellValue variant, here and in typeOfValue, so
  // reordering its alternatives would silently change what is read.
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

// Rounds to the nearest index, so 2.5 gives 3. NaN, infinities and negatives give 0, and the upper
// limit is applied before the cast, which would otherwise be undefined for large numbers.
std::int32_t styleFromNumber(double x) {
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

void CellFields::setValue(const core::Json& v) {
  switch (v.kind()) {
    case core::Json::Kind::Bool: cell_.value = v.asBool(false); break;
    case core::Json::Kind::Number: setValueNumber(v.asNumber(0.0)); break;
    case core::Json::Kind::String: setValueText(v.stringValue()); break;
    case core::Json::Kind::Null: cell_.value = std::monostate(); break;
    default:
      cell_.value = std::monostate();
      issues_ |= kValueIgnored;
      break;
  }
}

void CellFields::setValueNumber(double number) {
  // The flag only reports the number; it is stored all the same.
  if (!std::isfinite(number)) issues_ |= kNumberOutOfRange;
  cell_.value = number;
}

void CellFields::setValueText(std::string_view text) { cell_.value.emplace<std::string>(text); }

void CellFields::setType(const core::Json& t) {
  if (t.kind() == core::Json::Kind::Null) {
    // A null also cancels a code given by an earlier "t". The cell then ends up typed Empty even
    // if it holds a value.
    typeSource_ = TypeSource::None;
  } else if (t.kind() == core::Json::Kind::String) {
    setTypeText(t.stringValue());
  } else {
    typeSource_ = TypeSource::FromValue;
    issues_ |= kTypeIgnored;
  }
}

void CellFields::setTypeText(std::string_view text) {
  const auto coded = typeFromCode(text);
  typeSource_ = coded ? TypeSource::Code : TypeSource::FromValue;
  if (coded) {
    coded_ = *coded;
  } else {
    issues_ |= kTypeIgnored;
  }
}

void CellFields::setFormula(const core::Json& f) {
  if (f.kind() == core::Json::Kind::String) {
    setFormulaText(f.stringValue());
  } else {
    cell_.formula.reset();
    if (f.kind() != core::Json::Kind::Null) issues_ |= kFormulaIgnored;
  }
}

void CellFields::setFormulaText(std::string_view text) { cell_.formula = text; }

void CellFields::setStyle(const core::Json& s) {
  if (s.kind() == core::Json::Kind::Number) {
    setStyleNumber(s.asNumber(0.0));
    return;
  }
  // Resetting here keeps a style from an earlier "s" from surviving a later one that is not a
  // number.
  cell_.styleIndex = 0;
  if (s.kind() != core::Json::Kind::Null) issues_ |= kStyleInvalid;
}

void CellFields::setStyleNumber(double number) {
  if (!std::isfinite(number) || number < 0) issues_ |= kStyleInvalid;
  cell_.styleIndex = styleFromNumber(number);
}

// Deferring the choice makes the order of the members irrelevant. An unknown code with "v" equal
// to 5 gives a Number cell, with kTypeIgnored set.
Cell CellFields::take() {
  switch (typeSource_) {
    case TypeSource::None: cell_.type = CellType::Empty; break;
    case TypeSource::Code: cell_.type = coded_; break;
    case TypeSource::FromValue: cell_.type = typeOfValue(cell_.value); break;
  }
  return std::move(cell_);
}

Cell cellFromJson(const core::Json& json, std::uint8_t* issues) {
  CellFields fields;
  if (json.kind() != core::Json::Kind::Object) {
    // A null stands for an empty cell and raises no issue; other values that are not objects also
    // read as empty but are flagged.
    if (json.kind() != core::Json::Kind::Null) fields.notAnObject();
  } else {
    if (const core::Json* v = json.find("v")) fields.setValue(*v);
    if (const core::Json* t = json.find("t")) fields.setType(*t);
    if (const core::Json* f = json.find("f")) fields.setFormula(*f);
    if (const core::Json* s = json.find("s")) fields.setStyle(*s);
  }
  if (issues != nullptr) *issues = fields.issues();
  return fields.take();
}

}  // namespace brivane::model
