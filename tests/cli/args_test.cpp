// The shared option parser and the "--now" date-time text.
#include "cli/args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brivane::cli {
namespace {

// Declares two flags and two options that take a value; any other option name is unknown to the
// tests below.
ParsedArgs parse(std::vector<std::string> args) {
  return parseArgs(args, {"--json", "--strict"}, {"--out", "--now"});
}

TEST(ParseArgs, ValuesFlagsAndPositionals) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positionals;
    std::optional<std::string> out;
    bool json;
    std::string error;
  };
  // A repeated option keeps its last value, and "--out=" gives an empty text, which differs from
  // the nullopt of an absent option. A declared option cannot serve as a value, not even as
  // "--json=1", but "-5" can. Only the first error is kept, yet parsing goes on: the flag after a
  // valueless "--out" still counts, and "z" after "--bad" is still a positional. After "--"
  // everything is positional.
  const Case cases[] = {
      {{"in.json", "--out", "a.json", "--out", "b.json"}, {"in.json"}, "b.json", false, ""},
      {{"--out=x.json"}, {}, "x.json", false, ""},
      {{"--out="}, {}, "", false, ""},
      {{"--out", "-5"}, {}, "-5", false, ""},
      {{"--out", "--json"}, {}, std::nullopt, true, "option '--out' needs a value"},
      {{"--out", "--json=1"}, {}, std::nullopt, false, "option '--out' needs a value"},
      {{"--out", "--"}, {}, std::nullopt, false, "option '--out' needs a value"},
      {{"--out"}, {}, std::nullopt, false, "option '--out' needs a value"},
      {{"--json=1"}, {}, std::nullopt, false, "option '--json' takes no value"},
      {{"-o=1"}, {}, std::nullopt, false, "unknown option '-o=1'"},
      {{"--what=3", "--json=1"}, {}, std::nullopt, false, "unknown option '--what=3'"},
      {{"-5", "-.5", "-0.5", "-", ""}, {"-5", "-.5", "-0.5", "-", ""}, std::nullopt, false, ""},
      {{"a", "--", "--json", "--out", "x"}, {"a", "--json", "--out", "x"}, std::nullopt, false, ""},
      {{"--json", "--bad", "z"}, {"z"}, std::nullopt, true, "unknown option '--bad'"},
  };
  for (const Case& c : cases) {
    const ParsedArgs parsed = parse(c.args);
    const std::string where = c.args.empty() ? "" : c.args.front();
    EXPECT_EQ(parsed.positionals, c.positionals) << where;
    EXPECT_EQ(parsed.value("--out"), c.out) << where;
    EXPECT_EQ(parsed.hasFlag("--json"), c.json) << where;
    EXPECT_EQ(parsed.error, c.error) << where;
  }
}

// The counterpart of the "--out", "--json" case: only declared names are held back from being a
// value, so a mistyped option after "--out" is swallowed without an error.
TEST(ParseArgs, UndeclaredOptionAsNextTextIsTakenAsTheValue) {
  const ParsedArgs parsed = parse({"--out", "--other"});
  EXPECT_EQ(parsed.value("--out"), "--other");
  EXPECT_EQ(parsed.error, "");
}

TEST(ParseLocalTime, AcceptedAndRefusedForms) {
  struct Case {
    const char* text;
    std::optional<core::LocalTime> time;
  };
  // The fourth number is the weekday, 1 for Monday. The day is checked against 1..31 and not
  // against the month, so 30 February is accepted and kept as written, with weekday 5, that of 1
  // March 2024. Time fields need two digits each, the seconds may be left out, and a trailing "Z"
  // is refused.
  const Case cases[] = {
      {"2024-01-01", core::LocalTime{2024, 1, 1, 1, 0, 0, 0}},
      {"2024-02-30", core::LocalTime{2024, 2, 30, 5, 0, 0, 0}},
      {"2024-01-01 08:30", core::LocalTime{2024, 1, 1, 1, 8, 30, 0}},
      {"2024-01-01T08:30:15", core::LocalTime{2024, 1, 1, 1, 8, 30, 15}},
      {"2000-03-01T23:59:59", core::LocalTime{2000, 3, 1, 3, 23, 59, 59}},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2024-01-01T24:00", std::nullopt},
      {"2024-01-01T08:60", std::nullopt},
      {"2024-01-01T08:30:1", std::nullopt},
      {"2024-01-01T08:30:60", std::nullopt},
      {"2024-01-01T08:3", std::nullopt},
      {"2024-01-01X08:30", std::nullopt},
      {"2024-01-01T08:30:15Z", std::nullopt},
      {"2024/01/01", std::nullopt},
      {"24-01-01", std::nullopt},
      {"2o24-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLocalTime(c.text), c.time) << c.text;
}

}  // namespace
}  // namespace brivane::cli
