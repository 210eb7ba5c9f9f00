#include "io/xlsx/read/kept_elements.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/common/import_helpers.h"
#include "io/xlsx/package/part_scanner.h"

namespace brivane::io {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 0x100000001B3ULL + 0x9E3779B9ULL; }

std::uint64_t textHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool sameAttributes(const std::vector<XmlAttribute>& a, const std::vector<XmlAttribute>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const XmlAttribute& x, const XmlAttribute& y) {
    return x.qualifiedName == y.qualifiedName && x.value == y.value && x.localName == y.localName &&
           x.namespaceUri == y.namespaceUri;
  });
}

bool sameNode(const XmlNode& a, const XmlNode& b) {
  return a.kind == b.kind && a.value == b.value && a.qualifiedName == b.qualifiedName && a.localName == b.localName &&
         a.namespaceUri == b.namespaceUri && sameAttributes(a.attributes, b.attributes) &&
         std::equal(a.childNodes.begin(), a.childNodes.end(), b.childNodes.begin(), b.childNodes.end(), sameNode);
}

// The namespaces of the element and of its prefixed attributes are copies of their URIs: counted, so
// that one long URI named by many names cannot multiply past the budget.
std::uint64_t startTagBytes(const XmlNode& node) {
  std::uint64_t bytes = node.qualifiedName.size() + node.localName.size() + node.namespaceUri.size();
  for (const XmlAttribute& attribute : node.attributes) {
    bytes += attribute.qualifiedName.size() + attribute.localName.size() + attribute.value.size() +
             attribute.namespaceUri.size();
  }
  return bytes;
}

std::uint64_t startTagHash(const XmlNode& node) {
  std::uint64_t hash = textHash(node.qualifiedName);
  for (const XmlAttribute& attribute : node.attributes) {
    hash = mix(mix(hash, textHash(attribute.qualifiedName)), textHash(attribute.value));
  }
  return hash;
}

}  // namespace

// An element being read: its children so far, with what tells their copies apart.
struct KeptElementReader::Open {
  struct Copies {
    std::size_t first;
    std::size_t last = kNone;
  };

  XmlNode* node;
  std::vector<std::uint64_t> places;  // per child: when it came (a last copy: when its last copy came)
  std::vector<std::uint64_t> hashes;  // per child
  std::unordered_map<std::uint64_t, std::vector<Copies>> copies;  // element children, by hash
  std::uint64_t arrivals = 0;
  std::uint64_t elements = 1;  // in the subtree as kept
  std::uint64_t bytes = 0;
  bool sawElement = false;
  bool moved = false;  // a last copy has moved: the children go in the order of their places

  explicit Open(XmlNode& element) : node(&element), bytes(startTagBytes(element)) {}

  void addChild(std::uint64_t hash) {
    places.push_back(arrivals++);
    hashes.push_back(hash);
  }

  // The children in their places, and the hash of the whole element.
  std::uint64_t finish() {
    std::vector<XmlNode>& children = node->childNodes;
    if (moved) {
      std::vector<std::size_t> order(children.size());
      std::iota(order.begin(), order.end(), 0);
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
      std::vector<XmlNode> sorted;
      std::vector<std::uint64_t> sortedHashes;
      sorted.reserve(children.size());
      sortedHashes.reserve(children.size());
      for (const std::size_t i : order) {
        sorted.push_back(std::move(children[i]));
        sortedHashes.push_back(hashes[i]);
      }
      children = std::move(sorted);
      hashes = std::move(sortedHashes);
    }
    std::uint64_t hash = startTagHash(*node);
    for (const std::uint64_t child : hashes) hash = mix(hash, child);
    return hash;
  }

  // The element child just read, as the last child: false when it is a copy of an earlier one that was
  // left out (the earlier one standing for it where it came), and moved into `spare`.
  bool keepChild(std::uint64_t hash, XmlNode& spare) {
    std::vector<XmlNode>& children = node->childNodes;
    const std::size_t at = children.size() - 1;
    hashes[at] = hash;
    std::vector<Copies>& alike = copies[hash];
    for (Copies& kept : alike) {
      if (!sameNode(children[kept.first], children[at])) continue;
      if (kept.last == kNone) {
        kept.last = at;
        return true;
      }
      places[kept.last] = places[at];
      moved = true;
      spare = std::move(children.back());
      children.pop_back();
      places.pop_back();
      hashes.pop_back();
      return false;
    }
    alike.push_back({at});
    return true;
  }
};

KeptElementReader::KeptElementReader(XmlNode& root, XmlNamespaceScope& scope) : scope_(&scope) {
  open_.emplace_back(root);
}

KeptElementReader::~KeptElementReader() = default;

void KeptElementReader::finish() {
  if (!open_.empty()) open_.front().finish();
}

bool KeptElementReader::read(PartScanner& part) {
  XmlPullScanner& scanner = part.scanner();
  if (leftOut_) return part.skipElement();
  const std::string element(scanner.localName);
  const auto passOver = [&] {
    leftOut_ = true;
    leftOutIn_ = element;
  };
  const std::uint64_t depth = scanner.depth;  // the element's, a child of the worksheet's
  const auto spent = [&](std::uint64_t bytes) {
    return elements_ >= kMaxKeptSheetElements || bytes_ + bytes > kMaxKeptSheetTextBytes;
  };
  bool passing = false;  // over what the budget leaves out
  bool started = false;  // the element's start event is the one at hand
  for (;;) {
    const XmlPullEvent event = started ? part.next() : XmlPullEvent::StartElement;
    started = true;
    switch (event) {
      case XmlPullEvent::StartElement: {
        if (passing) break;
        Open& parent = open_.back();
        // A copy left out lends its storage to the next element, so that a flood of copies allocates nothing.
        XmlNode& child = parent.node->childNodes.emplace_back(std::move(spare_));
        part.currentElement(child);
        child.childNodes.clear();
        scope_->push(child.attributes);
        scope_->resolve(child);
        const std::uint64_t bytes = startTagBytes(child);
        if (spent(bytes)) {
          scope_->pop();
          parent.node->childNodes.pop_back();
          passOver();
          passing = true;
          if (open_.size() == 1) return part.skipElement();
          break;
        }
        ++elements_;
        bytes_ += bytes;
        parent.sawElement = true;
        parent.addChild(0);
        open_.emplace_back(child);  // its declarations stay in the scope until it closes
        if (!scanner.selfClosing) break;
        [[fallthrough]];  // a self-closing element ends where it starts
      }
      case XmlPullEvent::EndElement: {
        if (passing && scanner.depth != depth) break;
        if (passing) {
          // The elements cut short keep what was read of them, each copy once.
          while (open_.size() > 1) close();
          return true;
        }
        close();
        if (open_.size() == 1) return true;
        break;
      }
      case XmlPullEvent::Text: {
        if (passing) break;
        Open& parent = open_.back();
        // Blanks between elements say nothing; a text among elements is kept, as any text.
        if (parent.sawElement && isXmlBlank(scanner.text)) break;
        if (spent(scanner.text.size())) {
          passOver();
          passing = true;
          break;
        }
        bytes_ += scanner.text.size();
        parent.bytes += scanner.text.size();
        XmlNode& text = parent.node->childNodes.emplace_back();
        text.kind = XmlNode::Kind::Text;
        text.value.assign(scanner.text);
        parent.addChild(textHash(text.value));
        break;
      }
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
    }
  }
}

std::string keptElementsLeftOutWarning(std::string_view sheetName, std::string_view element) {
  return "Hoja \"" + std::string(sheetName) + "\": sus ajustes pasan el límite de una hoja (" +
         formatGroupedInteger(static_cast<std::int64_t>(kMaxKeptSheetElements)) + " elementos, " +
         std::to_string(kMaxKeptSheetTextBytes >> 20) + " MiB de texto; las copias cuentan una vez) desde <" +
         std::string(element) + ">: el resto se descarta";
}

void KeptElementReader::close() {
  scope_->pop();
  Open closed = std::move(open_.back());
  open_.pop_back();
  Open& parent = open_.back();
  if (parent.keepChild(closed.finish(), spare_)) {
    parent.elements += closed.elements;
    parent.bytes += closed.bytes;
  } else {
    elements_ -= closed.elements;
    bytes_ -= closed.bytes;
  }
}

}  // namespace brivane::io
