/*
 * Checks a name in two steps: isXlsxDefinedName goes through its characters one code point at a
 * time, then passes the whole name to readsAsReferenceOrLogical, which matches it against both
 * reference forms and the logical values.
 */
#include "io/xlsx/reference_names.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "model/a1.h"

namespace brivane::io {
namespace {

// "R", "C", "R1C1", "RC3", "r2": what a reader takes for a reference in the R1C1 form.
bool isR1C1Reference(std::string_view name) {
  std::size_t i = 0;
  const auto digits = [&] {
    while (i < name.size() && core::isAsciiDigit(name[i])) ++i;
  };
  if (i < name.size() && (name[i] == 'R' || name[i] == 'r')) {
    ++i;
    digits();
  }
  if (i < name.size() && (name[i] == 'C' || name[i] == 'c')) {
    ++i;
    digits();
  }
  // Both halves and their digits are optional, so i > 0 is what keeps an empty name from matching.
  // "RC3x" stops at 3 of 4 characters and is no reference.
  return i > 0 && i == name.size();
}

}  // namespace

bool readsAsReferenceOrLogical(std::string_view name) {
  return core::parseCellRef(name).ok() || isR1C1Reference(name) || core::equalsIgnoringAsciiCase(name, "TRUE") ||
         core::equalsIgnoringAsciiCase(name, "FALSE");
}

bool isXlsxDefinedName(std::string_view name) {
  const std::u32string points = core::utf8ToUtf32(name);
  if (points.empty()) return false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    const bool allowed = core::isLetter(c) || c == U'_' || c == U'\\' ||
                         (i > 0 && (core::isDigit(c) || c == U'.' || c == U'?'));
    if (!allowed) return false;
  }
  return !readsAsReferenceOrLogical(name);
}

}  // namespace brivane::io
