/*
 * Splits a command line into positionals, flags and options with values, and turns a date text
 * into the fixed time of a session's clock. parseArgs knows no option itself: its caller passes
 * the accepted names, and a problem is left in the result's error text while parsing goes on, so
 * error has to be looked at before the rest is used. applyNow works on that result, taking --now
 * through parseLocalTime to setSessionClock.
 */
#include "cli/args.h"

#include <algorithm>

#include "cli/output.h"
#include "edit/session.h"
#include "formula/engine.h"

namespace brivane::cli {
namespace {

bool listed(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A lone "-" and negative numbers such as -5 or -.5 are positionals, while "--" passes as an
// option and is handled in parseArgs.
bool isOption(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.';
}

// Two ASCII digits at text[at], at[at+1]; -1 otherwise.
int twoDigits(std::string_view text, std::size_t at) {
  // The caller must have checked that at + 1 is inside the text.
  const char a = text[at];
  const char b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

int weekdayOf(int year, int month, int day) {
  static constexpr int kTable[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day shifts only the dates from
  // March on. 2024-03-01 gives 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday with
  // Sunday as 0.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kTable[month - 1] + day) % 7;
}

}  // namespace

std::optional<std::string> ParsedArgs::value(std::string_view name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool ParsedArgs::hasFlag(std::string_view name) const { return flags.find(name) != flags.end(); }

// Also true when --now is absent, which leaves the clock alone; exitCode is written only when the
// result is false.
bool ParsedArgs::applyNow(edit::Session& session, int& exitCode) const {
  const auto now = value("--now");
  if (!now) return true;
  const auto time = parseLocalTime(*now);
  if (!time) {
    exitCode = usageError("invalid --now '" + *now + "' (use YYYY-MM-DD or YYYY-MM-DDTHH:MM)");
    return false;
  }
  setSessionClock(session, *time);
  return true;
}

ParsedArgs parseArgs(std::span<const std::string> args, std::initializer_list<std::string_view> flags,
                     std::initializer_list<std::string_view> valueOptions) {
  ParsedArgs parsed;
  const auto fail = [&parsed](std::string message) {
    // Later problems do not replace the first one.
    if (parsed.error.empty()) parsed.error = std::move(message);
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !isOption(arg)) {
      parsed.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> attached;
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        name = std::string_view(arg).substr(0, eq);
        attached = std::string_view(arg).substr(eq + 1);
      }
    }
    if (listed(valueOptions, name)) {
      if (attached) {
        parsed.values.insert_or_assign(std::string(name), std::string(*attached));
        continue;
      }
      if (i + 1 < args.size() && args[i + 1] != "--") {
        // A next argument that starts with a dash is still taken as the value unless it names a
        // listed option; cutting it at '=' lets --now=x be recognized as --now.
        const std::string_view next = args[i + 1];
        const std::string_view nextName = next.substr(0, next.find('='));
        if (!listed(flags, nextName) && !listed(valueOptions, nextName)) {
          parsed.values.insert_or_assign(std::string(name), args[i + 1]);
          ++i;
          continue;
        }
      }
      fail("option '" + std::string(name) + "' needs a value");
    } else if (listed(flags, name)) {
      if (attached) {
        fail("option '" + std::string(name) + "' takes no value");
      } else {
        parsed.flags.emplace(name);
      }
    } else {
      fail("unknown option '" + arg + "'");
    }
  }
  return parsed;
}

std::optional<core::LocalTime> parseLocalTime(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    year = year * 10 + (text[i] - '0');
  }
  const int month = twoDigits(text, 5);
  const int day = twoDigits(text, 8);
  // The -1 that twoDigits gives for non-digits fails the lower bounds here.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;

  int hour = 0;
  int minute = 0;
  int second = 0;
  if (text.size() != 10) {
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    // Settling the length first keeps the reads below inside the text.
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[13] != ':') return std::nullopt;
    hour = twoDigits(text, 11);
    minute = twoDigits(text, 14);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (text.size() == 19) {
      if (text[16] != ':') return std::nullopt;
      second = twoDigits(text, 17);
      if (second < 0 || second > 59) return std::nullopt;
    }
  }
  return core::LocalTime{year, month, day, weekdayOf(year, month, day), hour, minute, second};
}

void setSessionClock(edit::Session& session, const core::LocalTime& time) {
  session.engine().setClock([time] { return time; });
  // Must follow setClock, so that formulas using the time are computed with the new one.
  session.engine().recalculateAllUnlisted();
}

}  // namespace brivane::cli
