// Which formula cells of a sheet being registered can share a tree already parsed: a cell whose text is
// the same as the last formula of its column shares that cell's tree as it stands, and a cell whose
// relative form is that of a recent formula of its column (a formula filled down) shares that tree,
// moved by the distance between the two cells. Each column remembers its last few forms, so the memory
// stays small however many distinct formulas a sheet holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/computability.h"
#include "formula/names.h"
#include "formula/node.h"
#include "formula/reference_shift.h"

namespace brivane::formula {

class TreeSharing {
 public:
  struct Shared {
    std::uint32_t slot = 0;
    ReferenceShift shift;
    bool isVolatile = false;
    bool sameText = false;  // the references of the column's last cell still stand
    Uncomputable uncomputable = Uncomputable::None;
  };

  // What the formula (its text without "=", which must outlive this object) written at (row, col) can
  // share; nothing when it must be parsed.
  std::optional<Shared> find(std::string_view text, std::int32_t row, std::int32_t col);
  // The parse of the text last given to find; none when it does not parse, and then `failure` tells why.
  std::optional<Node> parse(ParseFailure* failure = nullptr);
  // The slot the tree of that parse was stored in, whether it is volatile, and whether it can be computed.
  void remember(std::uint32_t slot, bool isVolatile, Uncomputable uncomputable = Uncomputable::None);
  // What the last cell given to find reads, filled by the caller unless find told that it still stands.
  std::vector<RangeRef>& references() { return column_->references; }

 private:
  struct Form {
    std::string key;
    std::uint32_t slot = 0;
    std::int32_t row = 0;  // where the tree was parsed
    std::int32_t col = 0;
    bool isVolatile = false;
    bool used = false;
    Uncomputable uncomputable = Uncomputable::None;
  };
  struct Column {
    std::string_view text;  // the last formula's
    Shared last;
    std::vector<RangeRef> references;
    std::array<Form, 4> forms;  // most recent first
  };

  std::unordered_map<std::int32_t, Column> columns_;
  Column* column_ = nullptr;
  std::string_view text_;
  std::int32_t row_ = 0;
  std::int32_t col_ = 0;
  bool keyed_ = false;
  std::string key_;
};

}  // namespace brivane::formula
