// The new command: a blank workbook or one built from a template, for a date, saved in the format of the
// output's extension. An existing output is kept unless "--force" says otherwise.
#include "cli/new_command.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/render_command.h"
#include "cli/workbook_files.h"
#include "core/utf.h"
#include "edit/session.h"
#include "model/date_serial.h"
#include "templates/template_catalogue.h"

namespace brivane::cli {
namespace {

constexpr std::string_view kUsage = "usage: brivane-cli new <out> [--template ID] [--date YYYY-MM-DD]";

// Anything at the path counts, a dangling link included; a status that cannot be read counts as free.
bool somethingAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(path), ec));
}

// The "--date" text as a time, or none when it is not a real day (parseLocalTime lets 2025-02-31 pass).
std::optional<core::LocalTime> parseBuildDate(std::string_view text) {
  const auto time = parseLocalTime(text);
  if (!time || time->day > core::daysInMonth(time->year, time->month)) return std::nullopt;
  return time;
}

}  // namespace

ClockReading readMachineClock() {
  const std::int64_t ticks = core::nowTicks();
  return ClockReading{ticks, core::localTimeFromTicks(ticks)};
}

int runNewWithClock(std::span<const std::string> args, const std::function<ClockReading()>& clock) {
  const ParsedArgs parsed = parseArgs(args, {"--force"}, {"--template", "--date", "--name"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.size() != 1) return usageError(kUsage);
  const std::string& output = parsed.positionals.front();
  if (!parsed.hasFlag("--force") && somethingAt(output)) {
    printError("'" + output + "' already exists (use --force to replace it)");
    return 1;
  }

  const ClockReading reading = clock();
  core::LocalTime when = reading.local;
  if (const auto text = parsed.value("--date")) {
    const auto date = parseBuildDate(*text);
    if (!date) return usageError("invalid --date '" + *text + "' (use YYYY-MM-DD)");
    when = *date;
  }
  const std::string timestamp = core::utcTimestampFromTicks(reading.ticks);

  std::unique_ptr<edit::Session> session;
  if (const auto id = parsed.value("--template")) {
    if (templates::findTemplate(*id) == nullptr) {
      printError(templates::unknownTemplateMessage(*id) + " (see 'brivane-cli templates')");
      return 1;
    }
    auto workbook =
        templates::workbookFromTemplate(*id, templates::TemplateDate{when.year, when.month, when.day}, timestamp);
    if (!workbook.ok()) {
      printError(workbook.message());
      return 1;
    }
    session = std::make_unique<edit::Session>(std::move(workbook).value(), std::string());
  } else {
    session = std::make_unique<edit::Session>();
    session->workbook().createdAt = timestamp;
    session->workbook().modifiedAt = timestamp;
  }
  if (const auto name = parsed.value("--name")) session->workbook().name = core::repairUtf8(*name);
  setSessionClock(*session, when);

  if (isRenderTarget(output)) return renderToFile(*session, output, parsed);
  if (const auto failure = saveWorkbook(*session, output)) {
    printError(*failure);
    return 1;
  }
  writeText(stdout, "created " + output + "\n");
  return 0;
}

int runNew(std::span<const std::string> args) { return runNewWithClock(args, readMachineClock); }

}  // namespace brivane::cli
