// What the import makes of each kind of thing a package holds: relationship types, the child elements
// of <worksheet> and <workbook>, and the entries of their extension lists by URI. Each is read, kept
// as a setting, a look, or content left out with a record; whatever no list names counts as content
// left out, so that a save over the file never loses what the import was not told about.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "io/common/left_out.h"

namespace brivane::io {

struct ContentRole {
  enum class Role {
    Read,     // read by the import, or decided where it is read (a drawing by what it holds)
    Setting,  // a setting: written back as the file held it
    Rebuilt,  // data the program makes anew on every save (the dimension, the calculation chain...)
    Look,     // how cells show, not what they hold
    Content,  // content the import leaves out: recorded, with its warning
  };
  Role role = Role::Content;
  LeftOut::Kind kind = LeftOut::Kind::OtherContent;
  std::string_view warning;  // for content: what the warning says of it
};

// One row of a list: a name (a relationship type's last segment, an element's local name, an
// extension's URI) and what the import makes of it.
struct ContentEntry {
  std::string_view name;
  ContentRole role;
};

// The lists themselves, for checks that walk every row.
std::span<const ContentEntry> relationshipEntries();
std::span<const ContentEntry> worksheetElementEntries();
std::span<const ContentEntry> workbookElementEntries();
std::span<const ContentEntry> worksheetExtensionEntries();
std::span<const ContentEntry> workbookExtensionEntries();

// By the last segment of the Type, a strict form's taking its transitional twin's (relationship_types.h).
ContentRole relationshipRole(std::string_view type);
// By local name.
ContentRole worksheetElementRole(std::string_view name);
ContentRole workbookElementRole(std::string_view name);
// By URI, without regard to case (writers differ in the case of its hexadecimal digits).
ContentRole worksheetExtensionRole(std::string_view uri);
ContentRole workbookExtensionRole(std::string_view uri);

// The URI of the worksheet extension that holds conditional formats (read where the rules are).
inline constexpr std::string_view kConditionalFormatsExtension = "{78C0D931-6437-407d-A8EE-F0AAD7539E65}";

// The warning of content of a kind no list names: "Contenido no leído descartado: <what>".
std::string unknownContentWarning(std::string_view what);

// The warning of a role found as content, with what it is when the lists do not know it.
std::string contentWarning(const ContentRole& role, std::string_view what);

}  // namespace brivane::io
