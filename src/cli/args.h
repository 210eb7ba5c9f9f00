// The option parser every command shares, and the date-time text of "--now" and "--date".
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_time.h"

namespace brivane::edit {
class Session;
}

namespace brivane::cli {

struct ParsedArgs {
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> values;  // a later occurrence replaces an earlier one
  std::set<std::string, std::less<>> flags;
  std::string error;  // the first problem; empty when the arguments parsed

  std::optional<std::string> value(std::string_view name) const;
  bool hasFlag(std::string_view name) const;
  // Fixes the engine's clock from "--now" and recalculates. False: the text was refused (the usage
  // error is printed) and the command returns exitCode.
  bool applyNow(edit::Session& session, int& exitCode) const;
};

// Option names carry their dashes ("--out"). "--" ends the options; "-5" and "-.5" are positionals.
ParsedArgs parseArgs(std::span<const std::string> args, std::initializer_list<std::string_view> flags,
                     std::initializer_list<std::string_view> valueOptions);

// "YYYY-MM-DD", then optionally "THH:MM" or " HH:MM", then optionally ":SS".
std::optional<core::LocalTime> parseLocalTime(std::string_view text);

// Every clock of the session's engine returns the time; then everything is recalculated.
void setSessionClock(edit::Session& session, const core::LocalTime& time);

}  // namespace brivane::cli
