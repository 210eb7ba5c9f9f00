/*
 * Runs parseNumberText over a table of texts and expects either the exact double or nullopt, so a
 * text that is only partly a number must be refused whole.
 */
#include "formula/number_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace brivane::formula {
namespace {

TEST(ParseNumberText, Cases) {
  // A lone point followed by exactly three digits groups thousands, so "1.234" is 1234, while
  // "1.23" and "1.2345" keep it as a decimal point.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1.234", 1234.0},      {"1.234.567,5", 1234567.5}, {"1,5", 1.5},      {"1.5", 1.5},
      {"1.23", 1.23},         {"1.2345", 1.2345},         {",5", 0.5},       {".5E2", 50.0},
      {"50%", 0.5},           {"-5%", -0.05},             {" 12 ", 12.0},    {"1e5", 100000.0},
      {"1,5E-3", 0.0015},     {"+7", 7.0},                {"12 %", 0.12},    {"-0", -0.0},
      {"", std::nullopt},     {"%", std::nullopt},        {"+-5", std::nullopt}, {"1.234,5E3", std::nullopt},
      {",5E3", std::nullopt}, {"1,", std::nullopt},       {"abc", std::nullopt}, {"1E400", std::nullopt},
      {"-", std::nullopt},    {"1.234,", std::nullopt},   {"１２", std::nullopt}, {"1 000", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseNumberText(text), expected) << text;
}

}  // namespace
}  // namespace brivane::formula
