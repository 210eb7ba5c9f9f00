// The compact formula tree: accessors, the layout of a tree into its one block (shared by the builder
// and by copying), destruction, and structural comparison. No walk here recurses, so trees of any
// depth are copied, compared and destroyed in constant stack.
#include "formula/node.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "formula/function_names.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

constexpr std::size_t kHeader = 8;  // descendant count, then padding to the nodes' alignment
// Marks a Proto without a string. No real offset can equal it, because addString refuses a text
// that would bring the pool to 0xFFFFFFFF bytes.
constexpr std::uint32_t kNoString = 0xFFFFFFFF;

// Cell reference flags.
constexpr std::uint8_t kRowAbsolute = 0x01;
constexpr std::uint8_t kColAbsolute = 0x02;
// Range reference flags.
constexpr std::uint8_t kR1Absolute = 0x01;
// Bits are reused between kinds: 0x01 is the row of a cell reference but the first row of a range.
// A flag therefore means something only together with the node's kind, which the accessors test
// first.
constexpr std::uint8_t kC1Absolute = 0x02;
constexpr std::uint8_t kR2Absolute = 0x04;
constexpr std::uint8_t kC2Absolute = 0x08;
constexpr std::uint8_t kWholeColumn = 0x10;
constexpr std::uint8_t kWholeRow = 0x20;

// The length is copied out with memcpy because texts are packed back to back after the nodes, so a
// prefix may sit at an address not aligned for a 32-bit read. The view points into the block and
// lives no longer than it.
std::string_view readString(const char* p) noexcept {
  if (p == nullptr) return {};
  std::uint32_t length = 0;
  std::memcpy(&length, p, sizeof length);
  return {p + sizeof length, length};
}

// Writes four bytes of length and then the text, without a terminator, so "AB" takes 6 bytes. The
// room is not checked here: the caller must have counted sizeof(uint32_t) plus the size for each
// text it writes. The cursor ends just past the text, ready for the next one.
char* writeString(char*& cursor, std::string_view text) noexcept {
  char* start = cursor;
  const auto length = static_cast<std::uint32_t>(text.size());
  std::memcpy(cursor, &length, sizeof length);
  if (!text.empty()) std::memcpy(cursor + sizeof length, text.data(), text.size());
  cursor += sizeof length + text.size();
  return start;
}

// The English names of the name table, length-prefixed in one static block, so that call nodes of
// known functions point at them instead of carrying their own copy.
const char* internedName(std::string_view name) {
  struct Table {
    std::string block;
    std::unordered_map<std::string_view, const char*> index;
  };
  static const Table table = [] {
    Table t;
    std::vector<std::string_view> names;
    for (const auto& row : functionNameTable()) names.push_back(row.english);
    std::size_t size = 0;
    for (const auto n : names) size += sizeof(std::uint32_t) + n.size();
    // The block gets its full size before the first pointer into it is taken; growing it while
    // writing could move the bytes and leave the index, whose keys are views into the block too,
    // pointing at freed memory.
    t.block.resize(size);
    char* cursor = t.block.data();
    for (const auto n : names) {
      const char* p = writeString(cursor, n);
      // If two rows had the same English name, emplace would keep the first, and the later copy in
      // the block would simply stay unused.
      t.index.emplace(readString(p), p);
    }
    return t;
  }();
  const auto it = table.index.find(name);
  return it == table.index.end() ? nullptr : it->second;
}

// Gives arrayRows something to return by reference for nodes that are not arrays.
const ArrayRows& emptyRows() {
  static const ArrayRows empty;
  return empty;
}

// Keeps an absent sheet apart from an empty one: null means none was written, while a stored text
// of length 0 comes back as an empty view.
std::optional<std::string_view> optionalString(const char* p) {
  if (p == nullptr) return std::nullopt;
  return readString(p);
}

}  // namespace

// The content of one node as a source hands it to the layout.
struct NodeFields {
  NodeKind kind = NodeKind::Empty;
  std::uint8_t aux = 0;
  std::uint8_t flags = 0;
  std::uint32_t extra = 0;  // range columns; for nodes with children, the count
  double number = 0;
  std::int32_t ints[2] = {1, 1};
  std::optional<std::string_view> string;  // text, name, non-interned call name or sheet
  const char* staticName = nullptr;
  ArrayRows* array = nullptr;  // newly allocated; the layout takes it over
};

// A node under construction. Strings, children and arrays are held as positions in the builder's
// pools rather than as pointers, since the pools move their contents as they grow. The height is
// kept here so that the depth of a partial tree is known without walking it.
struct TreeBuilder::Proto {
  NodeKind kind = NodeKind::Empty;
  std::uint8_t aux = 0;
  std::uint8_t flags = 0;
  std::uint32_t extra = 0;
  double number = 0;
  std::int32_t ints[2] = {1, 1};
  std::uint32_t string = kNoString;
  std::uint32_t stringLength = 0;
  const char* staticName = nullptr;
  std::uint32_t firstChild = 0;
  std::uint32_t array = 0;
  std::int32_t height = 1;
};

// The two sources below give layout the same three operations, so one routine serves both copying
// and building. Whatever string() reports for a node must match what assign writes for it, as the
// first sizes the block and the second fills it.
struct NodeAccess {
  static bool hasChildren(NodeKind kind) {
    return kind == NodeKind::Operation || kind == NodeKind::Sign || kind == NodeKind::Percent ||
           kind == NodeKind::Call;
  }

  // A tree already laid out.
  struct NodeSource {
    using Ref = const Node*;
    void appendChildren(Ref node, std::vector<Ref>& order) const {
      for (const Node& child : node->children()) order.push_back(&child);
    }
    std::optional<std::string_view> string(Ref node) const {
      switch (node->kind_) {
        case NodeKind::Text:
        case NodeKind::Name:
          return node->text();
        case NodeKind::Call:
          // An interned name lies outside the block, so it is reported as no string: no bytes are
          // counted for it, and the copy points at the same static text.
          if ((node->flags_ & Node::kStaticName) != 0) return std::nullopt;
          return node->text();
        case NodeKind::CellReference:
        case NodeKind::RangeReference:
          return optionalString(node->slot1_.str);
        default:
          return std::nullopt;
      }
    }
    NodeFields fields(Ref node) const {
      NodeFields f;
      f.kind = node->kind_;
      f.aux = node->aux_;
      // Ownership is not copied. Every node of the new tree starts without the flag, and layout
      // sets it on the new root alone; a second owner would free the block twice.
      f.flags = static_cast<std::uint8_t>(node->flags_ & ~Node::kOwnsTree);
      f.extra = node->extra_;
      if (f.kind == NodeKind::Number) f.number = node->slot0_.number;
      if (f.kind == NodeKind::CellReference || f.kind == NodeKind::RangeReference) {
        f.ints[0] = node->slot0_.ints[0];
        f.ints[1] = node->slot0_.ints[1];
      }
      f.string = string(node);
      if (f.kind == NodeKind::Call && (node->flags_ & Node::kStaticName) != 0) f.staticName = node->slot0_.str;
      // Each array node owns its rows separately from the block, so a copied tree needs its own
      // allocation. This can throw in the middle of a layout, which is what the handler there
      // cleans up after.
      if (f.kind == NodeKind::Array) f.array = new ArrayRows(*node->slot0_.array);
      return f;
    }
  };

  // The nodes of a builder; array rows are moved out of it.
  struct ProtoSource {
    using Ref = std::uint32_t;
    TreeBuilder& builder;
    void appendChildren(Ref node, std::vector<Ref>& order) const {
      const TreeBuilder::Proto& p = builder.protos_[node];
      // The test is needed because extra holds packed columns for a range, which would otherwise
      // be read as a huge child count.
      if (!hasChildren(p.kind)) return;
      for (std::uint32_t i = 0; i < p.extra; ++i) order.push_back(builder.childLists_[p.firstChild + i]);
    }
    std::optional<std::string_view> string(Ref node) const {
      const TreeBuilder::Proto& p = builder.protos_[node];
      if (p.string == kNoString) return std::nullopt;
      return std::string_view(builder.strings_).substr(p.string, p.stringLength);
    }
    NodeFields fields(Ref node) const {
      const TreeBuilder::Proto& p = builder.protos_[node];
      NodeFields f;
      f.kind = p.kind;
      f.aux = p.aux;
      f.flags = p.flags;
      f.extra = p.extra;
      f.number = p.number;
      f.ints[0] = p.ints[0];
      f.ints[1] = p.ints[1];
      f.string = string(node);
      f.staticName = p.staticName;
      // Moving the rows spends them: a root that reaches an array can be built only once with its
      // contents.
      if (p.kind == NodeKind::Array) f.array = new ArrayRows(std::move(builder.arrays_[p.array]));
      return f;
    }
  };

  // Fills one node, whose slots are used according to its kind: slot0 for the number, text, rows
  // or array, slot1 for the sheet or the children. A call needs both, its name in slot0 and its
  // arguments in slot1.
  static void assign(Node& dst, NodeFields& f, char*& cursor, Node* children) {
    dst.kind_ = f.kind;
    dst.aux_ = f.aux;
    dst.flags_ = f.flags;
    dst.extra_ = f.extra;
    switch (f.kind) {
      case NodeKind::Number:
        dst.slot0_.number = f.number;
        break;
      case NodeKind::Text:
      case NodeKind::Name:
        dst.slot0_.str = writeString(cursor, f.string.value_or(std::string_view()));
        break;
      case NodeKind::CellReference:
      case NodeKind::RangeReference:
        dst.slot0_.ints[0] = f.ints[0];
        dst.slot0_.ints[1] = f.ints[1];
        dst.slot1_.str = f.string ? writeString(cursor, *f.string) : nullptr;
        break;
      case NodeKind::Call:
        dst.slot0_.str = f.staticName != nullptr ? f.staticName : writeString(cursor, f.string.value_or(""));
        dst.slot1_.children = children;
        break;
      case NodeKind::Operation:
      case NodeKind::Sign:
      case NodeKind::Percent:
        dst.slot1_.children = children;
        break;
      case NodeKind::Array:
        // The node becomes the owner of the rows, and the pointer in the fields is emptied so that
        // only one holder remains.
        dst.slot0_.array = std::exchange(f.array, nullptr);
        break;
      default:
        break;
    }
  }

  // Lays the tree reachable from root out breadth-first: the root is returned by value, every other
  // node goes into the block in visiting order (so each node's children are contiguous), and the
  // texts follow the nodes, the root's own text first.
  template <class Source>
  static Node layout(const Source& source, typename Source::Ref root) {
    // Kept between calls so that laying out many small trees does not allocate the list each time.
    // Each source type has its own list on each thread.
    thread_local std::vector<typename Source::Ref> order;
    order.clear();
    order.push_back(root);
    std::size_t stringBytes = 0;
    // The list is the queue of the breadth-first walk and grows while it is read, hence the index:
    // an iterator would be invalidated by the push. Afterwards position 0 is the root and position
    // k belongs in nodes[k - 1].
    for (std::size_t i = 0; i < order.size(); ++i) {
      source.appendChildren(order[i], order);
      if (const auto s = source.string(order[i])) stringBytes += sizeof(std::uint32_t) + s->size();
    }
    const std::size_t descendants = order.size() - 1;
    if (descendants > 0xFFFFFFFFu) throw std::length_error("formula tree too large");

    char* block = nullptr;
    Node* nodes = nullptr;
    // A lone number, or a call to an interned function without arguments, has neither descendants
    // nor texts and gets no block at all.
    if (descendants > 0 || stringBytes > 0) {
      block = static_cast<char*>(::operator new(kHeader + descendants * sizeof(Node) + stringBytes));
      const auto count = static_cast<std::uint32_t>(descendants);
      std::memcpy(block, &count, sizeof count);
      nodes = reinterpret_cast<Node*>(block + kHeader);
      // All nodes are constructed before any is filled, so the handler below can destroy the whole
      // range wherever the filling stopped.
      for (std::size_t k = 0; k < descendants; ++k) new (nodes + k) Node();
    }
    char* cursor = block != nullptr ? block + kHeader + descendants * sizeof(Node) : nullptr;

    Node result;
    try {
      // Counts the children already handed out, which is where the next parent's children begin.
      // For 1+F(A1,2) the block holds 1, F, A1, 2: the root takes nodes 0 and 1, the number takes
      // none, and F starts at nextChild 2 and takes nodes 2 and 3.
      std::size_t nextChild = 0;
      for (std::size_t k = 0; k < order.size(); ++k) {
        Node& dst = k == 0 ? result : nodes[k - 1];
        NodeFields f = source.fields(order[k]);
        const std::uint32_t childCount = hasChildren(f.kind) ? f.extra : 0;
        assign(dst, f, cursor, childCount > 0 ? nodes + nextChild : nullptr);
        nextChild += childCount;
      }
    } catch (...) {
      // None of these nodes owns the block, so their destructors release only array rows, and the
      // block itself is freed once afterwards.
      for (std::size_t k = 0; k < descendants; ++k) nodes[k].~Node();
      ::operator delete(block);
      result.flags_ = 0;
      throw;
    }
    // Set only when everything is filled, and before returning: the move constructor takes a root
    // that owns its block as it is, but would copy one that seems to borrow it.
    if (block != nullptr) result.flags_ |= Node::kOwnsTree;
    if (order.capacity() > 65536) order = {};  // not kept after an unusually large tree
    return result;
  }
};

// ---- Node ----

const char* Node::ownString() const noexcept {
  switch (kind_) {
    case NodeKind::Text:
    case NodeKind::Name:
      return slot0_.str;
    case NodeKind::Call:
      return (flags_ & kStaticName) != 0 ? nullptr : slot0_.str;
    case NodeKind::CellReference:
    case NodeKind::RangeReference:
      return slot1_.str;
    default:
      return nullptr;
  }
}

// Finds the start of the block without storing a pointer to it. With children, the root's are the
// first nodes, directly after the header; without any, there are no nodes and the root's own text
// is there instead. In both cases the start is kHeader bytes before. This relies on layout writing
// the root first.
char* Node::treeBlock() const noexcept {
  if ((flags_ & kOwnsTree) == 0) return nullptr;
  const char* anchor = hasChildren() && extra_ > 0 ? reinterpret_cast<const char*>(slot1_.children) : ownString();
  return const_cast<char*>(anchor) - kHeader;
}

void Node::destroy() noexcept {
  char* block = treeBlock();
  if (kind_ == NodeKind::Array) delete slot0_.array;
  if (block != nullptr) {
    std::uint32_t count = 0;
    std::memcpy(&count, block, sizeof count);
    Node* nodes = reinterpret_cast<Node*>(block + kHeader);
    // This does not recurse: the nodes inside carry no ownership flag, so each destructor frees at
    // most its array rows and the loop covers the tree at any depth.
    for (std::uint32_t k = 0; k < count; ++k) nodes[k].~Node();
    ::operator delete(block);
  }
  // Leaves a valid empty node, so that destroying it again does nothing and the assignments can
  // steal into it.
  kind_ = NodeKind::Empty;
  flags_ = 0;
  extra_ = 0;
}

// Overwrites this node without releasing anything, so it must own nothing beforehand: either fresh
// or just destroyed. The other node becomes Empty, and its stale slots are no longer read.
void Node::steal(Node& other) noexcept {
  kind_ = other.kind_;
  aux_ = other.aux_;
  flags_ = other.flags_;
  spare_ = other.spare_;
  extra_ = other.extra_;
  slot0_ = other.slot0_;
  slot1_ = other.slot1_;
  other.kind_ = NodeKind::Empty;
  other.flags_ = 0;
  other.extra_ = 0;
}

// Copying a node from inside a tree works the same way: it becomes the root of a new tree with its
// own block.
Node::Node(const Node& other) : Node() {
  Node copy = NodeAccess::layout(NodeAccess::NodeSource{}, &other);
  steal(copy);
}

Node::Node(Node&& other) noexcept : Node() {
  // Only a node inside a tree points into a block it does not own; such nodes are reachable only
  // through const children, so copying them here is the rare path.
  const bool borrowsBlock = (other.flags_ & kOwnsTree) == 0 &&
                            ((other.hasChildren() && other.extra_ > 0) || other.ownString() != nullptr);
  // A borrowing node is left unchanged, because the root that owns its block still has to destroy
  // it.
  if (borrowsBlock) {
    Node copy(other);
    steal(copy);
  } else {
    steal(other);
  }
}

Node& Node::operator=(const Node& other) {
  if (this != &other) {
    // The copy is finished before the old tree is destroyed, for two reasons: other may be a
    // descendant of this node, as when a node is replaced by its own child, and an exception while
    // copying then leaves this node untouched.
    Node copy(other);
    destroy();
    steal(copy);
  }
  return *this;
}

Node& Node::operator=(Node&& other) noexcept {
  if (this != &other) {
    // Taken out before destroy for the same case: a descendant lives in the block about to be
    // freed.
    Node moved(std::move(other));
    destroy();
    steal(moved);
  }
  return *this;
}

Node::~Node() { destroy(); }

std::string_view Node::text() const noexcept {
  // Interned and own call names have the same length-prefixed form, so one read serves both.
  if (kind_ == NodeKind::Text || kind_ == NodeKind::Name || kind_ == NodeKind::Call) return readString(slot0_.str);
  return {};
}

std::optional<std::string_view> Node::sheet() const noexcept {
  return kind_ == NodeKind::CellReference ? optionalString(slot1_.str) : std::nullopt;
}
bool Node::rowAbsolute() const noexcept { return kind_ == NodeKind::CellReference && (flags_ & kRowAbsolute) != 0; }
bool Node::colAbsolute() const noexcept { return kind_ == NodeKind::CellReference && (flags_ & kColAbsolute) != 0; }

std::optional<std::string_view> Node::rangeSheet() const noexcept {
  return kind_ == NodeKind::RangeReference ? optionalString(slot1_.str) : std::nullopt;
}

namespace {
bool rangeFlag(const Node& node, std::uint8_t flags, std::uint8_t bit) {
  return node.kind() == NodeKind::RangeReference && (flags & bit) != 0;
}
}  // namespace

bool Node::r1Absolute() const noexcept { return rangeFlag(*this, flags_, kR1Absolute); }
bool Node::c1Absolute() const noexcept { return rangeFlag(*this, flags_, kC1Absolute); }
bool Node::r2Absolute() const noexcept { return rangeFlag(*this, flags_, kR2Absolute); }
bool Node::c2Absolute() const noexcept { return rangeFlag(*this, flags_, kC2Absolute); }
bool Node::wholeColumn() const noexcept { return rangeFlag(*this, flags_, kWholeColumn); }
bool Node::wholeRow() const noexcept { return rangeFlag(*this, flags_, kWholeRow); }


const ArrayRows& Node::arrayRows() const noexcept {
  return kind_ == NodeKind::Array ? *slot0_.array : emptyRows();
}

// Counts levels with an explicit stack, giving the same result as the height the builder keeps. An
// operation that is the first operand of another stays on its parent's level: 1+2+3 has height 2,
// while 1+(2*3) has height 3.
std::int32_t Node::height() const {
  std::int32_t height = 1;
  std::vector<std::pair<const Node*, std::int32_t>> pending{{this, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    height = std::max(height, depth);
    const auto children = node->children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      const bool chained = i == 0 && node->kind() == NodeKind::Operation && children[0].kind() == NodeKind::Operation;
      pending.emplace_back(&children[i], chained ? depth : depth + 1);
    }
  }
  return height;
}

// Compares pairs of nodes from a stack and stops at the first difference. Only content counts: a
// whole tree can equal a subtree of another, and call names are compared as text wherever they are
// stored.
bool operator==(const Node& a, const Node& b) {
  std::vector<std::pair<const Node*, const Node*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->kind() != y->kind()) return false;
    bool same = true;
    switch (x->kind()) {
      case NodeKind::Number: same = x->number() == y->number(); break;
      case NodeKind::Text:
      case NodeKind::Name: same = x->text() == y->text(); break;
      case NodeKind::Boolean: same = x->boolean() == y->boolean(); break;
      case NodeKind::Error: same = x->error() == y->error(); break;
      case NodeKind::CellReference:
        same = x->sheet() == y->sheet() && x->row() == y->row() && x->col() == y->col() &&
               x->rowAbsolute() == y->rowAbsolute() && x->colAbsolute() == y->colAbsolute();
        break;
      case NodeKind::RangeReference:
        // The mask 0x3F keeps exactly the six range flags, 0x01 to 0x20, so A:A differs from the
        // same rectangle written with rows, and other bits do not take part.
        same = x->rangeSheet() == y->rangeSheet() && x->r1() == y->r1() && x->c1() == y->c1() &&
               x->r2() == y->r2() && x->c2() == y->c2() && (x->flags_ & 0x3F) == (y->flags_ & 0x3F);
        break;
      case NodeKind::Operation: same = x->op() == y->op(); break;
      case NodeKind::Sign: same = x->negate() == y->negate(); break;
      case NodeKind::Call: same = x->text() == y->text(); break;
      case NodeKind::Array: same = x->arrayRows() == y->arrayRows(); break;
      default: break;
    }
    const auto cx = x->children();
    const auto cy = y->children();
    // The counts must agree before the children are paired, or the loop below would read past the
    // shorter list.
    if (!same || cx.size() != cy.size()) return false;
    for (std::size_t i = 0; i < cx.size(); ++i) pending.emplace_back(&cx[i], &cy[i]);
  }
  return true;
}

// ---- TreeBuilder ----

TreeBuilder::TreeBuilder() = default;
TreeBuilder::~TreeBuilder() = default;

// Handles given out earlier are void afterwards, as numbering starts again at 0.
void TreeBuilder::clear() {
  protos_.clear();
  childLists_.clear();
  arrays_.clear();
  strings_.clear();
}

void TreeBuilder::shrink() {
  protos_ = {};
  childLists_ = {};
  arrays_ = {};
  strings_ = {};
}

TreeBuilder::Handle TreeBuilder::add(const Proto& proto) {
  if (protos_.size() >= 0xFFFFFFFFu) throw std::length_error("formula tree too large");
  protos_.push_back(proto);
  return static_cast<Handle>(protos_.size() - 1);
}

std::uint32_t TreeBuilder::addString(std::string_view text) {
  if (strings_.size() + text.size() >= 0xFFFFFFFFu) throw std::length_error("formula tree too large");
  const auto offset = static_cast<std::uint32_t>(strings_.size());
  strings_.append(text);
  return offset;
}

TreeBuilder::Handle TreeBuilder::number(double value) {
  Proto p;
  p.kind = NodeKind::Number;
  p.number = value;
  return add(p);
}

TreeBuilder::Handle TreeBuilder::text(std::string_view content) {
  Proto p;
  p.kind = NodeKind::Text;
  p.string = addString(content);
  p.stringLength = static_cast<std::uint32_t>(content.size());
  return add(p);
}

TreeBuilder::Handle TreeBuilder::boolean(bool value) {
  Proto p;
  p.kind = NodeKind::Boolean;
  p.aux = value ? 1 : 0;
  return add(p);
}

TreeBuilder::Handle TreeBuilder::error(ErrorCode code) {
  Proto p;
  p.kind = NodeKind::Error;
  p.aux = static_cast<std::uint8_t>(code);
  return add(p);
}

TreeBuilder::Handle TreeBuilder::cell(std::optional<std::string_view> sheet, std::int32_t row, std::int32_t col,
                                      bool rowAbsolute, bool colAbsolute) {
  Proto p;
  p.kind = NodeKind::CellReference;
  p.ints[0] = row;
  p.ints[1] = col;
  p.flags = static_cast<std::uint8_t>((rowAbsolute ? kRowAbsolute : 0) | (colAbsolute ? kColAbsolute : 0));
  if (sheet) {
    p.string = addString(*sheet);
    p.stringLength = static_cast<std::uint32_t>(sheet->size());
  }
  return add(p);
}

TreeBuilder::Handle TreeBuilder::range(std::optional<std::string_view> sheet, std::int32_t r1, std::int32_t c1,
                                       std::int32_t r2, std::int32_t c2, bool r1Absolute, bool c1Absolute,
                                       bool r2Absolute, bool c2Absolute, bool wholeColumn, bool wholeRow) {
  // Besides keeping rectangles ordered, this check guards the packing below, where each column has
  // only 16 bits.
  if (r1 < 1 || r1 > r2 || r2 > core::kMaxRows || c1 < 1 || c1 > c2 || c2 > core::kMaxColumns) {
    throw std::invalid_argument("TreeBuilder::range: rectangle outside the sheet or not normalised");
  }
  Proto p;
  p.kind = NodeKind::RangeReference;
  p.ints[0] = r1;
  p.ints[1] = r2;
  // The first column takes the low half and the last the high half: for C2:E10, columns 3 and 5
  // give 3 + 5 * 65536 = 327683. The rows go into the two integers.
  p.extra = static_cast<std::uint32_t>(c1) | (static_cast<std::uint32_t>(c2) << 16);
  p.flags = static_cast<std::uint8_t>((r1Absolute ? kR1Absolute : 0) | (c1Absolute ? kC1Absolute : 0) |
                                      (r2Absolute ? kR2Absolute : 0) | (c2Absolute ? kC2Absolute : 0) |
                                      (wholeColumn ? kWholeColumn : 0) | (wholeRow ? kWholeRow : 0));
  if (sheet) {
    p.string = addString(*sheet);
    p.stringLength = static_cast<std::uint32_t>(sheet->size());
  }
  return add(p);
}

TreeBuilder::Handle TreeBuilder::name(std::string_view written) {
  const Handle h = text(written);
  protos_[h].kind = NodeKind::Name;
  return h;
}

// The children must have been added already, since their heights are read here. Their handles are
// appended as one run of childLists_, which the node records by its start and count; with no
// children the height stays 1.
TreeBuilder::Handle TreeBuilder::withChildren(NodeKind kind, std::uint8_t aux, std::span<const Handle> children) {
  if (children.size() > 0xFFFFFFFFu) throw std::length_error("formula tree too large");
  Proto p;
  p.kind = kind;
  p.aux = aux;
  p.firstChild = static_cast<std::uint32_t>(childLists_.size());
  p.extra = static_cast<std::uint32_t>(children.size());
  for (const Handle c : children) {
    childLists_.push_back(c);
    p.height = std::max(p.height, protos_[c].height + 1);
  }
  return add(p);
}

TreeBuilder::Handle TreeBuilder::operation(OperatorCode op, Handle left, Handle right) {
  const Handle operands[] = {left, right};
  const Handle h = withChildren(NodeKind::Operation, static_cast<std::uint8_t>(op), operands);
  // A chain of operations (1+2+3+...) goes on along its first operand, which every walk follows in a
  // loop: only the second operand is a level deeper.
  if (protos_[left].kind == NodeKind::Operation) {
    // Replaces the height withChildren worked out. For 1+2+3 the left operation has height 2 and
    // the number 3 has height 1, so the result is max(2, 1 + 1) = 2 instead of 3.
    protos_[h].height = std::max(protos_[left].height, protos_[right].height + 1);
  }
  return h;
}

TreeBuilder::Handle TreeBuilder::sign(bool negate, Handle child) {
  return withChildren(NodeKind::Sign, negate ? 1 : 0, {&child, 1});
}

TreeBuilder::Handle TreeBuilder::percent(Handle child) { return withChildren(NodeKind::Percent, 0, {&child, 1}); }

TreeBuilder::Handle TreeBuilder::call(std::string_view canonicalName, std::span<const Handle> arguments) {
  const Handle h = withChildren(NodeKind::Call, 0, arguments);
  // The reference stays valid to the end, because addString grows only the string pool and never
  // protos_.
  Proto& p = protos_[h];
  p.staticName = internedName(canonicalName);
  if (p.staticName != nullptr) {
    p.flags = Node::kStaticName;
  } else {
    p.string = addString(canonicalName);
    p.stringLength = static_cast<std::uint32_t>(canonicalName.size());
  }
  return h;
}

TreeBuilder::Handle TreeBuilder::array(ArrayRows rows) {
  Proto p;
  p.kind = NodeKind::Array;
  p.array = static_cast<std::uint32_t>(arrays_.size());
  arrays_.push_back(std::move(rows));
  return add(p);
}

TreeBuilder::Handle TreeBuilder::empty() { return add(Proto{}); }

std::int32_t TreeBuilder::height(Handle node) const { return protos_[node].height; }

// Nodes added but not reachable from root are left out. The result has its own block and does not
// depend on the builder, which can be cleared or destroyed afterwards.
Node TreeBuilder::build(Handle root) { return NodeAccess::layout(NodeAccess::ProtoSource{*this}, root); }

}  // namespace brivane::formula
