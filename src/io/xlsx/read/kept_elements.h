// The elements of a worksheet that readers look at besides its cells and rules (columns, view, page
// setup, header and footer, page breaks, autofilter...), read from the scanner into small trees with a
// budget. A file may repeat an element millions of times in a few hundred kilobytes: among the children
// of any element, copies of one element keep only their first and their last places, which is all that
// a reader taking the first or the last of them, or each one alike, can tell apart. What passes the
// budget is left out, and said so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/xml/namespace_scope.h"
#include "io/xml/node.h"

namespace brivane::io {

class PartScanner;

// What one worksheet keeps of those elements, copies left out.
inline constexpr std::uint64_t kMaxKeptSheetElements = 100'000;
inline constexpr std::uint64_t kMaxKeptSheetTextBytes = 16u << 20;  // names, attribute values and texts

class KeptElementReader {
 public:
  // The elements read become children of `root` (the worksheet's element), which must outlive the
  // reader; copies among them too keep their first and last places. Their names are resolved in the
  // namespaces `scope` binds where each element stands (the declarations around the element read are
  // to be in it), so that what is kept keeps its meaning away from them; the scope must outlive the
  // reader.
  KeptElementReader(XmlNode& root, XmlNamespaceScope& scope);
  ~KeptElementReader();
  KeptElementReader(const KeptElementReader&) = delete;
  KeptElementReader& operator=(const KeptElementReader&) = delete;

  // At the start event of a child of the root: that element, read to its end. False when the part
  // failed. Once the budget is spent, the rest of it and every element after it are passed over.
  bool read(PartScanner& part);
  // Puts the root's children in their places; call once every element was read.
  void finish();
  // Whether something was passed over for the budget, and the element of the root it began in.
  bool leftOut() const { return leftOut_; }
  const std::string& leftOutIn() const { return leftOutIn_; }

 private:
  struct Open;
  // The innermost element read ends: it joins its parent's children, or is left out as a copy.
  void close();

  XmlNamespaceScope* scope_;
  std::vector<Open> open_;  // the root, then the elements being read within it
  XmlNode spare_;
  std::uint64_t elements_ = 0;
  std::uint64_t bytes_ = 0;
  bool leftOut_ = false;
  std::string leftOutIn_;
};

// "Hoja "<sheet>": sus ajustes pasan el límite de una hoja (100.000 elementos, 16 MiB de texto; las copias
// cuentan una vez) desde <element>: el resto se descarta".
std::string keptElementsLeftOutWarning(std::string_view sheetName, std::string_view element);

}  // namespace brivane::io
