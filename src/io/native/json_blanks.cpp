#include "io/native/json_blanks.h"

#include <charconv>
#include <cstring>

namespace brivane::io {
namespace {

constexpr bool isJsonBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Whether two blanks follow each other anywhere in the text, strings included: without such a pair
// there is nothing to drop. Blocks are first screened for two bytes up to the space in a row (a test
// the compiler vectorises); only a block that has them is looked at closely.
bool hasBlankPair(std::string_view text) {
  const auto* u = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const auto exact = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i + 1 < to; ++i) {
      if (isJsonBlank(static_cast<char>(u[i])) && isJsonBlank(static_cast<char>(u[i + 1]))) return true;
    }
    return false;
  };
  constexpr std::size_t kBlock = 64;
  std::size_t i = 0;
  for (; i + kBlock < n; i += kBlock) {
    unsigned char low = 0;
    for (std::size_t j = 0; j < kBlock; ++j) low |= (u[i + j] <= 0x20) & (u[i + j + 1] <= 0x20);
    if (low != 0 && exact(i, i + kBlock + 1)) return true;
  }
  return exact(i, n);
}

}  // namespace

bool JsonBlankShrinker::keep(char c) {
  if (inString_) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
    return true;
  }
  if (isJsonBlank(c)) {
    if (blankRun_) {
      shrunk_ = true;
      return false;
    }
    blankRun_ = true;
    return true;
  }
  blankRun_ = false;
  inString_ = c == '"';
  return true;
}

char* JsonBlankShrinker::shrinkInPlace(char* begin, char* const end) {
  char* out = begin;
  const char* p = begin;
  const char* quote = nullptr;  // the next quote at or after p, once looked for; end when there is none
  while (p != end) {
    if (inString_ && !escaped_) {
      // The bulk of a document: string contents, kept up to the next quote or backslash (found with
      // memchr, which goes through long texts many bytes at a time).
      if (quote == nullptr || quote < p) {
        quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (quote == nullptr) quote = end;
      }
      const char* stop = quote;
      const auto* backslash = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(stop - p)));
      if (backslash != nullptr) stop = backslash;
      const auto length = static_cast<std::size_t>(stop - p);
      if (out != p) std::memmove(out, p, length);
      out += length;
      p = stop;
      if (p == end) break;
    } else if (!inString_ && blankRun_ && isJsonBlank(*p)) {
      const char* q = p;
      while (q != end && isJsonBlank(*q)) ++q;
      shrunk_ = true;
      p = q;
      continue;
    }
    if (keep(*p)) *out++ = *p;
    ++p;
  }
  return out;
}

void JsonBlankShrinker::shrinkTail(std::string& text, std::size_t from) {
  // The last character kept before the piece counts: a run may straddle two pieces.
  const std::size_t look = from > 0 ? from - 1 : 0;
  if (!hasBlankPair(std::string_view(text).substr(look))) return;
  char* const begin = text.data() + followed_;
  char* const end = shrinkInPlace(begin, text.data() + text.size());
  text.resize(static_cast<std::size_t>(end - text.data()));
  followed_ = text.size();
}

void JsonBlankShrinker::feed(std::string_view piece, std::string& out) {
  const std::size_t from = out.size();
  out.append(piece);
  shrinkTail(out, from);
}

void JsonPositionFinder::feed(std::string_view piece) {
  for (const char c : piece) {
    if (found_) return;
    if (shrinker_.keep(c)) {
      if (shrunkLine_ == wantedLine_ && shrunkColumn_ == wantedColumn_) {
        found_ = true;
        foundLine_ = line_;
        foundColumn_ = column_;
        return;
      }
      if (c == '\n') {
        ++shrunkLine_;
        shrunkColumn_ = 1;
      } else {
        ++shrunkColumn_;
      }
    }
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
  }
}

std::string relocateJsonError(std::string message, const std::function<void(JsonPositionFinder&)>& locate) {
  constexpr std::string_view kLine = "Invalid JSON at line ";
  constexpr std::string_view kColumn = ", column ";
  const std::size_t at = message.find(kLine);
  if (at == std::string::npos) return message;
  const std::size_t lineStart = at + kLine.size();
  std::uint64_t line = 0;
  const auto lineEnd = std::from_chars(message.data() + lineStart, message.data() + message.size(), line);
  if (lineEnd.ec != std::errc() || !std::string_view(lineEnd.ptr, message.data() + message.size() - lineEnd.ptr).starts_with(kColumn)) {
    return message;
  }
  const char* columnStart = lineEnd.ptr + kColumn.size();
  std::uint64_t column = 0;
  const auto columnEnd = std::from_chars(columnStart, message.data() + message.size(), column);
  if (columnEnd.ec != std::errc()) return message;
  JsonPositionFinder finder(line, column);
  locate(finder);
  const std::size_t tail = static_cast<std::size_t>(columnEnd.ptr - message.data());
  return message.substr(0, lineStart) + std::to_string(finder.line()) + std::string(kColumn) +
         std::to_string(finder.column()) + message.substr(tail);
}

}  // namespace brivane::io
