// The functions that can answer over one range from the range's summary, so that a recalculation
// reading one column total many times, or running totals, reads each cell once.
#include "formula/functions/math.h"
#include "formula/functions/statistics.h"
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerRangeFinishes() {
  setRangeFinish("SUM", finishSum);
  setRangeFinish("AVERAGE", finishAverage);
  setRangeFinish("COUNT", finishCount);
  setRangeFinish("MAX", finishMax);
  setRangeFinish("MIN", finishMin);
}

}  // namespace brivane::formula
