// The main of the benchmarks that have none of their own: the hand-over the program's entry makes, then
// the scenarios.
#include <benchmark/benchmark.h>

#include "formula/functions/families.h"

int main(int argc, char** argv) {
  brivane::formula::installBuiltinFunctions();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
