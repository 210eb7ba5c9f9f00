// An element a workbook keeps as its file gave it (an extension entry of the workbook, say), held as
// XML text that stands alone: every namespace its names use is declared within it, but the
// spreadsheet's own, whose names go without a prefix (the strict form's are written in the
// transitional form the writer uses). The writer reads the text back and writes it anew, so that a
// text that is no such element never reaches a part. Beside it, the namespace helpers that the readers
// and writers of kept settings share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/xml/node.h"

namespace brivane::io {

// Whether the URI is the namespace of relationship ids, in either form of the file format.
bool isRelationshipsNamespace(std::string_view uri);

// The prefix of a name as written ("r" of "r:id"); empty when it has none.
std::string_view xmlPrefixOf(std::string_view qualifiedName);

// The prefixes bound where an element stands, innermost last: for the trees read without namespaces,
// and for the declarations a writer has made.
class XmlPrefixBindings {
 public:
  void bind(std::string_view prefix, std::string_view uri) { bound_.emplace_back(prefix, uri); }
  // Binds what the element's namespace declarations declare.
  void declare(const XmlNode& element);
  // The URI bound to the prefix; null when none is.
  const std::string* uriOf(std::string_view prefix) const;
  std::size_t mark() const { return bound_.size(); }
  // Drops what was bound since the mark.
  void restore(std::size_t mark) { bound_.resize(mark); }

 private:
  std::vector<std::pair<std::string, std::string>> bound_;
};

// The element and all within it, as text; none when a name's prefix is bound by no declaration (the
// text would be no XML a reader takes).
std::optional<std::string> keptXmlText(const XmlNode& element);

// The kept text written anew, ready to stand among the spreadsheet's elements; none when the text is
// not one well-formed element of the spreadsheet's namespace with that local name.
std::optional<std::string> rewrittenKeptXml(std::string_view text, std::string_view localName);

}  // namespace brivane::io
