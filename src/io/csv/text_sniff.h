// Sniffing a delimited-text file from its first bytes: empty and binary files are refused, and the
// encoding and the field delimiter are decided.
#pragma once

#include <cstddef>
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

// Looks at no more than 65,536 bytes and 40 lines of them: from the start of the file, or, when the
// file begins with blank lines, from the line where its first data stands (the caller reads on through a
// blank head until data comes, or the end). An empty or blank head fails as an empty file when it is the
// whole file (`whole`); otherwise (blank beyond the rows a sheet holds) it gets the plain dialect.
core::Result<CsvDialect> sniffDelimitedText(std::string_view head, bool whole = true);

// Where the first byte that is not blank (NUL, TAB, LF, VT, CR, space) stands after a byte-order mark;
// npos when none does.
std::size_t firstDataByte(std::string_view bytes);

// The delimiter declared by a "sep=X" line, or 0.
char parseSepLine(std::string_view line);

// The most regular of ',' ';' TAB '|' over the first lines of LF-terminated text; ',' by default. A tie
// between ',' and ';' (none of either included) goes to ';' when a ',' stands between two digits.
char detectDelimiter(std::string_view text);

}  // namespace brivane::io
