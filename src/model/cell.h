// The stored content of one sheet position and its JSON object form. A sheet may hold millions of cells,
// so a cell stays one cache line: the formula is one pointer instead of an inline optional string.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/json.h"
#include "model/formula_text.h"

namespace brivane::model {

enum class CellType : std::int32_t { Empty = 0, Text = 1, Number = 2, Boolean = 3, Error = 4, Date = 5 };

using CellValue = std::variant<std::monostate, bool, double, std::string>;

struct Cell {
  CellType type = CellType::Empty;
  CellValue value;
  FormulaText formula;
  std::int32_t styleIndex = 0;

  static Cell empty(std::int32_t style = 0) { return Cell{CellType::Empty, {}, {}, style}; }
  static Cell text(std::string text, std::int32_t style = 0) {
    return Cell{CellType::Text, CellValue(std::in_place_index<3>, std::move(text)), {}, style};
  }
  static Cell number(double number, std::int32_t style = 0) { return Cell{CellType::Number, number, {}, style}; }
  static Cell boolean(bool flag, std::int32_t style = 0) { return Cell{CellType::Boolean, flag, {}, style}; }
  static Cell date(double serial, std::int32_t style = 0) { return Cell{CellType::Date, serial, {}, style}; }
};

// A sheet's own key of a cell; 1-based.
struct CellKey {
  std::int32_t row = 0;
  std::int32_t col = 0;

  friend bool operator==(const CellKey&, const CellKey&) = default;
  friend auto operator<=>(const CellKey&, const CellKey&) = default;  // row first, then column
};

// SplitMix64's output step over the packed key advanced by the golden-ratio increment.
struct CellKeyHash {
  std::uint64_t operator()(const CellKey& key) const noexcept {
    std::uint64_t z = ((std::uint64_t{static_cast<std::uint32_t>(key.row)} << 32) | static_cast<std::uint32_t>(key.col)) +
                      0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
};

static_assert(sizeof(Cell) <= 64, "a cell should fit one cache line");

// The members of a cell object as a reader meets them, each replacing what an earlier member with the same
// key gave; take() then decides the cell. cellFromJson and the streaming document reader both go through
// it, so a cell object means the same to both.
class CellFields {
 public:
  // What could not be kept as written, as bits of issues(); null members are no issue.
  static constexpr std::uint8_t kNotAnObject = 1;       // the cell is not an object: it reads as an empty cell
  static constexpr std::uint8_t kValueIgnored = 2;      // "v" is an array or an object
  static constexpr std::uint8_t kTypeIgnored = 4;       // "t" is no type code: the type comes from "v"
  static constexpr std::uint8_t kFormulaIgnored = 8;    // "f" is not a string
  static constexpr std::uint8_t kStyleInvalid = 16;     // "s" is not a number, or one below 0 or not finite
  static constexpr std::uint8_t kNumberOutOfRange = 32;  // "v" is a number beyond the double range

  void setValue(const core::Json& v);  // "v": a boolean, number or string, else no value
  void setValueNumber(double number);
  void setValueText(std::string_view text);
  void setType(const core::Json& t);  // "t": null leaves the type empty; other values decide it in take()
  void setTypeText(std::string_view text);
  void setFormula(const core::Json& f);  // "f": a string, else no formula
  void setFormulaText(std::string_view text);
  void setStyle(const core::Json& s);  // "s": a number, rounded and clamped; anything else 0
  void setStyleNumber(double number);
  Cell take();
  void notAnObject() { issues_ |= kNotAnObject; }
  std::uint8_t issues() const { return issues_; }

 private:
  enum class TypeSource : std::uint8_t { None, Code, FromValue };
  Cell cell_;
  std::uint8_t issues_ = 0;
  TypeSource typeSource_ = TypeSource::None;
  CellType coded_ = CellType::Empty;
};

// A copy of the cell's value; no value for a null cell.
CellValue cellValueOf(const Cell* cell);
// {"t", "v", "f", "s"}, always all four, in that order.
core::Json cellToJson(const Cell& cell);
// Never fails: whatever cannot be read falls back to an empty cell's parts (and sets its bit of
// CellFields::issues() in `issues` when given).
Cell cellFromJson(const core::Json& json, std::uint8_t* issues = nullptr);

}  // namespace brivane::model
