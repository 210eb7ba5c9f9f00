// The count of sheet-name writes, shared by every workbook (a rename anywhere costs one index check).
#include "model/sheet_name.h"

#include <atomic>
#include <utility>

namespace brivane::model {

namespace {
std::atomic<std::uint64_t> nameWrites{0};
}  // namespace

std::uint64_t SheetName::writes() noexcept { return nameWrites.load(std::memory_order_acquire); }

SheetName& SheetName::written(std::string text) noexcept {
  static_cast<std::string&>(*this) = std::move(text);
  nameWrites.fetch_add(1, std::memory_order_acq_rel);
  return *this;
}

}  // namespace brivane::model
