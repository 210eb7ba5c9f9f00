// The main of every test binary: the hand-over the program's entry makes, then the tests.
#include <gtest/gtest.h>

#include "formula/functions/families.h"

int main(int argc, char** argv) {
  brivane::formula::installBuiltinFunctions();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
