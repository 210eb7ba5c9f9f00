// The Unicode letter and number tables: sorted, non-overlapping, non-adjacent inclusive runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brivane::core::unicode_tables {

struct CodePointRun {
  std::uint32_t first;
  std::uint32_t last;
};

extern const CodePointRun kLetterRuns[];
extern const std::size_t kLetterRunsCount;
extern const CodePointRun kNumberRuns[];
extern const std::size_t kNumberRunsCount;

}  // namespace brivane::core::unicode_tables
