// Run once before the first input, by libFuzzer and by the replay main alike: the hand-over the
// program's entry makes.
#include "formula/functions/families.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  brivane::formula::installBuiltinFunctions();
  return 0;
}
