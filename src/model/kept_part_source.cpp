/*
 * Builds and recognises the one-member object that names a kept part, and words the messages for a
 * part that cannot be given back.
 */
#include "model/kept_part_source.h"

namespace brivane::model {

core::Json keptPartReference(std::string_view part) {
  core::Json reference = core::Json::object();
  reference.set(kKeptPartMember, part);
  return reference;
}

const std::string* keptPartReferenced(const core::Json& value) {
  // A second member makes it ordinary data: {"keptPart": "a", "x": 1} gives null.
  if (value.kind() != core::Json::Kind::Object || value.size() != 1) return nullptr;
  const core::Json* part = value.find(kKeptPartMember);
  return part != nullptr && part->kind() == core::Json::Kind::String ? &part->stringValue() : nullptr;
}

std::string keptPartUnreadableWarning(std::string_view part) {
  return "Parte " + std::string(part) + " ilegible en el archivo de origen: descartada";
}

std::string keptPartLostReason(std::string_view part) {
  return "la parte " + std::string(part) + " del archivo de origen ha cambiado o está dañada";
}

}  // namespace brivane::model
