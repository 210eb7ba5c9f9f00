#include "io/xlsx/package/part_tree.h"

#include "core/utf.h"
#include "io/xml/encoding.h"
#include "io/xml/parse.h"

namespace brivane::io {

std::unique_ptr<XmlNode> parseXlsxTree(std::string_view bytes) {
  if (bytes.size() > kMaxTreePartBytes) return nullptr;
  constexpr XmlParseLimits kLimits{512, true};
  // UTF-8 goes to the parser as it is (it repairs what is malformed); other encodings are converted first.
  if (detectXmlDocumentEncoding(bytes.substr(0, kXmlEncodingHeadBytes)).form == XmlDocumentEncoding::Form::Utf8) {
    return parseXml(bytes, kLimits).root;
  }
  const std::optional<std::string> text = xmlDocumentToUtf8(bytes);
  return text ? parseXml(*text, kLimits).root : nullptr;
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
