// XML record flattening: one record element becomes an ordered set of (key, value) fields whose
// keys are paths below it ("@id", "title/@lang", "tel[2]"), within a depth and a repetition limit;
// and the renaming of a list's keys into its column headers. Shared by both XML import paths.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/common/file_formats.h"
#include "io/xml/node.h"

namespace brivane::io {

inline constexpr int kXmlFlattenMaxDepth = 8;
inline constexpr std::size_t kXmlMaxRepeats = 100;
// Attributes of one element read, the first ones as written: as many as a sheet has columns.
inline constexpr std::size_t kXmlMaxAttributes = 16'384;

// The warning of an element whose attributes beyond kXmlMaxAttributes were left out.
std::string tooManyAttributesWarning();

// The fields of one record in insertion order; keys are unique.
class XmlRecord {
 public:
  using Field = std::pair<std::string, std::string>;

  // Appends a new key, or replaces the value of a known key where it stands.
  void set(std::string_view key, std::string value);
  // set() of every field of the other record, in its order.
  void merge(const XmlRecord& other);
  const std::string* find(std::string_view key) const;

  const std::vector<Field>& fields() const { return fields_; }
  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  void reserve(std::size_t count) { fields_.reserve(count); }

 private:
  std::ptrdiff_t indexOf(std::string_view key) const;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  std::vector<Field> fields_;
  // Built once a record grows past a few fields, so that long records stay linear to fill.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// The element children of one element that share a local name, in document order.
struct XmlChildGroup {
  std::string_view name;
  std::span<const XmlNode* const> elements;
};

// The groups of one element in the order of their first member; the groups view the members.
class XmlChildGroups {
 public:
  explicit XmlChildGroups(const XmlNode& element);
  XmlChildGroups(const XmlChildGroups&) = delete;
  XmlChildGroups& operator=(const XmlChildGroups&) = delete;

  auto begin() const { return groups_.begin(); }
  auto end() const { return groups_.end(); }
  std::size_t size() const { return groups_.size(); }
  const XmlChildGroup& operator[](std::size_t index) const { return groups_[index]; }

 private:
  std::vector<const XmlNode*> members_;  // grouped, each group in document order
  std::vector<XmlChildGroup> groups_;
};

// The warnings of detection and flattening, each text once per list, and beside them the records of
// what flattening left out of the records.
struct XmlImportWarnings {
  std::vector<std::string> flattening;
  std::vector<std::string> structure;
  std::vector<LeftOut> leftOut;

  // The structure warnings, then the flattening ones not already among them.
  std::vector<std::string> merged() const;
};

// Groups in the order of their first member.
XmlChildGroups groupChildElements(const XmlNode& element);
// An attribute other than a namespace declaration, or a child element.
bool isCompound(const XmlNode& element);
bool anyCompound(std::span<const XmlNode* const> elements);
// The direct text children joined and trimmed of space, TAB, LF and CR.
std::string ownText(const XmlNode& element);
// The first kXmlMaxAttributes attributes; an element with more adds tooManyAttributesWarning.
XmlRecord attributeFields(const XmlNode& element, std::string_view prefix, XmlImportWarnings& warnings);

// Adds the fields of the element's subtree under the prefix; depth counts the levels below the
// element where flattening started.
void flattenXmlRecord(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix,
                      XmlRecord& record, int depth);

// The children of an element flattened group by group under the prefix. For the context a list
// element passes on, groups that are nested lists are passed over and repetitions beyond the
// limit are dropped without a warning.
void flattenChildGroups(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix,
                        XmlRecord& record, int depth, bool listItemContext);

// The renames (from, to) that turn a list's keys into its headers: the record text under the list's
// name, and a single x under the column of its first repetition x[1].
std::vector<std::pair<std::string, std::string>> xmlColumnHeaders(const std::vector<std::string>& keys,
                                                                  std::string_view listName);
void applyColumnHeaders(std::vector<XmlRecord>& rows, std::string_view listName);

// The key with every "[1]" removed, scanning from the left.
std::string stripFirstIndex(std::string_view key);

}  // namespace brivane::io
