// Every PDF a test writes goes through two outside readers: qpdf --check, and tools/pdf_check.py, which
// checks the cross-reference lines, startxref and the file identifier and reports the pages (inflated
// contents, media boxes), the catalog and the information dictionary as JSON.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/json.h"

namespace brivane::render::testing {

struct CommandOutput {
  std::string text;
  int code = -1;
};

inline CommandOutput runCommand(const std::string& command) {
  CommandOutput out;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  const int status = ::pclose(pipe);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The report of tools/pdf_check.py, after both readers accepted the file; null when either did not.
inline core::Json checkPdf(const std::filesystem::path& file) {
  const CommandOutput qpdf = runCommand("qpdf --check " + quoted(file));
  EXPECT_EQ(qpdf.code, 0) << qpdf.text;
  // The system interpreter when there is one: version-manager shims cost a second per start.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const CommandOutput report =
      runCommand(python + " " + quoted(std::filesystem::path(BRIVANE_SOURCE_DIR) / "tools" / "pdf_check.py") + " " +
                 quoted(file));
  EXPECT_EQ(report.code, 0) << report.text;
  auto parsed = core::Json::parse(report.text);
  EXPECT_TRUE(parsed.ok()) << report.text;
  if (!parsed.ok() || qpdf.code != 0) return core::Json();
  core::Json json = std::move(parsed).value();
  EXPECT_EQ(json["errors"].dump(-1), "[]") << file;
  return json;
}

// The text poppler's pdftotext extracts (raw order), of the pages first..last (0: from the start, to the end).
inline std::string pdfText(const std::filesystem::path& file, int first = 0, int last = 0) {
  std::string command = "pdftotext -raw -enc UTF-8";
  if (first > 0) command += " -f " + std::to_string(first);
  if (last > 0) command += " -l " + std::to_string(last);
  const CommandOutput out = runCommand(command + " " + quoted(file) + " -");
  EXPECT_EQ(out.code, 0) << out.text;
  return out.text;
}

// poppler's pdffonts table of the file.
inline std::string pdfFonts(const std::filesystem::path& file) {
  const CommandOutput out = runCommand("pdffonts " + quoted(file));
  EXPECT_EQ(out.code, 0) << out.text;
  return out.text;
}

}  // namespace brivane::render::testing
