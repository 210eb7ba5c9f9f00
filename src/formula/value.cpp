// Values, ranges and error codes: storage management of the compact Value and the shared Range block,
// error texts and literals, and the conversion of a final Value into a stored cell result.
#include "formula/value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <variant>

#include "core/utf.h"

namespace brivane::formula {

namespace detail {

// The header of a shared text; the bytes follow it in the same allocation, so data() is simply the
// address just past the header. The count starts at 1 for the Value that creates the block, and no
// terminator is stored, so the bytes must be read together with size.
struct TextBlock {
  std::atomic<std::size_t> refs{1};
  std::size_t size = 0;

  const char* data() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  char* data() noexcept { return reinterpret_cast<char*>(this + 1); }

  static TextBlock* create(std::string_view text) {
    void* memory = ::operator new(sizeof(TextBlock) + text.size());
    auto* block = new (memory) TextBlock;
    block->size = text.size();
    std::memcpy(block->data(), text.data(), text.size());
    return block;
  }
  static void release(TextBlock* block) noexcept {
    // fetch_sub returns the count before the drop, so 1 means this was the last user. The
    // acquire-release order makes what the other users did visible before the block is destroyed.
    if (block != nullptr && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Built by placement new in raw memory larger than the struct, so it is destroyed and freed
      // in two steps instead of with a delete expression.
      block->~TextBlock();
      ::operator delete(block);
    }
  }
};

const std::vector<Value>& noCells() noexcept {
  static const std::vector<Value> empty;
  return empty;
}

// Fills the full rectangle once and keeps it in the block, so later calls, from copies of the
// Range too, return the same vector. Positions without a held cell stay the blank Values that
// resize creates.
const std::vector<Value>& layOut(const RangeBlock& block) {
  if (!block.laidOutDone) {
    // Checked before anything is allocated; laidOutDone stays false, so a later call throws again.
    if (block.rows * block.cols > kMaxRangeCells) throw ErrorSignal{ErrorCode::Value};
    block.laidOut.resize(static_cast<std::size_t>(block.rows * block.cols));
    for (std::size_t i = 0; i < block.cells.size(); ++i) block.laidOut[block.offsets[i]] = block.cells[i];
    block.laidOutDone = true;
  }
  return block.laidOut;
}

}  // namespace detail

namespace {

// Range::at returns a reference, so a blank position of a sparse Range needs a real Value that
// outlives the call.
const Value& blankCell() {
  static const Value blank;
  return blank;
}

const std::optional<std::string>& noSheet() {
  static const std::optional<std::string> none;
  return none;
}

// Relaxed order is enough: the caller already holds a counted reference, so the block cannot go
// away meanwhile.
void retain(detail::RangeBlock* block) noexcept {
  if (block != nullptr) block->refs.fetch_add(1, std::memory_order_relaxed);
}

void release(detail::RangeBlock* block) noexcept {
  if (block != nullptr && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

struct ErrorLiteral {
  std::string_view text;
  ErrorCode code;
};

// Searched in this order; the first entry that matches at the start of the text wins.
constexpr ErrorLiteral kErrorLiterals[] = {
    {"#¡CIRCULAR!", ErrorCode::Circular}, {"#¿NOMBRE?", ErrorCode::Name}, {"#¡DIV/0!", ErrorCode::DivZero},
    {"#¡VALOR!", ErrorCode::Value},       {"#DIV/0!", ErrorCode::DivZero}, {"#VALUE!", ErrorCode::Value},
    {"#¡NULO!", ErrorCode::Null},         {"#¡REF!", ErrorCode::Ref},      {"#¡NUM!", ErrorCode::Num},
    {"#NAME?", ErrorCode::Name},          {"#NULL!", ErrorCode::Null},     {"#REF!", ErrorCode::Ref},
    {"#NUM!", ErrorCode::Num},            {"#N/D", ErrorCode::NA},         {"#N/A", ErrorCode::NA},
};

// Matches one literal against the start of the text with the text upper-cased: ASCII letters, and the
// two-byte dotless i (U+0131) and long s (U+017F), which upper-case to the ASCII I and S.
std::size_t matchLiteral(std::string_view entry, std::string_view text) {
  // Counts bytes of the text, which may outrun the literal: "#dıv/0!" with a dotless i takes 8
  // bytes to match the 7 of "#DIV/0!", and 8 is returned.
  std::size_t t = 0;
  for (const char expected : entry) {
    if (t >= text.size()) return 0;
    unsigned char c = static_cast<unsigned char>(text[t]);
    std::size_t consumed = 1;
    if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 'a' + 'A');
    } else if (c == 0xC4 && t + 1 < text.size() && static_cast<unsigned char>(text[t + 1]) == 0xB1) {
      c = 'I';
      consumed = 2;
    } else if (c == 0xC5 && t + 1 < text.size() && static_cast<unsigned char>(text[t + 1]) == 0xBF) {
      c = 'S';
      consumed = 2;
    }
    // Bytes outside the cases above, such as those of "¡" and "¿", must be the same in both.
    if (c != static_cast<unsigned char>(expected)) return 0;
    t += consumed;
  }
  return t;
}

}  // namespace

// ---- Range ----

Range::Range(std::uint64_t rows, std::uint64_t cols, std::vector<Value>&& cells,
             std::optional<std::string> sourceSheet, std::int32_t sourceRow, std::int32_t sourceCol) {
  std::uint64_t count = 0;
  // Without the overflow test, a product that wraps around could happen to equal the cell count.
  if (__builtin_mul_overflow(rows, cols, &count) || count != cells.size()) {
    throw std::invalid_argument("Range: cell count does not match rows * cols");
  }
  for (Value& cell : cells) {
    if (cell.isRange()) cell = ErrorCode::Value;  // a Range never nests
  }
  // Created only after the checks, so a throw leaks nothing. Its count of 1 is the reference this
  // Range takes over, hence no retain.
  auto* block = new detail::RangeBlock;
  block->rows = rows;
  block->cols = cols;
  block->cells = std::move(cells);
  block->sourceSheet = std::move(sourceSheet);
  block->sourceRow = sourceRow;
  block->sourceCol = sourceCol;
  block_ = block;
}

Range Range::sparse(std::uint64_t rows, std::uint64_t cols, std::vector<std::uint64_t>&& offsets,
                    std::vector<Value>&& held, std::optional<std::string> sourceSheet, std::int32_t sourceRow,
                    std::int32_t sourceCol) {
  std::uint64_t count = 0;
  if (__builtin_mul_overflow(rows, cols, &count) || offsets.size() != held.size()) {
    throw std::invalid_argument("Range: offsets and held cells do not pair up");
  }
  // The head is the smallest top-left block that covers the held cells. With 5 columns and offsets
  // 1 and 8, the cells lie at (0, 1) and (1, 3), so the head is 2 x 4.
  std::uint64_t headRows = 0;
  std::uint64_t headCols = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Strict ascent also refuses duplicates, and the binary search in at() depends on it. With
    // zero columns the count is 0, so any offset throws here before the divisions below.
    if (offsets[i] >= count || (i > 0 && offsets[i] <= offsets[i - 1])) {
      throw std::invalid_argument("Range: sparse offsets must ascend inside the rectangle");
    }
    if (held[i].isRange()) held[i] = ErrorCode::Value;
    // The last offset is the largest, so its row is the final one; columns can go back and forth
    // and need the maximum.
    headRows = offsets[i] / cols + 1;
    headCols = std::max(headCols, offsets[i] % cols + 1);
  }
  Range range;
  auto* block = new detail::RangeBlock;
  block->rows = rows;
  block->cols = cols;
  block->cells = std::move(held);
  block->sparse = true;
  block->offsets = std::move(offsets);
  block->headRows = headRows;
  block->headCols = headCols;
  block->sourceSheet = std::move(sourceSheet);
  block->sourceRow = sourceRow;
  block->sourceCol = sourceCol;
  range.block_ = block;
  return range;
}

Range::Range(const Range& other) noexcept : block_(other.block_) { retain(block_); }

Range& Range::operator=(const Range& other) noexcept {
  // Retained before the release: when both sides share one block, releasing first could free it
  // while it is still needed.
  retain(other.block_);
  release(block_);
  block_ = other.block_;
  return *this;
}

Range& Range::operator=(Range&& other) noexcept {
  // Moving onto itself would release the block and then keep pointing at it.
  if (this != &other) {
    release(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

Range::~Range() { release(block_); }

const Value& Range::at(std::uint64_t row, std::uint64_t col) const {
  // A Range without storage has no rows, so it throws here and block_ is not read below.
  if (row >= rows() || col >= cols()) throw std::out_of_range("Range::at: offset outside the range");
  const std::uint64_t offset = row * block_->cols + col;
  if (!block_->sparse) return block_->cells[offset];
  const auto& offsets = block_->offsets;
  const auto found = std::lower_bound(offsets.begin(), offsets.end(), offset);
  if (found == offsets.end() || *found != offset) return blankCell();
  return block_->cells[static_cast<std::size_t>(found - offsets.begin())];
}

std::uint64_t Range::headRows() const noexcept {
  if (block_ == nullptr) return 0;
  return block_->sparse ? block_->headRows : block_->rows;
}

std::uint64_t Range::headCols() const noexcept {
  if (block_ == nullptr) return 0;
  return block_->sparse ? block_->headCols : block_->cols;
}

const std::vector<Value>& Range::head() const {
  if (block_ == nullptr) return detail::noCells();
  const detail::RangeBlock& block = *block_;
  if (!block.sparse) return block.cells;
  if (!block.headDone) {
    if (block.headRows * block.headCols > kMaxRangeCells) throw ErrorSignal{ErrorCode::Value};
    block.headCells.resize(static_cast<std::size_t>(block.headRows * block.headCols));
    for (std::size_t i = 0; i < block.cells.size(); ++i) {
      const std::uint64_t row = block.offsets[i] / block.cols;
      const std::uint64_t col = block.offsets[i] % block.cols;
      // The head may be narrower than the rectangle, so offsets are computed anew: offset 8 in 5
      // columns is (1, 3), which in a head 4 wide lands at 1 * 4 + 3 = 7.
      block.headCells[row * block.headCols + col] = block.cells[i];
    }
    block.headDone = true;
  }
  return block.headCells;
}

const std::optional<std::string>& Range::sourceSheet() const noexcept {
  return block_ != nullptr ? block_->sourceSheet : noSheet();
}

std::int32_t Range::sourceRow() const noexcept { return block_ != nullptr ? block_->sourceRow : 1; }
std::int32_t Range::sourceCol() const noexcept { return block_ != nullptr ? block_->sourceCol : 1; }

bool operator==(const Range& a, const Range& b) {
  if (a.block_ == b.block_) return true;
  // The source counts as well: equal cells read from different places make different Ranges.
  if (a.rows() != b.rows() || a.cols() != b.cols() || a.sourceSheet() != b.sourceSheet() ||
      a.sourceRow() != b.sourceRow() || a.sourceCol() != b.sourceCol()) {
    return false;
  }
  if (!a.isSparse() && !b.isSparse()) return a.cells() == b.cells();
  // A sparse side holds no blanks: equal when both hold the same cells at the same offsets, blanks of a
  // dense side left out.
  const auto heldOf = [](const Range& range) {
    // Pointers avoid copying Values; they stay good because a and b keep their blocks during the
    // comparison.
    std::vector<std::pair<std::uint64_t, const Value*>> cells;
    const std::span<const Value> held = range.held();
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (!held[i].isBlank()) cells.emplace_back(range.heldOffset(i), &held[i]);
    }
    return cells;
  };
  const auto left = heldOf(a);
  const auto right = heldOf(b);
  // The form with both ends also compares the lengths, so an extra held cell on either side makes
  // the Ranges differ.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [](const auto& x, const auto& y) { return x.first == y.first && *x.second == *y.second; });
}

Range makeRange(std::uint64_t rows, std::uint64_t cols, std::vector<Value>&& cells) {
  return Range(rows, cols, std::move(cells));
}

// ---- Value ----

Value::Value(std::string_view text) : kind_(ValueKind::Text) {
  // The limit is in bytes, not characters: 14 bytes stay inline, 15 go to a shared block.
  if (text.size() <= kInlineText) {
    if (!text.empty()) std::memcpy(raw_, text.data(), text.size());  // an empty view may hold null
    inlineLength_ = static_cast<std::uint8_t>(text.size());
  } else {
    store(detail::TextBlock::create(text));
    inlineLength_ = kHeapText;
  }
}

// Gives up the payload but leaves the fields as they were, so the caller must overwrite or end
// this Value straight afterwards.
void Value::release() noexcept {
  if (kind_ == ValueKind::Text && !inlineText()) {
    detail::TextBlock::release(load<detail::TextBlock*>());
  } else if (kind_ == ValueKind::Range) {
    std::launder(reinterpret_cast<Range*>(raw_))->~Range();
  }
}

// Overwrites raw_ without releasing anything, so this Value must own nothing yet. A Range goes
// through its copy constructor, which counts the new user; a long text copies the pointer and
// counts it here.
void Value::copyFrom(const Value& other) noexcept {
  kind_ = other.kind_;
  inlineLength_ = other.inlineLength_;
  if (kind_ == ValueKind::Range) {
    new (raw_) Range(other.range());
    return;
  }
  std::memcpy(raw_, other.raw_, sizeof(raw_));
  if (kind_ == ValueKind::Text && !inlineText()) {
    load<detail::TextBlock*>()->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

// Takes over the other's reference without changing its count. A Range left behind has no block
// and reads as 0 x 0; like copyFrom, it expects this Value to own nothing.
void Value::moveFrom(Value& other) noexcept {
  kind_ = other.kind_;
  inlineLength_ = other.inlineLength_;
  if (kind_ == ValueKind::Range) {
    new (raw_) Range(std::move(*std::launder(reinterpret_cast<Range*>(other.raw_))));
    return;
  }
  std::memcpy(raw_, other.raw_, sizeof(raw_));
  // Length 0 also marks the source as inline, so its destructor will not release the block that
  // now belongs here.
  if (kind_ == ValueKind::Text) other.inlineLength_ = 0;  // the source keeps an empty text
}

Value& Value::operator=(const Value& other) noexcept {
  if (this != &other) {
    // Copied before the release because other may live inside what this Value holds, as a cell of
    // its own Range does; releasing first could destroy it.
    Value copy(other);
    release();
    moveFrom(copy);
  }
  return *this;
}

void Value::wrongKind() { throw std::bad_variant_access(); }

std::string_view Value::text() const {
  if (kind_ != ValueKind::Text) wrongKind();
  // An inline text is a view into this very Value, so it holds only while the Value stays in place
  // and unchanged.
  if (inlineText()) return {reinterpret_cast<const char*>(raw_), inlineLength_};
  const auto* block = load<detail::TextBlock*>();
  return {block->data(), block->size};
}

bool operator==(const Value& a, const Value& b) {
  // No conversion between kinds: the number 1 differs from TRUE, and a blank from an empty text.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case ValueKind::Blank:
    case ValueKind::Missing:
      return true;
    case ValueKind::Number:
      return a.number() == b.number();
    case ValueKind::Text:
      return a.text() == b.text();
    case ValueKind::Boolean:
      return a.boolean() == b.boolean();
    case ValueKind::Error:
      return a.errorCode() == b.errorCode();
    case ValueKind::Range:
      return a.range() == b.range();
  }
  return false;
}

// ---- errors ----

std::string_view errorText(ErrorCode code) {
  switch (code) {
    case ErrorCode::Null: return "#NULL!";
    case ErrorCode::DivZero: return "#DIV/0!";
    case ErrorCode::Value: return "#VALUE!";
    case ErrorCode::Ref: return "#REF!";
    case ErrorCode::Name: return "#NAME?";
    case ErrorCode::Num: return "#NUM!";
    case ErrorCode::NA: return "#N/A";
    case ErrorCode::Circular: return "#¡CIRCULAR!";
  }
  return "#VALUE!";
}

int errorTypeNumber(ErrorCode code) {
  const auto n = static_cast<int>(code);
  // NA, code 6, gives 7; Circular, code 7, gives 0.
  return n <= 6 ? n + 1 : 0;
}

std::optional<ErrorLiteralMatch> matchErrorLiteral(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  for (const ErrorLiteral& entry : kErrorLiterals) {
    if (const std::size_t length = matchLiteral(entry.text, text); length != 0) {
      return ErrorLiteralMatch{entry.code, length};
    }
  }
  return std::nullopt;
}

std::optional<ErrorCode> parseErrorCode(std::string_view text) {
  const auto match = matchErrorLiteral(text);
  // The literal must reach the end of the text: "#N/A" followed by a space matches 4 of 5 bytes
  // and gives nothing.
  if (!match || match->length != text.size()) return std::nullopt;
  return match->code;
}

std::size_t textLength(std::string_view text) { return core::utf16LengthOfUtf8(text); }

CellResult toCellResult(const Value& value) {
  // Starts as the number 0, which is what blank and missing values become in the cell.
  CellResult result;
  switch (value.kind()) {
    case ValueKind::Blank:
    case ValueKind::Missing:
      break;
    case ValueKind::Number:
      // Infinities and NaN are not stored as numbers; they become #NUM!.
      if (std::isfinite(value.number())) {
        result.number = value.number();
      } else {
        result.kind = kResultError;
        result.error = ErrorCode::Num;
      }
      break;
    case ValueKind::Text:
      result.kind = kResultText;
      result.text = std::string(value.text());
      break;
    case ValueKind::Boolean:
      result.kind = kResultBoolean;
      result.boolean = value.boolean();
      break;
    case ValueKind::Error:
      result.kind = kResultError;
      result.error = value.errorCode();
      break;
    case ValueKind::Range:
      // A Range is not reduced to one of its cells, even when it has just one.
      result.kind = kResultError;
      result.error = ErrorCode::Value;
      break;
  }
  return result;
}

}  // namespace brivane::formula
