#include "io/xlsx/package/part_tree.h"
#include "io/xml/parse.h"

namespace brivane::io {

std::unique_ptr<XmlNode> parseXlsxTree(std::string_view bytes) {
  if (bytes.size() > kMaxTreePartBytes) return nullptr;
  return parseXml(bytes, XmlParseLimits{512, true}).root;
}

std::string doctypeWarning(std::string_view partName) {
  return "Parte " + std::string(partName) + " con DOCTYPE (posible XXE): descartada";
}

}  // namespace brivane::io
