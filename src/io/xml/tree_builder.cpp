// Builds the node tree from the scanner's events. A node's children wait in one stack until their
// parent ends and then move into a vector of their exact number, so no vector grows by doubling; the
// names are shared between the nodes that bear them; and what the tree allocates is counted as it
// grows, so that a text of many tiny elements is refused at its bound rather than taking the memory
// of the machine.
#include "io/xml/tree_builder.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/xml/namespace_scope.h"

namespace brivane::io {
namespace {

// What the allocator adds to each block it hands out, as the count takes it.
constexpr std::uint64_t kBlockOverhead = 16;
// Distinct names shared; a text of more names (each element its own) gives the others names of their own.
constexpr std::size_t kMaxSharedNames = 4096;
// What the table of shared names spends on each: its slot and the block that holds it.
constexpr std::uint64_t kSharedNameBytes = 64;

std::uint64_t heapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 + kBlockOverhead : 0;
}

std::uint64_t attributeBytes(const XmlAttribute& attribute) {
  return sizeof(XmlAttribute) + heapBytes(attribute.namespaceUri) + heapBytes(attribute.localName) +
         heapBytes(attribute.qualifiedName) + heapBytes(attribute.value);
}

// Nodes waiting for their parent's end, in blocks that never move, so that an open element's address
// holds while nodes are added after it. A node given back is left as new for the next one.
class PendingNodes {
 public:
  std::size_t size() const { return size_; }
  XmlNode& operator[](std::size_t index) { return blocks_[index / kBlockNodes][index % kBlockNodes]; }

  XmlNode& push() {
    if (size_ == blocks_.size() * kBlockNodes) blocks_.push_back(std::make_unique<XmlNode[]>(kBlockNodes));
    return (*this)[size_++];
  }

  // Gives back the nodes from `size` on; blocks beyond the next one to fill are freed.
  void truncate(std::size_t size) {
    for (std::size_t i = size; i < size_; ++i) (*this)[i] = XmlNode();
    size_ = size;
    const std::size_t kept = size_ / kBlockNodes + 1;
    if (blocks_.size() > kept) blocks_.resize(kept);
  }

 private:
  static constexpr std::size_t kBlockNodes = 512;
  std::vector<std::unique_ptr<XmlNode[]>> blocks_;
  std::size_t size_ = 0;
};

// Text that the scanner hands out in pieces (around comments and processing instructions) is joined
// into one block. A block of nothing but XML white space is left out, unless whitespace content is
// kept and the block either is all its element holds or writes some of its white space as
// references. A CDATA section is a text node of its own, kept whatever it holds.
class TreeBuilder {
 public:
  TreeBuilder(XmlPullScanner& scanner, bool keepBlankContent, std::uint64_t maxBytes)
      : scanner_(scanner), keepBlankContent_(keepBlankContent), maxBytes_(maxBytes) {}

  XmlParseResult build() {
    XmlParseResult result;
    result.root = std::make_unique<XmlNode>();
    root_ = result.root.get();
    charge(sizeof(XmlNode) + kBlockOverhead);
    for (;;) {
      switch (scanner_.next()) {
        case XmlPullEvent::StartElement: startElement(); break;
        case XmlPullEvent::EndElement: endElement(); break;
        case XmlPullEvent::Text: addText(); break;
        case XmlPullEvent::EndOfDocument: return result;
        case XmlPullEvent::Error: {
          std::string_view reason = scanner_.error;
          if (reason.starts_with(kXmlNotWellFormed)) reason.remove_prefix(kXmlNotWellFormed.size());
          return failed(reason == "nesting too deep" ? 4 : 5, reason == "nesting too deep" ? "" : reason);
        }
      }
      if (overBudget_) return failed(6, {});
    }
  }

 private:
  // An element whose end has not come; its children so far are the stack's entries from firstChild on.
  // It is the last entry below them (or the root), which gains no sibling before it ends, so its
  // address holds until then.
  struct OpenElement {
    XmlNode* node;
    std::size_t firstChild;
    std::string block;         // text not yet placed
    bool blockHasContent = false;
    bool hasOtherChildren = false;
  };

  static XmlParseResult failed(std::int32_t code, std::string_view message) {
    XmlParseResult result;
    result.errorCode = code;
    result.message = std::string(message);
    return result;
  }

  void charge(std::uint64_t bytes) {
    used_ += bytes;
    if (maxBytes_ != 0 && used_ > maxBytes_) overBudget_ = true;
  }

  XmlNode& newChild() {
    charge(sizeof(XmlNode));
    return pending_.push();
  }

  void addTextNode(std::string&& text) {
    XmlNode& node = newChild();
    node.kind = XmlNode::Kind::Text;
    node.value = std::move(text);
    charge(heapBytes(node.value));
  }

  void placeBlock(OpenElement& open, bool atEnd) {
    if (open.block.empty()) return;
    if (open.blockHasContent || (keepBlankContent_ && atEnd && !open.hasOtherChildren)) {
      addTextNode(std::move(open.block));
    }
    open.block.clear();
    open.blockHasContent = false;
    open.hasOtherChildren = true;
  }

  void addText() {
    OpenElement& open = open_.back();
    if (scanner_.cdata) {
      placeBlock(open, false);
      addTextNode(std::move(scanner_.text));
      open.hasOtherChildren = true;
      return;
    }
    // With whitespace content kept, white space written as a reference counts as content.
    const bool blank = keepBlankContent_ ? scanner_.blankAsWritten : isXmlBlank(scanner_.text);
    open.blockHasContent = open.blockHasContent || !blank;
    if (open.block.empty()) {
      open.block = std::move(scanner_.text);
    } else {
      open.block += scanner_.text;
    }
  }

  // The shared handle of a name, `last` the one this kind of name had last; past the names shared, a
  // handle of its own.
  XmlName name(std::string_view text, XmlName& last) {
    if (text == last) return last;
    const auto found = names_.find(text);
    if (found != names_.end()) {
      last = found->second;
    } else {
      last = XmlName(text);
      // A shared name is counted once, with the table's entry; another with every node that has it.
      charge(last.textBytes() + kBlockOverhead);
      if (names_.size() < kMaxSharedNames) {
        charge(kSharedNameBytes);
        names_.emplace(std::string_view(last.str()), last);
      }
    }
    return last;
  }

  void startElement() {
    XmlNode* node = root_;
    if (!open_.empty()) {
      OpenElement& parent = open_.back();
      placeBlock(parent, false);
      parent.hasOtherChildren = true;
      node = &newChild();
    }
    node->kind = XmlNode::Kind::Element;
    const std::string_view qualified = scanner_.qualifiedName;
    node->qualifiedName = name(qualified, lastQualifiedName_);
    node->localName =
        qualified.size() == scanner_.localName.size() ? node->qualifiedName : name(scanner_.localName, lastLocalName_);
    // The scanner's attributes move into a vector of their number; the scanner's keeps its room.
    std::vector<XmlAttribute>& attributes = scanner_.attributes;
    if (!attributes.empty()) {
      node->attributes.reserve(attributes.size());
      for (XmlAttribute& attribute : attributes) node->attributes.push_back(std::move(attribute));
      charge(kBlockOverhead);
    }

    namespaces_.push(node->attributes);
    const std::string* uri = namespaces_.uri(xmlPrefixOf(qualified));
    if (uri != nullptr && !uri->empty()) {
      node->namespaceUri = name(*uri, lastNamespaceUri_);
    } else {
      node->namespaceUri.clear();
    }
    namespaces_.resolveAttributes(node->attributes);
    for (const XmlAttribute& attribute : node->attributes) charge(attributeBytes(attribute));
    if (scanner_.selfClosing) {
      namespaces_.pop();
    } else {
      open_.push_back({node, pending_.size(), {}});
    }
  }

  void endElement() {
    OpenElement& open = open_.back();
    placeBlock(open, true);
    XmlNode& node = *open.node;
    const std::size_t count = pending_.size() - open.firstChild;
    if (count > 0) {
      // Both the vector and the nodes still waiting are held for a moment.
      charge(count * sizeof(XmlNode) + kBlockOverhead);
      if (overBudget_) return;
      node.childNodes.reserve(count);
      for (std::size_t i = open.firstChild; i < pending_.size(); ++i) node.childNodes.push_back(std::move(pending_[i]));
      pending_.truncate(open.firstChild);
      used_ -= count * sizeof(XmlNode);
    }
    // The children are in place for good, so the parent pointers of their own children can be set now.
    for (XmlNode& child : node.childNodes) {
      for (XmlNode& grandchild : child.childNodes) grandchild.parent = &child;
    }
    if (&node == root_) {
      for (XmlNode& child : node.childNodes) child.parent = root_;
    }
    namespaces_.pop();
    open_.pop_back();
  }

  XmlPullScanner& scanner_;
  bool keepBlankContent_;
  std::uint64_t maxBytes_;
  std::uint64_t used_ = 0;
  bool overBudget_ = false;
  XmlNode* root_ = nullptr;
  XmlNamespaceScope namespaces_;
  std::vector<OpenElement> open_;
  // The children of the open elements, innermost last.
  PendingNodes pending_;
  std::unordered_map<std::string_view, XmlName> names_;
  XmlName lastQualifiedName_;
  XmlName lastLocalName_;
  XmlName lastNamespaceUri_;
};

}  // namespace

XmlParseResult buildXmlTree(XmlPullScanner& scanner, bool keepBlankContent, std::uint64_t maxTreeBytes) {
  return TreeBuilder(scanner, keepBlankContent, maxTreeBytes).build();
}

}  // namespace brivane::io
