// A program that links the function library but never hands it over: its first look at a function,
// through the registry or through the rows, must stop it with a message, not answer #NAME?.
#include <cstdio>
#include <string_view>

#include "formula/builtin_function.h"
#include "formula/registry.h"

int main(int argc, char** argv) {
  const std::string_view way = argc > 1 ? argv[1] : "";
  bool found = false;
  if (way == "registry") {
    found = brivane::formula::FunctionRegistry::instance().find("SUMA") != nullptr;
  } else if (way == "rows") {
    found = brivane::formula::findBuiltinFunction("SUM") != nullptr;
  } else {
    std::fputs("usage: before_hand_over registry|rows\n", stderr);
    return 2;
  }
  std::printf("went on, SUM %s\n", found ? "found" : "unknown");
  return 0;
}
