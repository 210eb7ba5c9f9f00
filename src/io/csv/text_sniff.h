// Sniffing a delimited-text file from its first bytes: empty and binary files are refused, and the
// encoding and the field delimiter are decided.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "io/common/text_encoding.h"

namespace brivane::io {

struct CsvDialect {
  TextEncoding encoding = TextEncoding::Utf8;
  std::uint64_t bomLength = 0;
  char delimiter = ',';
  bool sepLine = false;  // the first line declares the delimiter ("sep=;") and is not data
};

// Looks at no more than the first 65,536 bytes and 40 lines of them.
core::Result<CsvDialect> sniffDelimitedText(std::string_view head);

// The delimiter declared by a "sep=X" line, or 0.
char parseSepLine(std::string_view line);

// The most regular of ',' ';' TAB '|' over the first lines of LF-terminated text; ',' by default. A tie
// between ',' and ';' (none of either included) goes to ';' when a ',' stands between two digits.
char detectDelimiter(std::string_view text);

}  // namespace brivane::io
