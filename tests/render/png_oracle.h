// Every PNG a test writes goes through two outside readers: pngcheck, and tools/png_pixels.py, which
// inflates the pixels with zlib and answers questions about them (see the script).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::render::testing {

// The script's report, after pngcheck accepted the file; null when either reader did not.
inline core::Json checkPng(const std::filesystem::path& file, const std::vector<std::string>& questions = {}) {
  const CommandOutput check = runCommand("pngcheck -q " + quoted(file));
  EXPECT_EQ(check.code, 0) << check.text;
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::string command =
      python + " " + quoted(std::filesystem::path(BRIVANE_SOURCE_DIR) / "tools" / "png_pixels.py") + " " + quoted(file);
  for (const std::string& question : questions) command += " " + question;
  const CommandOutput report = runCommand(command);
  EXPECT_EQ(report.code, 0) << report.text;
  auto parsed = core::Json::parse(report.text);
  EXPECT_TRUE(parsed.ok()) << report.text;
  if (!parsed.ok() || check.code != 0) return core::Json();
  return std::move(parsed).value();
}

}  // namespace brivane::render::testing
