// Evaluation values of formulas: the seven kinds of Value, the eight error codes, shared immutable
// Ranges, and the conversions between them and error texts and stored cell results.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brivane::formula {

// The longest text a formula may build, in UTF-16 units; longer results are #VALUE!.
inline constexpr std::size_t kMaxTextUnits = 32767;

// The numbering is fixed: error values, ERROR.TYPE and the stored cells rely on it.
enum class ErrorCode : std::uint8_t {
  Null = 0,
  DivZero = 1,
  Value = 2,
  Ref = 3,
  Name = 4,
  Num = 5,
  NA = 6,
  Circular = 7,
};

// The one text of a code; anything outside 0-7 reads "#VALUE!".
std::string_view errorText(ErrorCode code);

// ERROR.TYPE's number: code + 1 for codes 0-6, 0 otherwise.
int errorTypeNumber(ErrorCode code);

struct ErrorLiteralMatch {
  ErrorCode code;
  std::size_t length;  // bytes of the text consumed
};

// An error literal (English or Spanish spelling, letters in any case) at the start of the text.
std::optional<ErrorLiteralMatch> matchErrorLiteral(std::string_view text);

// The code of a text that is exactly one error literal.
std::optional<ErrorCode> parseErrorCode(std::string_view text);

// Thrown by built-in functions and coercions to report a spreadsheet error from deep inside.
struct ErrorSignal {
  ErrorCode code;
};

// Number of UTF-16 units of a UTF-8 text: the length unit of the text functions.
std::size_t textLength(std::string_view text);

class Value;

namespace detail {
struct RangeBlock;
struct TextBlock;
}  // namespace detail

// The most positions a Range lays out one by one (64 MiB of Values). A larger rectangle is held
// sparsely, and a function that needs every position of it answers #VALUE!.
inline constexpr std::uint64_t kMaxRangeCells = std::uint64_t{1} << 22;

// Rectangles of a sheet of at most this many positions are read as dense Ranges; larger ones hold only
// the cells the sheet stores, so a whole column or a huge rectangle costs what it holds.
inline constexpr std::uint64_t kDenseRangeCells = std::uint64_t{1} << 16;

// A rectangular, row-major block of Values, immutable once built. Copies share the cells through an
// atomic reference count, so passing a Range by value never copies cells.
//
// A Range is dense (every position stored) or sparse (only the cells that are not blank, each with its
// row-major offset): a rectangle of a sheet keeps its full size however little of it holds data, and
// costs what it holds. Functions that walk values read held(); those that need positions use at() or
// head(); cells() lays every position out.
class Range {
 public:
  Range() noexcept = default;
  Range(std::uint64_t rows, std::uint64_t cols, std::vector<Value>&& cells,
        std::optional<std::string> sourceSheet = std::nullopt, std::int32_t sourceRow = 1,
        std::int32_t sourceCol = 1);
  // offsets: ascending row-major offsets of the held cells, none blank; every other position is blank.
  static Range sparse(std::uint64_t rows, std::uint64_t cols, std::vector<std::uint64_t>&& offsets,
                      std::vector<Value>&& held, std::optional<std::string> sourceSheet = std::nullopt,
                      std::int32_t sourceRow = 1, std::int32_t sourceCol = 1);
  Range(const Range& other) noexcept;
  Range(Range&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Range& operator=(const Range& other) noexcept;
  Range& operator=(Range&& other) noexcept;
  ~Range();

  inline std::uint64_t rows() const noexcept;
  inline std::uint64_t cols() const noexcept;
  std::uint64_t size() const noexcept { return rows() * cols(); }
  inline bool isSparse() const noexcept;
  // Every position, row-major; a Range without storage answers a shared empty vector. A sparse Range
  // lays its positions out on first use, or throws ErrorSignal #VALUE! past kMaxRangeCells.
  inline const std::vector<Value>& cells() const;
  // The cells held: all of a dense Range, the non-blank ones of a sparse Range, in row-major order.
  inline std::span<const Value> held() const noexcept;
  // The row-major offset of held()[i].
  inline std::uint64_t heldOffset(std::size_t i) const noexcept;
  // The top-left block that holds every held cell (headRows x headCols, row-major); every position
  // outside it is blank. Dense: all cells. Sparse: laid out on first use, or ErrorSignal #VALUE! when
  // the block passes kMaxRangeCells.
  const std::vector<Value>& head() const;
  std::uint64_t headRows() const noexcept;
  std::uint64_t headCols() const noexcept;
  // 0-based; throws std::out_of_range outside the rectangle.
  const Value& at(std::uint64_t row, std::uint64_t col) const;
  // The cell at a row-major offset below size(), unchecked for a dense Range.
  inline const Value& atOffset(std::uint64_t offset) const;
  const std::optional<std::string>& sourceSheet() const noexcept;
  std::int32_t sourceRow() const noexcept;
  std::int32_t sourceCol() const noexcept;

  friend bool operator==(const Range& a, const Range& b);

 private:
  detail::RangeBlock* block_ = nullptr;
};

// A computed array: no source sheet, source position (1, 1).
Range makeRange(std::uint64_t rows, std::uint64_t cols, std::vector<Value>&& cells);

enum class ValueKind : std::uint8_t {
  Blank = 0,
  Missing = 1,
  Number = 2,
  Text = 3,
  Boolean = 4,
  Error = 5,
  Range = 6,
};

// One evaluation value in 16 bytes: the kind and its payload inline; texts of up to 14 bytes inline,
// longer ones and ranges behind one reference-counted pointer. Reading the payload of another kind
// throws std::bad_variant_access.
class Value {
 public:
  Value() noexcept = default;
  Value(double number) noexcept : kind_(ValueKind::Number) { store(number); }
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  Value(T number) noexcept : Value(static_cast<double>(number)) {}
  Value(bool boolean) noexcept : kind_(ValueKind::Boolean) { raw_[0] = boolean ? 1 : 0; }
  Value(ErrorCode code) noexcept : kind_(ValueKind::Error) { raw_[0] = static_cast<unsigned char>(code); }
  Value(std::string_view text);
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(const char* text) : Value(std::string_view(text)) {}
  Value(std::nullptr_t) = delete;
  Value(const void*) = delete;  // a pointer must not silently become a boolean
  Value(Range range) noexcept : kind_(ValueKind::Range) { new (raw_) Range(std::move(range)); }

  static Value missing() noexcept {
    Value v;
    v.kind_ = ValueKind::Missing;
    return v;
  }

  // Values are copied, moved and dropped on every step of an evaluation: the plain kinds are handled
  // inline, shared texts and ranges out of line.
  Value(const Value& other) noexcept {
    if (other.shares()) {
      copyFrom(other);
    } else {
      copyBytes(other);
    }
  }
  Value(Value&& other) noexcept {
    if (other.kind_ == ValueKind::Range) {
      moveFrom(other);
    } else {
      copyBytes(other);
      if (kind_ == ValueKind::Text) other.inlineLength_ = 0;  // the source keeps an empty text
    }
  }
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      if (shares()) release();
      if (other.kind_ == ValueKind::Range) {
        moveFrom(other);
      } else {
        copyBytes(other);
        if (kind_ == ValueKind::Text) other.inlineLength_ = 0;
      }
    }
    return *this;
  }
  ~Value() {
    if (shares()) release();
  }

  ValueKind kind() const noexcept { return kind_; }
  bool isBlank() const noexcept { return kind_ == ValueKind::Blank; }
  bool isMissing() const noexcept { return kind_ == ValueKind::Missing; }
  bool isNumber() const noexcept { return kind_ == ValueKind::Number; }
  bool isText() const noexcept { return kind_ == ValueKind::Text; }
  bool isBoolean() const noexcept { return kind_ == ValueKind::Boolean; }
  bool isError() const noexcept { return kind_ == ValueKind::Error; }
  bool isRange() const noexcept { return kind_ == ValueKind::Range; }

  // Read on every step of an evaluation, so kept inline.
  double number() const {
    if (kind_ != ValueKind::Number) [[unlikely]] wrongKind();
    return load<double>();
  }
  std::string_view text() const;
  bool boolean() const {
    if (kind_ != ValueKind::Boolean) [[unlikely]] wrongKind();
    return raw_[0] != 0;
  }
  ErrorCode errorCode() const {
    if (kind_ != ValueKind::Error) [[unlikely]] wrongKind();
    return static_cast<ErrorCode>(raw_[0]);
  }
  const Range& range() const {
    if (kind_ != ValueKind::Range) [[unlikely]] wrongKind();
    return *std::launder(reinterpret_cast<const Range*>(raw_));
  }

  friend bool operator==(const Value& a, const Value& b);

 private:
  static constexpr std::size_t kInlineText = 14;

  template <class T>
  void store(T v) noexcept {
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>);
    __builtin_memcpy(raw_, &v, sizeof(T));
  }
  template <class T>
  T load() const noexcept {
    T v;
    __builtin_memcpy(&v, raw_, sizeof(T));
    return v;
  }
  bool inlineText() const noexcept { return inlineLength_ != kHeapText; }
  // Holds a reference-counted text or range.
  bool shares() const noexcept {
    return kind_ == ValueKind::Range || (kind_ == ValueKind::Text && inlineLength_ == kHeapText);
  }
  void copyBytes(const Value& other) noexcept {
    __builtin_memcpy(raw_, other.raw_, sizeof(raw_));
    inlineLength_ = other.inlineLength_;
    kind_ = other.kind_;
  }
  [[noreturn]] static void wrongKind();  // throws std::bad_variant_access
  void release() noexcept;
  void copyFrom(const Value& other) noexcept;
  void moveFrom(Value& other) noexcept;

  static constexpr std::uint8_t kHeapText = 0xFF;

  alignas(8) unsigned char raw_[kInlineText] = {};
  std::uint8_t inlineLength_ = 0;  // text kind: length of inline text, or kHeapText
  ValueKind kind_ = ValueKind::Blank;
};

static_assert(sizeof(Value) == 16);

namespace detail {

struct RangeBlock {
  std::atomic<std::size_t> refs{1};
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  std::vector<Value> cells;  // dense: every position; sparse: the held cells
  bool sparse = false;
  std::vector<std::uint64_t> offsets;  // sparse: the offsets of cells
  std::uint64_t headRows = 0;
  std::uint64_t headCols = 0;
  // Laid out from a sparse block on first use. Evaluation is single-threaded, so the lazy fill needs no
  // lock.
  mutable std::vector<Value> laidOut;
  mutable bool laidOutDone = false;
  mutable std::vector<Value> headCells;
  mutable bool headDone = false;
  std::optional<std::string> sourceSheet;
  std::int32_t sourceRow = 1;
  std::int32_t sourceCol = 1;
};

const std::vector<Value>& noCells() noexcept;
const std::vector<Value>& layOut(const RangeBlock& block);

}  // namespace detail

std::uint64_t Range::rows() const noexcept { return block_ != nullptr ? block_->rows : 0; }
std::uint64_t Range::cols() const noexcept { return block_ != nullptr ? block_->cols : 0; }
bool Range::isSparse() const noexcept { return block_ != nullptr && block_->sparse; }
const std::vector<Value>& Range::cells() const {
  if (block_ == nullptr) return detail::noCells();
  return block_->sparse ? detail::layOut(*block_) : block_->cells;
}
std::span<const Value> Range::held() const noexcept {
  if (block_ == nullptr) return {};
  return block_->cells;
}
std::uint64_t Range::heldOffset(std::size_t i) const noexcept { return block_->sparse ? block_->offsets[i] : i; }
const Value& Range::atOffset(std::uint64_t offset) const {
  if (!block_->sparse) return block_->cells[offset];
  return at(offset / block_->cols, offset % block_->cols);
}

// The kinds of CellResult.
inline constexpr std::uint8_t kResultNumber = 0;
inline constexpr std::uint8_t kResultText = 1;
inline constexpr std::uint8_t kResultBoolean = 2;
inline constexpr std::uint8_t kResultError = 3;

// What a final formula Value becomes in a cell.
struct CellResult {
  std::uint8_t kind = kResultNumber;
  double number = 0;
  std::string text;
  bool boolean = false;
  ErrorCode error = ErrorCode::Value;
};

CellResult toCellResult(const Value& value);

}  // namespace brivane::formula
