// What evaluation may ask of the world: the abstract FunctionContext (cells, rectangles, sheet names,
// formula texts, hidden rows, defined names, the registry, the clock and random numbers), and the
// WorkbookContext that answers it over a model::Workbook for one cell being evaluated.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/local_time.h"
#include "formula/names.h"
#include "formula/range_cache.h"
#include "formula/range_summary.h"
#include "formula/reference_shift.h"
#include "formula/value.h"
#include "model/a1.h"

namespace brivane::model {
struct Cell;
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

class FunctionRegistry;

using ClockFunction = std::function<core::LocalTime()>;

// Told before a formula reads cells that may not be up to date yet (the engine's recalculation knows
// which are): the answer is the error the read gives instead, when there is one. The rectangle lies
// on the sheet, corners in order.
class ReadWatch {
 public:
  virtual std::optional<ErrorCode> beforeRead(const model::Sheet& sheet, const core::Range& rect) = 0;

 protected:
  ~ReadWatch() = default;
};

// A rectangle as a reference writes it; the corners may come in any order.
struct RangeRequest {
  std::int32_t r1 = 1;
  std::int32_t c1 = 1;
  std::int32_t r2 = 1;
  std::int32_t c2 = 1;
  bool wholeColumn = false;  // the rows are all rows
  bool wholeRow = false;     // the columns are all columns
};

class FunctionContext {
 public:
  FunctionContext() = default;
  FunctionContext(const FunctionContext&) = delete;
  FunctionContext& operator=(const FunctionContext&) = delete;
  virtual ~FunctionContext() = default;

  // Sheet names: the empty name is the current sheet. Rows and columns are 1-based.
  virtual std::optional<core::CellRef> currentCell() const = 0;
  virtual std::string currentSheetName() const = 0;
  virtual std::vector<std::string> sheetNames() const = 0;
  virtual Value cellValue(std::string_view sheet, std::int32_t row, std::int32_t col) = 0;
  virtual Value rangeValues(std::string_view sheet, const RangeRequest& request) = 0;
  // The summary of the cells rangeValues would give, when the context keeps one at hand; nothing
  // otherwise (the caller then reads the cells).
  virtual std::optional<RangeSummary> rangeSummary(std::string_view, const RangeRequest&) { return std::nullopt; }
  virtual std::optional<std::string> formulaText(std::string_view sheet, std::int32_t row, std::int32_t col) const = 0;
  virtual bool isRowHidden(std::string_view sheet, std::int32_t row) const = 0;
  virtual std::optional<Value> resolveName(std::string_view name) = 0;
  virtual FunctionRegistry& functionRegistry() const = 0;
  virtual ClockFunction clock() const = 0;
  virtual double random() = 0;

  // A double in [0, 1) from this context's own 64-bit Mersenne Twister, seeded from the platform's
  // random device on first use unless a seed was given.
  double defaultRandom();

  // How the reads of the moment are made, set by the evaluator for as long as a scope lives. A
  // function's own reads (INDIRECT, OFFSET and the like) use references made at evaluation time, which
  // the dependency graph never saw; an argument that supplies only a position (ROW(A2)) is no read.
  class FunctionReads {
   public:
    explicit FunctionReads(FunctionContext& context) : context_(context) { ++context_.functionReads_; }
    ~FunctionReads() { --context_.functionReads_; }
    FunctionReads(const FunctionReads&) = delete;
    FunctionReads& operator=(const FunctionReads&) = delete;

   private:
    FunctionContext& context_;
  };
  class PositionReads {
   public:
    explicit PositionReads(FunctionContext& context) : context_(context) { ++context_.positionReads_; }
    ~PositionReads() { --context_.positionReads_; }
    PositionReads(const PositionReads&) = delete;
    PositionReads& operator=(const PositionReads&) = delete;

   private:
    FunctionContext& context_;
  };
  // How far the relative references of the tree being evaluated move: a tree shared by a column of
  // formulas is evaluated for each of its cells with that cell's shift. A defined name's own tree is
  // evaluated unshifted, inside a scope of its own.
  ReferenceShift referenceShift() const { return shift_; }
  class ShiftScope {
   public:
    ShiftScope(FunctionContext& context, ReferenceShift shift) : context_(context), saved_(context.shift_) {
      context_.shift_ = shift;
    }
    ~ShiftScope() { context_.shift_ = saved_; }
    ShiftScope(const ShiftScope&) = delete;
    ShiftScope& operator=(const ShiftScope&) = delete;

   private:
    FunctionContext& context_;
    ReferenceShift saved_;
  };

  // Seeds the generator with a known value (tests); later draws continue from it.
  void seedRandom(std::uint64_t seed);
  bool randomSeeded() const { return generator_.has_value(); }

  // Reads refused so far because the cells were not up to date yet: a value computed while this grew
  // stands in for a result still to come and must not be remembered.
  std::uint64_t refusedReads() const { return refusedReads_; }

 protected:
  bool readsAtEvaluationTime() const { return functionReads_ > 0; }
  bool readsForPositionOnly() const { return positionReads_ > 0; }
  void noteRefusedRead() { ++refusedReads_; }

 private:
  // Constructed only when first drawn from, so a context that never draws costs nothing here.
  std::optional<std::mt19937_64> generator_;
  int functionReads_ = 0;
  int positionReads_ = 0;
  ReferenceShift shift_;
  std::uint64_t refusedReads_ = 0;
};

// The conversion of a stored cell into a Value: no cell or no value is blank, an Error cell its code
// (#VALUE! when its text is no error literal), otherwise the value's own kind (dates are numbers).
Value cellToValue(const model::Cell* cell);

// The machine's clock.
ClockFunction defaultClock();

class WorkbookContext final : public FunctionContext {
 public:
  // Constructing allocates nothing; row and col of 0 or less mean no current cell.
  WorkbookContext(model::Workbook& workbook, model::Sheet* sheet, std::int32_t row, std::int32_t col);

  std::optional<core::CellRef> currentCell() const override;
  std::string currentSheetName() const override;
  std::vector<std::string> sheetNames() const override;
  Value cellValue(std::string_view sheet, std::int32_t row, std::int32_t col) override;
  Value rangeValues(std::string_view sheet, const RangeRequest& request) override;
  std::optional<RangeSummary> rangeSummary(std::string_view sheet, const RangeRequest& request) override;
  std::optional<std::string> formulaText(std::string_view sheet, std::int32_t row, std::int32_t col) const override;
  bool isRowHidden(std::string_view sheet, std::int32_t row) const override;
  std::optional<Value> resolveName(std::string_view name) override;
  FunctionRegistry& functionRegistry() const override;
  ClockFunction clock() const override;
  double random() override;

  void setClock(ClockFunction clock) { clockFunction = std::move(clock); }
  void setRangeCache(RangeCache* cache) { rangeCache_ = cache; }
  // The watch is told of the reads made at evaluation time, or of every read when everyRead is set
  // (a cell evaluated ahead of its place in the recalculation order), but never of position-only ones.
  void setReadWatch(ReadWatch* watch, bool everyRead) {
    watch_ = watch;
    watchEveryRead_ = everyRead;
  }
  // Shared by the contexts of one recalculation; without one, names are remembered for this context only.
  void setNameCache(NameCache* cache) { nameCache_ = cache; }

  // Filled by the creator after construction; empty ones fall back to the defaults.
  ClockFunction clockFunction;
  std::function<double()> randomFunction;

 private:
  const model::Sheet* findSheet(std::string_view name) const;
  // The sheet and the rectangle a request names, or the error it reads as.
  struct Resolved {
    const model::Sheet* sheet = nullptr;
    core::Range rect{};
    std::optional<ErrorCode> error;
  };
  Resolved resolve(std::string_view name, const RangeRequest& request) const;
  bool watched() const {
    return watch_ != nullptr && (watchEveryRead_ || readsAtEvaluationTime()) && !readsForPositionOnly();
  }
  // The error a watched read gives instead of the cells' values, when the watch refuses it.
  std::optional<ErrorCode> refusal(const model::Sheet& sheet, const core::Range& rect);

  model::Workbook* workbook_;
  model::Sheet* sheet_;
  std::int32_t row_;
  std::int32_t col_;
  // Upper-cased names of the defined names being evaluated, innermost last.
  std::vector<std::u32string> nameStack_;
  RangeCache* rangeCache_ = nullptr;
  ReadWatch* watch_ = nullptr;
  bool watchEveryRead_ = false;
  NameCache* nameCache_ = nullptr;
  // Made at the first name resolved without the engine's cache: a context is built for every cell
  // evaluated, and most never resolve a name.
  std::unique_ptr<NameCache> ownNames_;
};

}  // namespace brivane::formula
