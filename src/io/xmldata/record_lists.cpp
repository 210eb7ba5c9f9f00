// Record-list detection over an XML tree, and the rows of one list.
#include "io/xmldata/record_lists.h"

#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

// Puts '/' after each name, so {"a","b"} becomes "a/b/". An XML name cannot contain '/', so two
// different paths never give the same key.
std::string joinedPath(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& name : path) {
    text += name;
    text += '/';
  }
  return text;
}

// Lists by name, with their paths, so that many lists and paths merge without quadratic searches.
class ListCollector {
 public:
  // Adds a list, or merges it into the list of the same name: new paths and all items appended.
  void addRecordList(XmlRecordList list) {
    // The size of lists_ is the index a new list would get. For a known name emplace changes
    // nothing and returns the index stored earlier.
    auto [found, added] = byName_.emplace(list.name, lists_.size());
    if (added) {
      lists_.push_back(XmlRecordList{list.name, {}, {}});
      pathKeys_.emplace_back();
    }
    XmlRecordList& target = lists_[found->second];
    for (std::vector<std::string>& path : list.paths) {
      // The key is built before the path is moved from. pathKeys_ runs parallel to lists_, so one
      // index serves both.
      if (pathKeys_[found->second].insert(joinedPath(path)).second) target.paths.push_back(std::move(path));
    }
    if (target.items.empty()) {
      target.items = std::move(list.items);
    } else {
      target.items.insert(target.items.end(), list.items.begin(), list.items.end());
    }
  }

  // Moves the lists out but leaves byName_ and pathKeys_ filled with indices into them, so this
  // must be the last call on a collector.
  std::vector<XmlRecordList> take() { return std::move(lists_); }
  bool empty() const { return lists_.empty(); }

 private:
  std::vector<XmlRecordList> lists_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::vector<std::unordered_set<std::string>> pathKeys_;
};

XmlRecordList listOf(std::string name, std::vector<std::string> path, const XmlContextPtr& context,
                     std::span<const XmlNode* const> elements) {
  XmlRecordList list{std::move(name), {std::move(path)}, {}};
  list.items.reserve(elements.size());
  for (const XmlNode* element : elements) list.items.push_back(XmlRecordItem{context, element});
  return list;
}

std::vector<std::string> extendedPath(const std::vector<std::string>& path, std::string_view name) {
  std::vector<std::string> extended = path;
  extended.emplace_back(name);
  return extended;
}

}  // namespace

// Returning the same pointer for an empty level keeps the chain short and lets neighbouring
// records compare equal by address, which convertXmlRecords relies on to find runs.
XmlContextPtr extendContext(const XmlContextPtr& context, XmlRecord added) {
  if (added.empty()) return context;
  return std::make_shared<const XmlContext>(XmlContext{context, std::move(added)});
}

// The links lead from the innermost level outwards, so the levels are collected first and merged
// in reverse. On a shared key the inner value wins but keeps the outer field's position. A null
// context gives an empty record.
XmlRecord contextFields(const XmlContextPtr& context) {
  std::vector<const XmlContext*> levels;
  for (const XmlContext* level = context.get(); level != nullptr; level = level->enclosing.get()) {
    levels.push_back(level);
  }
  if (levels.size() == 1) return levels.front()->fields;
  XmlRecord fields;
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) fields.merge((*level)->fields);
  return fields;
}

// Fields a list member passes on to the records inside it. With the prefix "pedido/" an attribute
// becomes "pedido/@id" and the member's own text becomes "pedido".
XmlRecord flattenListItemContext(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix) {
  XmlRecord record = attributeFields(element, prefix, warnings);
  std::string text = ownText(element);
  if (!text.empty()) {
    std::string_view key = prefix;
    while (!key.empty() && key.back() == '/') key.remove_suffix(1);
    record.set(key, std::move(text));
  }
  flattenChildGroups(warnings, element, prefix, record, 0, true);
  return record;
}

// Searches depth first for groups of at least two same-named children, one of them compound. A
// group becomes a list only if none of its members holds such a group; otherwise the nested lists
// replace it. Two <pedido> with two compound <linea> each give one list "linea" of four items,
// each inheriting the fields of its own <pedido>. An only child is not descended into here.
std::vector<XmlRecordList> findCompoundLists(XmlImportWarnings& warnings, const XmlNode& element,
                                             const XmlContextPtr& context, const std::vector<std::string>& path,
                                             int depth) {
  // Past the limit a member reports no nested lists, so the group one level up becomes the list
  // itself.
  if (depth > kXmlListMaxDepth) return {};
  ListCollector result;
  for (const XmlChildGroup& group : groupChildElements(element)) {
    if (group.elements.size() < 2 || !anyCompound(group.elements)) continue;
    const std::vector<std::string> groupPath = extendedPath(path, group.name);
    const std::string prefix = std::string(group.name) + "/";
    ListCollector nested;
    for (const XmlNode* member : group.elements) {
      // Built once per member, so all records directly below that member share one context object.
      const XmlContextPtr inner =
          extendContext(context, flattenListItemContext(warnings, *member, prefix));
      for (XmlRecordList& list : findCompoundLists(warnings, *member, inner, groupPath, depth + 1)) {
        nested.addRecordList(std::move(list));
      }
    }
    if (nested.empty()) {
      result.addRecordList(listOf(std::string(group.name), groupPath, context, group.elements));
    } else {
      for (XmlRecordList& list : nested.take()) result.addRecordList(std::move(list));
    }
  }
  return result.take();
}

// Fallback when no compound list exists: here a group of simple elements, such as three <item>
// with text only, also counts as a list. Without repeats it steps down through an only child,
// handing on the attributes of each element it passes.
std::vector<XmlRecordList> findWrappedLists(XmlImportWarnings& warnings, const XmlNode& element,
                                            const XmlContextPtr& context, const std::vector<std::string>& path,
                                            int depth) {
  const XmlChildGroups groups = groupChildElements(element);
  std::vector<XmlRecordList> lists;
  for (const XmlChildGroup& group : groups) {
    if (group.elements.size() < 2) continue;
    lists.push_back(listOf(std::string(group.name), extendedPath(path, group.name), context, group.elements));
  }
  if (!lists.empty()) return lists;
  if (depth < kXmlListMaxDepth && groups.size() == 1 && groups[0].elements.size() == 1) {
    const XmlNode& child = *groups[0].elements.front();
    // An element with text of its own is not a mere wrapper; stepping past it would lose that
    // text, so the descent ends there.
    if (isCompound(child) && ownText(element).empty()) {
      const XmlContextPtr inner = extendContext(context, attributeFields(element, "", warnings));
      return findWrappedLists(warnings, child, inner, extendedPath(path, child.localName), depth + 1);
    }
  }
  appendUnique(warnings.structure, std::string(kXmlNoListWarning));
  // The element where the descent stopped becomes the single record, with the attributes of the
  // elements passed on the way as its context.
  lists.push_back(XmlRecordList{element.localName, {path}, {XmlRecordItem{context, &element}}});
  return lists;
}

std::vector<XmlRecordList> collectElementPaths(XmlImportWarnings& warnings, const XmlNode& root) {
  const std::vector<std::string> path{root.localName};
  std::vector<XmlRecordList> lists = findCompoundLists(warnings, root, nullptr, path, 0);
  if (lists.empty()) lists = findWrappedLists(warnings, root, nullptr, path, 0);
  return lists;
}

std::vector<XmlRecord> convertXmlRecords(XmlImportWarnings& warnings, const XmlRecordList& list,
                                         std::int64_t& fieldBudget, bool& cut) {
  cut = false;
  std::vector<XmlRecord> rows;
  rows.reserve(list.items.size());
  // Neighbouring records mostly share their context: it is materialised once for each run of them.
  const XmlContext* lastContext = nullptr;
  // Starts empty to match the null lastContext, so records without a context need no call to
  // contextFields.
  XmlRecord inherited;
  for (const XmlRecordItem& item : list.items) {
    if (item.context.get() != lastContext) {
      lastContext = item.context.get();
      inherited = contextFields(item.context);
      // Inherited fields are charged once when materialised and again in every row that copies
      // them. With a budget of 10, 3 inherited fields and rows of 5 fields, the balance goes 7, 2,
      // -3: one row is kept and the second is dropped.
      fieldBudget -= static_cast<std::int64_t>(inherited.size());
    }
    XmlRecord row = inherited;
    if (item.element != nullptr) flattenXmlRecord(warnings, *item.element, "", row, 0);
    fieldBudget -= static_cast<std::int64_t>(row.size());
    if (fieldBudget < 0) {
      cut = true;
      break;
    }
    rows.push_back(std::move(row));
  }
  // Runs after the last row because the renames depend on the keys of all rows together.
  applyColumnHeaders(rows, list.name);
  return rows;
}

std::vector<XmlRecord> convertXmlRecords(XmlImportWarnings& warnings, const XmlRecordList& list) {
  std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();
  bool cut = false;
  return convertXmlRecords(warnings, list, unlimited, cut);
}

}  // namespace brivane::io
