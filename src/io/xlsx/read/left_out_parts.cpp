/*
 * Reads package parts with checks, and turns the reason a part is unusable into warning text.
 * readCheckedPart yields the text or a PartFault, and readPartTree builds on it, adding the faults
 * that only parsing can reveal. An absent part comes back with neither content nor fault, so
 * callers can tell it from a broken one. The root name lookups stop at the first start element
 * instead of building a tree.
 */
#include "io/xlsx/read/left_out_parts.h"

#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xml/encoding.h"

namespace brivane::io {

std::string leftOutPartWarning(std::string_view path, PartFault fault, std::string_view loss,
                               std::string_view doctypeName, std::string_view encoding) {
  std::string text;
  switch (fault) {
    case PartFault::Doctype: text = doctypeWarning(doctypeName.empty() ? path : doctypeName); break;
    case PartFault::OverZipCaps:
      text = "Parte " + std::string(path) + " demasiado grande para leerla: " + std::string(kZipCapsLimit) + "; descartada";
      break;
    case PartFault::OverTreeCap:
      text = "Parte " + std::string(path) + " demasiado grande para leerla: más de " +
             std::to_string(kMaxTreePartBytes >> 20) + " MiB; descartada";
      break;
    case PartFault::OverTreeBudget:
      text = "Parte " + std::string(path) + " demasiado grande para leerla: " + treeBudgetLimit() + "; descartada";
      break;
    case PartFault::RefusedEncoding: text = refusedEncodingWarning(path, encoding); break;
    case PartFault::Damaged:
    case PartFault::Malformed: text = "Parte " + std::string(path) + " ilegible: descartada"; break;
  }
  if (!loss.empty()) text += "; " + std::string(loss);
  return text;
}

std::string leftOutPartWarning(std::string_view path, const PartProblem& problem, std::string_view loss,
                               std::string_view doctypeName) {
  return leftOutPartWarning(path, *problem.fault, loss, doctypeName, problem.encoding);
}

// Meant for right after the failed read, since the package is asked about its last one. Over the
// caps is tested first: such a part is also listed, and would otherwise be called damaged.
std::optional<PartFault> failedReadFault(const ZipPackage& package, std::string_view path) {
  // A part the caps or a fault keep out reads as absent: whether it is there is asked of the listing.
  if (package.lastReadOverBudget()) return PartFault::OverZipCaps;
  if (package.hasEntry(path)) return PartFault::Damaged;
  return std::nullopt;
}

// The first check that fails names the fault: an oversized part with a DOCTYPE reports Doctype,
// not OverTreeCap. A part of exactly maxBytes passes.
CheckedPart readCheckedPart(ZipPackage& package, std::string_view path, std::size_t maxBytes) {
  CheckedPart part;
  std::optional<std::string> bytes = package.read(path);
  if (!bytes) {
    part.fault = failedReadFault(package, path);
  } else if (hasDoctypeOrEntity(*bytes)) {
    part.fault = PartFault::Doctype;
  } else if (const XmlDocumentEncoding encoding = detectXmlDocumentEncoding(
                 std::string_view(*bytes).substr(0, kXmlEncodingHeadBytes));
             encoding.form == XmlDocumentEncoding::Form::Refused) {
    part.fault = PartFault::RefusedEncoding;
    part.encoding = encoding.declared;
  } else if (bytes->size() > maxBytes) {
    part.fault = PartFault::OverTreeCap;
  } else {
    part.text = std::move(bytes);
  }
  return part;
}

std::string rootElementName(PartScanner& part) {
  for (;;) {
    // Events before the root are skipped; a document that ends or fails first gives an empty name.
    switch (part.next()) {
      case XmlPullEvent::StartElement: return part.scanner().localName;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error: return {};
      default: break;
    }
  }
}

std::string partRootName(ZipPackage& package, std::string_view path) {
  const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
  if (reader == nullptr) return {};
  PartScanner part(*reader);
  return rootElementName(part);
}

std::string rootElementName(std::string_view text) {
  PartScanner part(text);
  return rootElementName(part);
}

PartTree readPartTree(ZipPackage& package, std::string_view path) {
  CheckedPart part = readCheckedPart(package, path, kMaxTreePartBytes);
  PartTree tree;
  // Moves only the PartProblem base, fault and encoding, so part.text is still intact for the
  // parse below.
  static_cast<PartProblem&>(tree) = std::move(part);
  if (part.text) {
    XlsxTree parsed = readXlsxTree(*part.text);
    tree.root = std::move(parsed.root);
    // A null root alone does not say why: overBudget separates a tree that grew too large from
    // text that does not parse.
    if (tree.root == nullptr) tree.fault = parsed.overBudget ? PartFault::OverTreeBudget : PartFault::Malformed;
  }
  return tree;
}

}  // namespace brivane::io
