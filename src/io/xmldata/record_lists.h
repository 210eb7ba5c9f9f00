// Finding the tables of a generic XML document: the lists of repeated record elements, each named
// after its element, with the paths at which its records stand and the fields every record inherits
// from the elements around it; and the rows of one list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/xmldata/records.h"

namespace brivane::io {

inline constexpr int kXmlListMaxDepth = 8;
inline constexpr std::string_view kXmlNoListWarning =
    "El XML no contiene ninguna lista de elementos repetidos: se ha volcado como una única fila";

// Inherited fields, shared by the records below one element: a link to the enclosing context and
// the fields this level adds, applied after those of the enclosing levels.
struct XmlContext {
  std::shared_ptr<const XmlContext> enclosing;
  XmlRecord fields;
};
using XmlContextPtr = std::shared_ptr<const XmlContext>;

// The context with the added fields after it; the same context when nothing is added.
XmlContextPtr extendContext(const XmlContextPtr& context, XmlRecord added);
// Every field of the context, outermost level first.
XmlRecord contextFields(const XmlContextPtr& context);

struct XmlRecordItem {
  XmlContextPtr context;
  const XmlNode* element = nullptr;  // points into the tree, which must outlive the list
};

struct XmlRecordList {
  std::string name;
  std::vector<std::vector<std::string>> paths;  // local names from the root down to the record element
  std::vector<XmlRecordItem> items;
};

// Never empty: at worst the root itself as one record, with a structure warning.
std::vector<XmlRecordList> collectElementPaths(XmlImportWarnings& warnings, const XmlNode& root);

std::vector<XmlRecordList> findCompoundLists(XmlImportWarnings& warnings, const XmlNode& element,
                                             const XmlContextPtr& context, const std::vector<std::string>& path,
                                             int depth);
std::vector<XmlRecordList> findWrappedLists(XmlImportWarnings& warnings, const XmlNode& element,
                                            const XmlContextPtr& context, const std::vector<std::string>& path,
                                            int depth);
XmlRecord flattenListItemContext(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix);

// One row per record: the inherited fields, then the record's own, keys renamed into headers. With
// a budget, rows stop once the fields made would pass it (the budget shrinks by the fields made);
// `cut` tells whether rows were left out.
std::vector<XmlRecord> convertXmlRecords(XmlImportWarnings& warnings, const XmlRecordList& list);
std::vector<XmlRecord> convertXmlRecords(XmlImportWarnings& warnings, const XmlRecordList& list,
                                         std::int64_t& fieldBudget, bool& cut);

}  // namespace brivane::io
