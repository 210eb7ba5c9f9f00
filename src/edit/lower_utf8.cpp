#include "edit/lower_utf8.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf.h"

#include <algorithm>

namespace brivane::formula {

std::string toLowerUtf8(std::string_view text) {
  // Most texts are plain ASCII; the simple mapping changes nothing there beyond A-Z.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return core::asciiLowered(text);
  }
  return core::utf32ToUtf8(core::toLowerU32(core::utf8ToUtf32(text)));
}

}  // namespace brivane::formula
