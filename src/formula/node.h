// The parsed formula tree. A Node is 24 bytes; a tree owns one block that holds all its descendants
// (the children of every node contiguous) followed by their texts, so a formula costs one allocation
// and trees of 200,000 formula cells stay small. Array constants keep their Values out of line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/value.h"

namespace brivane::formula {

enum class NodeKind : std::uint8_t {
  Number = 0,
  Text = 1,
  Boolean = 2,
  Error = 3,
  CellReference = 4,
  RangeReference = 5,
  Name = 6,
  Operation = 7,
  Sign = 8,
  Percent = 9,
  Call = 10,
  Array = 11,
  Empty = 12,
};

// Codes of the binary operators, in the order of their precedence table.
enum class OperatorCode : std::uint8_t {
  Equal = 0,
  NotEqual = 1,
  Less = 2,
  LessEqual = 3,
  Greater = 4,
  GreaterEqual = 5,
  Concatenate = 6,
  Add = 7,
  Subtract = 8,
  Multiply = 9,
  Divide = 10,
  Power = 11,
};

using ArrayRows = std::vector<std::vector<Value>>;

class TreeBuilder;

// One node of a formula tree. Every accessor answers for every kind: fields a kind does not use read
// their defaults (number 0, empty text, error #VALUE!, operator +, coordinates 1, flags false).
// Copying a node copies its whole subtree into a new tree; moving a root moves the tree.
class Node {
 public:
  Node() noexcept = default;  // the empty node
  Node(const Node& other);
  Node(Node&& other) noexcept;
  Node& operator=(const Node& other);
  Node& operator=(Node&& other) noexcept;
  ~Node();

  NodeKind kind() const noexcept { return kind_; }
  double number() const noexcept { return kind_ == NodeKind::Number ? slot0_.number : 0; }
  // The literal's content (text), the name as written (name), the canonical function name (call).
  std::string_view text() const noexcept;
  bool boolean() const noexcept { return kind_ == NodeKind::Boolean && aux_ != 0; }
  ErrorCode error() const noexcept {
    return kind_ == NodeKind::Error ? static_cast<ErrorCode>(aux_) : ErrorCode::Value;
  }
  OperatorCode op() const noexcept {
    return kind_ == NodeKind::Operation ? static_cast<OperatorCode>(aux_) : OperatorCode::Add;
  }
  bool negate() const noexcept { return kind_ == NodeKind::Sign && aux_ != 0; }

  // Cell reference: sheet as written (absent for the formula's own sheet) and 1-based position.
  std::optional<std::string_view> sheet() const noexcept;
  std::int32_t row() const noexcept { return kind_ == NodeKind::CellReference ? slot0_.ints[0] : 1; }
  std::int32_t col() const noexcept { return kind_ == NodeKind::CellReference ? slot0_.ints[1] : 1; }
  bool rowAbsolute() const noexcept;
  bool colAbsolute() const noexcept;

  // Range reference: normalised rectangle (r1 <= r2, c1 <= c2) with the "$" flags of each coordinate.
  std::optional<std::string_view> rangeSheet() const noexcept;
  std::int32_t r1() const noexcept { return kind_ == NodeKind::RangeReference ? slot0_.ints[0] : 1; }
  std::int32_t c1() const noexcept {
    return kind_ == NodeKind::RangeReference ? static_cast<std::int32_t>(extra_ & 0xFFFF) : 1;
  }
  std::int32_t r2() const noexcept { return kind_ == NodeKind::RangeReference ? slot0_.ints[1] : 1; }
  std::int32_t c2() const noexcept {
    return kind_ == NodeKind::RangeReference ? static_cast<std::int32_t>(extra_ >> 16) : 1;
  }
  bool r1Absolute() const noexcept;
  bool c1Absolute() const noexcept;
  bool r2Absolute() const noexcept;
  bool c2Absolute() const noexcept;
  bool wholeColumn() const noexcept;
  bool wholeRow() const noexcept;

  // Operands of an operation (two), sign and percent (one), arguments of a call.
  std::span<const Node> children() const noexcept {
    if (!hasChildren() || extra_ == 0) return {};
    return {slot1_.children, extra_};
  }
  // Rows of an array constant; empty for any other kind.
  const ArrayRows& arrayRows() const noexcept;
  // How deep a walk of the tree goes: 1 for a leaf, else 1 + the greatest height among the children,
  // except that an operation's first operand that is itself an operation counts at the operation's own
  // height (a chain 1+2+3+... is walked along its first operands in a loop, so it is as high as its
  // highest operand plus one, however long it is).
  std::int32_t height() const;

  friend bool operator==(const Node& a, const Node& b);

 private:
  friend class TreeBuilder;
  friend struct NodeAccess;

  static constexpr std::uint8_t kOwnsTree = 0x80;   // a root: owns the block of its descendants
  static constexpr std::uint8_t kStaticName = 0x40;  // call name points into the interned name table

  bool hasChildren() const noexcept {
    return kind_ == NodeKind::Operation || kind_ == NodeKind::Sign || kind_ == NodeKind::Percent ||
           kind_ == NodeKind::Call;
  }
  const char* ownString() const noexcept;
  char* treeBlock() const noexcept;
  void destroy() noexcept;
  void steal(Node& other) noexcept;

  union Slot0 {
    double number;
    std::int32_t ints[2];  // row, col of a cell; r1, r2 of a range
    const char* str;       // length-prefixed text of a literal, name or call
    ArrayRows* array;
  };
  union Slot1 {
    const char* str;  // length-prefixed sheet name of a reference, or null
    Node* children;
  };

  NodeKind kind_ = NodeKind::Empty;
  std::uint8_t aux_ = 0;    // operator, error code, boolean or negate
  std::uint8_t flags_ = 0;  // "$" and whole-row/column flags, plus kOwnsTree and kStaticName
  std::uint8_t spare_ = 0;
  std::uint32_t extra_ = 0;  // child count, or the two columns of a range
  Slot0 slot0_{};
  Slot1 slot1_{};
};

static_assert(sizeof(Node) == 24);

// Builds one tree bottom-up; nodes are handles until build() lays the tree reachable from a root out
// into its block. A builder can be reused: clear() keeps its buffers.
class TreeBuilder {
 public:
  using Handle = std::uint32_t;

  TreeBuilder();
  ~TreeBuilder();
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  void clear();
  // Clears and gives the buffers' memory back, after an unusually large tree.
  void shrink();

  Handle number(double value);
  Handle text(std::string_view content);
  Handle boolean(bool value);
  Handle error(ErrorCode code);
  Handle cell(std::optional<std::string_view> sheet, std::int32_t row, std::int32_t col, bool rowAbsolute,
              bool colAbsolute);
  // Coordinates must lie on the sheet (rows 1-1,048,576, columns 1-16,384) and be normalised.
  Handle range(std::optional<std::string_view> sheet, std::int32_t r1, std::int32_t c1, std::int32_t r2,
               std::int32_t c2, bool r1Absolute, bool c1Absolute, bool r2Absolute, bool c2Absolute,
               bool wholeColumn, bool wholeRow);
  Handle name(std::string_view written);
  Handle operation(OperatorCode op, Handle left, Handle right);
  Handle sign(bool negate, Handle child);
  Handle percent(Handle child);
  Handle call(std::string_view canonicalName, std::span<const Handle> arguments);
  Handle array(ArrayRows rows);
  Handle empty();

  std::int32_t height(Handle node) const;

  Node build(Handle root);

 private:
  struct Proto;
  friend struct NodeAccess;
  Handle add(const Proto& proto);
  Handle withChildren(NodeKind kind, std::uint8_t aux, std::span<const Handle> children);
  std::uint32_t addString(std::string_view text);

  std::vector<Proto> protos_;
  std::vector<Handle> childLists_;
  std::vector<ArrayRows> arrays_;
  std::string strings_;
};

}  // namespace brivane::formula
