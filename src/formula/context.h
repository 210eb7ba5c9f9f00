// What evaluation may ask of the world: the abstract FunctionContext (cells, rectangles, sheet names,
// formula texts, hidden rows, defined names, the registry, the clock and random numbers), and the
// WorkbookContext that answers it over a model::Workbook for one cell being evaluated.
#pragma once

#include <cstdint>
#include <functional>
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
  // Seeds the generator with a known value (tests); later draws continue from it.
  void seedRandom(std::uint64_t seed);
  bool randomSeeded() const { return generator_.has_value(); }

 private:
  // Constructed only when first drawn from, so a context that never draws costs nothing here.
  std::optional<std::mt19937_64> generator_;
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

  model::Workbook* workbook_;
  model::Sheet* sheet_;
  std::int32_t row_;
  std::int32_t col_;
  // Upper-cased names of the defined names being evaluated, innermost last.
  std::vector<std::u32string> nameStack_;
  RangeCache* rangeCache_ = nullptr;
  NameCache* nameCache_ = nullptr;
  NameCache ownNames_;
};

}  // namespace brivane::formula
