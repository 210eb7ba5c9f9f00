// Parts of a package that hold workbook content (shared strings, styles, theme, relationships, notes,
// tables) and that the import could not use although the package lists them: why (damaged, over a
// size cap, a DOCTYPE, not well formed), and the warning that names the part and what its loss takes
// from the workbook. The caller also records such a part as left out, so that no save goes over the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/xlsx/package/zip_reader.h"
#include "io/xml/node.h"

namespace brivane::io {

class PartScanner;

enum class PartFault {
  Damaged,      // its bytes are not those stored (CRC-32, cut or broken data), or cannot be read
  OverZipCaps,  // it inflates past what the zip caps let an import read
  OverTreeCap,  // larger than a part read whole may be
  OverTreeBudget,  // its tree would take more memory than a part of its size may
  Doctype,      // a DOCTYPE or ENTITY declaration
  Malformed,    // not well formed, or nested too deep
  RefusedEncoding,  // its declaration names an encoding no reader here knows
};

// The limit a part over the zip caps passed, as its warnings name it.
inline constexpr std::string_view kZipCapsLimit =
    "se descomprime en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces "
    "el tamaño del archivo)";

// "Parte <path> ilegible: descartada", "Parte <name> con DOCTYPE (posible XXE): descartada" (`doctypeName`
// when given, else the path), "Parte <path> demasiado grande para leerla: <limit>; descartada" (the zip
// caps, the tree cap or the tree's bound) or
// "Parte <path> en la codificación <encoding>, que no se puede leer: descartada", then "; " and `loss`
// when it is given.
std::string leftOutPartWarning(std::string_view path, PartFault fault, std::string_view loss = {},
                               std::string_view doctypeName = {}, std::string_view encoding = {});

// Why a read of a part gave no value: over the zip caps, damaged when the package lists it, nothing
// when it is absent.
std::optional<PartFault> failedReadFault(const ZipPackage& package, std::string_view path);

// Why a part the package holds could not be used, when it could not.
struct PartProblem {
  std::optional<PartFault> fault;
  std::string encoding;  // the declared name of a refused encoding
};
// leftOutPartWarning of a part's problem, which has a fault.
std::string leftOutPartWarning(std::string_view path, const PartProblem& problem, std::string_view loss,
                               std::string_view doctypeName = {});

// A part read whole: its text when the package holds it and it is whole, within the caps and free of
// a DOCTYPE; otherwise no text, and why when the package holds the part.
struct CheckedPart : PartProblem {
  std::optional<std::string> text;
};
CheckedPart readCheckedPart(ZipPackage& package, std::string_view path, std::size_t maxBytes);

// The local name of the part's root element, from its first bytes: empty when the package lacks the
// part or it does not start as XML. Over a scanner, it is left at the root's start event.
std::string partRootName(ZipPackage& package, std::string_view path);
std::string rootElementName(std::string_view text);
std::string rootElementName(PartScanner& part);

// The same part parsed as a tree (within the tree cap and its bound); a text that does not parse is
// Malformed.
struct PartTree : PartProblem {
  std::unique_ptr<XmlNode> root;
};
PartTree readPartTree(ZipPackage& package, std::string_view path);

}  // namespace brivane::io
