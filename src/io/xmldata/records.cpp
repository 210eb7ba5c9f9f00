// Record flattening and column headers of the XML data import.
#include "io/xmldata/records.h"

#include <algorithm>
#include <set>

#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

// Up to this many fields a record finds its keys by a linear search.
constexpr std::size_t kLinearFields = 16;
// Up to this many groups a child's group is found by a linear search.
constexpr std::size_t kLinearGroups = 8;

std::string depthWarning() {
  return "Anidamiento de más de " + std::to_string(kXmlFlattenMaxDepth) +
         " niveles: las ramas más profundas se han omitido";
}

std::string repeatWarning(std::string_view name) {
  return "El elemento <" + std::string(name) + "> se repite más de " + std::to_string(kXmlMaxRepeats) +
         " veces dentro de una fila: se han omitido las repeticiones sobrantes";
}

// Keys are the prefix, '@' and the local name, as in "cliente/@id". A later attribute with the
// same local name overwrites the earlier value. Namespace declarations give no field, yet they
// count towards kXmlMaxAttributes.
void setAttributeFields(const XmlNode& element, std::string_view prefix, XmlRecord& record,
                        XmlImportWarnings& warnings) {
  std::string key;
  const std::size_t read = std::min(element.attributes.size(), kXmlMaxAttributes);
  if (read < element.attributes.size()) {
    appendUnique(warnings.flattening, tooManyAttributesWarning());
    appendUnique(warnings.leftOut, LeftOut::inSheet(LeftOut::Kind::Attributes, {}));
  }
  for (std::size_t i = 0; i < read; ++i) {
    const XmlAttribute& attribute = element.attributes[i];
    if (isNamespaceDeclaration(attribute)) continue;
    key.assign(prefix);
    key += '@';
    key += attribute.localName;
    record.set(key, attribute.value);
  }
}

// The group's name, with "[n]" (n counted from 1) when the group repeats.
void appendRepeatedItemName(std::string& out, const XmlChildGroup& group, std::size_t index, bool repeats) {
  out += group.name;
  if (repeats) {
    out += '[';
    out += std::to_string(index + 1);
    out += ']';
  }
}

}  // namespace

std::string tooManyAttributesWarning() {
  return "Algún elemento tiene más de " + formatGroupedInteger(static_cast<std::int64_t>(kXmlMaxAttributes)) +
         " atributos: se han omitido los sobrantes";
}

// Returns the field's position, or -1. The index is consulted only above kLinearFields, since
// set() leaves it empty until then.
std::ptrdiff_t XmlRecord::indexOf(std::string_view key) const {
  if (fields_.size() <= kLinearFields) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
  const auto found = index_.find(key);
  return found == index_.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}

// A known key gets the new value in its old position, so the order of fields is that of first
// insertion.
void XmlRecord::set(std::string_view key, std::string value) {
  const std::ptrdiff_t at = indexOf(key);
  if (at >= 0) {
    fields_[static_cast<std::size_t>(at)].second = std::move(value);
    return;
  }
  fields_.emplace_back(std::string(key), std::move(value));
  // The 17th field triggers indexing of all 17 at once; from the 18th on, each new field adds its
  // own entry. Both branches must keep to the threshold that indexOf() uses, or lookups would miss
  // fields.
  if (fields_.size() == kLinearFields + 1) {
    for (std::size_t i = 0; i < fields_.size(); ++i) index_.emplace(fields_[i].first, i);
  } else if (fields_.size() > kLinearFields + 1) {
    index_.emplace(fields_.back().first, fields_.size() - 1);
  }
}

// Values of the other record win, and its new keys go to the end: {a=1, b=2} merged with {b=3,
// c=4} gives {a=1, b=3, c=4}.
void XmlRecord::merge(const XmlRecord& other) {
  for (const Field& field : other.fields_) set(field.first, field.second);
}

// The pointer leads into the record's own storage, so it should not be kept across a later set()
// or merge().
const std::string* XmlRecord::find(std::string_view key) const {
  const std::ptrdiff_t at = indexOf(key);
  return at < 0 ? nullptr : &fields_[static_cast<std::size_t>(at)].second;
}

std::vector<std::string> XmlImportWarnings::merged() const {
  std::vector<std::string> all = structure;
  for (const std::string& text : flattening) appendUnique(all, text);
  return all;
}

// Works like a counting sort: groups stand in order of first appearance and members in document
// order, all in one array. Children a, b, a, c give groupOf 0, 1, 0, 2, counts 2, 1, 1 and offsets
// 0, 2, 3. Names and members point into the tree, which must outlive this object.
XmlChildGroups::XmlChildGroups(const XmlNode& element) {
  // First the group of every child element, then the members laid out group by group.
  struct Group {
    std::string_view name;
    std::uint32_t count = 0;
  };
  std::vector<Group> found;
  std::vector<std::uint32_t> groupOf;
  std::unordered_map<std::string_view, std::uint32_t> byName;
  for (const XmlNode& child : element.childNodes) {
    if (!child.isElement()) continue;
    const std::string_view name = child.localName;
    // One past the last group means "not found yet"; the searches below lower it when the name is
    // known.
    auto at = static_cast<std::uint32_t>(found.size());
    if (found.size() <= kLinearGroups) {
      for (std::uint32_t i = 0; i < found.size(); ++i) {
        if (found[i].name == name) {
          at = i;
          break;
        }
      }
    } else {
      // The map is filled on the first child that arrives once there are more than kLinearGroups
      // groups. From then on every new group must be added to it too.
      if (byName.empty()) {
        for (std::uint32_t i = 0; i < found.size(); ++i) byName.emplace(found[i].name, i);
      }
      if (const auto known = byName.find(name); known != byName.end()) at = known->second;
    }
    if (at == found.size()) {
      found.push_back(Group{name, 0});
      if (!byName.empty()) byName.emplace(name, at);
    }
    ++found[at].count;
    groupOf.push_back(at);
  }
  std::vector<std::uint32_t> next(found.size());
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    next[i] = offset;
    offset += found[i].count;
  }
  // The array gets its final size before the spans are taken, because growing it later could leave
  // them dangling.
  members_.resize(groupOf.size());
  std::size_t index = 0;
  for (const XmlNode& child : element.childNodes) {
    // Skips the same non-element nodes as the first pass, which keeps index in step with groupOf.
    // Each group's next slot then advances by one.
    if (child.isElement()) members_[next[groupOf[index++]]++] = &child;
  }
  groups_.reserve(found.size());
  offset = 0;
  for (const Group& group : found) {
    groups_.push_back(
        XmlChildGroup{group.name, std::span<const XmlNode* const>(members_.data() + offset, group.count)});
    offset += group.count;
  }
}

// The returned object is built directly in the caller, so the spans into its member array stay
// valid.
XmlChildGroups groupChildElements(const XmlNode& element) { return XmlChildGroups(element); }

// An element with only text and namespace declarations is simple: it fits in one field, while a
// compound one needs a field for each of its parts.
bool isCompound(const XmlNode& element) {
  for (const XmlAttribute& attribute : element.attributes) {
    if (!isNamespaceDeclaration(attribute)) return true;
  }
  for (const XmlNode& child : element.childNodes) {
    if (child.isElement()) return true;
  }
  return false;
}

bool anyCompound(std::span<const XmlNode* const> elements) {
  for (const XmlNode* element : elements) {
    if (isCompound(*element)) return true;
  }
  return false;
}

// Joins the non-element children and trims only the ends, so spaces around an inner element stay.
// The common case of one text node is trimmed in place without building a joined copy.
std::string ownText(const XmlNode& element) {
  const XmlNode* single = nullptr;
  std::size_t texts = 0;
  for (const XmlNode& child : element.childNodes) {
    if (child.isElement()) continue;
    single = &child;
    ++texts;
  }
  if (texts == 0) return {};
  if (texts == 1) return std::string(trimXmlSpace(single->value));
  std::string joined;
  for (const XmlNode& child : element.childNodes) {
    if (!child.isElement()) joined += child.value;
  }
  return std::string(trimXmlSpace(joined));
}

XmlRecord attributeFields(const XmlNode& element, std::string_view prefix, XmlImportWarnings& warnings) {
  XmlRecord record;
  setAttributeFields(element, prefix, record, warnings);
  return record;
}

// Adds to whatever the record already holds, overwriting inherited fields of the same key.
// Attributes come first, then text, then children, and that order becomes the order of new fields.
void flattenXmlRecord(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix,
                      XmlRecord& record, int depth) {
  // Bounds the mutual recursion with flattenChildGroups. The branch is dropped whole, and the
  // warnings record it.
  if (depth > kXmlFlattenMaxDepth) {
    appendUnique(warnings.flattening, depthWarning());
    appendUnique(warnings.leftOut, LeftOut::inSheet(LeftOut::Kind::DeepBranches, {}));
    return;
  }
  setAttributeFields(element, prefix, record, warnings);
  std::string text = ownText(element);
  if (!text.empty()) {
    if (prefix.empty()) {
      // The record element itself has no prefix to name its text, so a placeholder key is used,
      // which xmlColumnHeaders may later map to the list's name.
      record.set("#texto", std::move(text));
    } else {
      std::string_view key = prefix;
      while (!key.empty() && key.back() == '/') key.remove_suffix(1);
      record.set(key, std::move(text));
    }
  }
  flattenChildGroups(warnings, element, prefix, record, depth, false);
}

// Repeated children are numbered, so two <tel> under "cliente/" give "cliente/tel[1]" and
// "cliente/tel[2]", while a lone one gives "cliente/tel". The index depends on this record only;
// xmlColumnHeaders reconciles the two forms across rows.
void flattenChildGroups(XmlImportWarnings& warnings, const XmlNode& element, std::string_view prefix,
                        XmlRecord& record, int depth, bool listItemContext) {
  std::string key;
  for (const XmlChildGroup& group : groupChildElements(element)) {
    const bool repeats = group.elements.size() > 1;
    // The same test by which findCompoundLists picks a group. Its members become records or
    // contexts of their own, so they must not also be copied into the inherited fields.
    if (listItemContext && repeats && anyCompound(group.elements)) continue;  // a nested list
    for (std::size_t i = 0; i < group.elements.size(); ++i) {
      // This index is reached only when there are more than kXmlMaxRepeats members, so a group of
      // exactly that size is kept whole.
      if (i == kXmlMaxRepeats) {
        if (!listItemContext) {
          appendUnique(warnings.flattening, repeatWarning(group.name));
          appendUnique(warnings.leftOut, LeftOut::inSheet(LeftOut::Kind::Repeats, {}));
        }
        break;
      }
      const XmlNode& child = *group.elements[i];
      key.assign(prefix);
      appendRepeatedItemName(key, group, i, repeats);
      if (isCompound(child)) {
        key += '/';
        flattenXmlRecord(warnings, child, key, record, depth + 1);
      } else {
        // Set even when the text is empty, so that an empty element still yields its field.
        record.set(key, ownText(child));
      }
    }
  }
}

// Removes every "[1]", not just the first: "a[1]/b[1]/c[2]" becomes "a/b/c[2]". An index such as
// "[10]" does not match and stays.
std::string stripFirstIndex(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (std::size_t i = 0; i < key.size();) {
    if (key.compare(i, 3, "[1]") == 0) {
      i += 3;
    } else {
      out += key[i++];
    }
  }
  return out;
}

// Returns pairs of old key and new header. If one row has "tel" and another "tel[1]" and "tel[2]",
// the pair "tel" to "tel[1]" brings both first values into one column. Keys present in only one of
// the two forms are left alone.
std::vector<std::pair<std::string, std::string>> xmlColumnHeaders(const std::vector<std::string>& keys,
                                                                  std::string_view listName) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::set<std::string, std::less<>> present(keys.begin(), keys.end());
  // The text column takes the list's name unless a field already bears it, which would merge two
  // different columns.
  if (present.contains("#texto") && !present.contains(listName)) pairs.emplace_back("#texto", listName);
  std::set<std::string, std::less<>> renamedFrom;
  for (const std::string& key : keys) {
    if (key.size() <= 2 || key.find("[1]") == std::string::npos) continue;
    std::string stripped = stripFirstIndex(key);
    // Keys such as "a[1]/b" and "a/b[1]" both strip to "a/b"; the first one in key order becomes
    // its target.
    if (stripped == key || !present.contains(stripped) || renamedFrom.contains(stripped)) continue;
    renamedFrom.insert(stripped);
    pairs.emplace_back(std::move(stripped), key);
  }
  return pairs;
}

void applyColumnHeaders(std::vector<XmlRecord>& rows, std::string_view listName) {
  std::vector<std::string> keys;
  // Holds views into the rows' own fields, so the keys must be gathered before any row is replaced
  // below.
  std::unordered_map<std::string_view, bool> seen;
  for (const XmlRecord& row : rows) {
    for (const XmlRecord::Field& field : row.fields()) {
      if (seen.emplace(field.first, true).second) keys.push_back(field.first);
    }
  }
  const auto pairs = xmlColumnHeaders(keys, listName);
  if (pairs.empty()) return;
  std::unordered_map<std::string_view, std::string_view> renames;
  for (const auto& [from, to] : pairs) renames.emplace(from, to);
  for (XmlRecord& row : rows) {
    // Each row is rebuilt through set() so that its lookup index matches the new names. Fields
    // keep their order, and if two end up under one header the later value stays.
    XmlRecord renamed;
    renamed.reserve(row.size());
    for (const XmlRecord::Field& field : row.fields()) {
      const auto found = renames.find(field.first);
      renamed.set(found == renames.end() ? std::string_view(field.first) : found->second, field.second);
    }
    row = std::move(renamed);
  }
}

}  // namespace brivane::io
