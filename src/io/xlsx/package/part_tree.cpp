#include "io/xlsx/package/part_tree.h"

#include <algorithm>

#include "core/utf.h"
#include "io/xml/encoding.h"
#include "io/xml/parse.h"

namespace brivane::io {

XlsxTree readXlsxTree(std::string_view bytes) {
  XlsxTree tree;
  if (bytes.size() > kMaxTreePartBytes) return tree;
  XmlParseLimits limits{512, true};
  limits.maxTreeBytes = std::max<std::uint64_t>(kTreeBytesPerPartByte * bytes.size(), kMinTreeBudgetBytes);
  XmlParseResult parsed;
  // UTF-8 goes to the parser as it is (it repairs what is malformed); other encodings are converted first.
  if (detectXmlDocumentEncoding(bytes.substr(0, kXmlEncodingHeadBytes)).form == XmlDocumentEncoding::Form::Utf8) {
    parsed = parseXml(bytes, limits);
  } else if (const std::optional<std::string> text = xmlDocumentToUtf8(bytes)) {
    parsed = parseXml(*text, limits);
  }
  tree.root = std::move(parsed.root);
  tree.overBudget = parsed.errorCode == 6;
  return tree;
}

std::unique_ptr<XmlNode> parseXlsxTree(std::string_view bytes) { return readXlsxTree(bytes).root; }

std::string treeBudgetLimit() {
  return "sus elementos ocuparían en memoria más de " + std::to_string(kTreeBytesPerPartByte) + " veces su tamaño";
}

std::string doctypeWarning(std::string_view partName) {
  return "Parte " + std::string(partName) + " con DOCTYPE (posible XXE): descartada";
}

std::string refusedEncodingWarning(std::string_view partName, std::string_view encoding) {
  // The name comes from the file: no longer than any registered name, and valid UTF-8.
  constexpr std::size_t kLongestName = 40;
  const std::string name = core::repairUtf8(encoding.substr(0, kLongestName));
  return "Parte " + std::string(partName) + " en la codificación " + name + ", que no se puede leer: descartada";
}

}  // namespace brivane::io
