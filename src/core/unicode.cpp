// ASCII is answered directly; other code points search the generated run tables. The case mapping
// is a short list of parallel blocks plus the alternating pairs of Latin Extended-A.
#include "core/unicode.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/unicode_tables.h"
#include "core/utf.h"

namespace brivane::core {
namespace {

using unicode_tables::CodePointRun;

bool inRuns(const CodePointRun* runs, std::size_t count, std::uint32_t c) {
  const CodePointRun* end = runs + count;
  const CodePointRun* after =
      std::upper_bound(runs, end, c, [](std::uint32_t value, const CodePointRun& run) { return value < run.first; });
  return after != runs && c <= (after - 1)->last;
}

bool isAsciiLetter(std::uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct CaseBlock {
  std::uint32_t upperFirst;
  std::uint32_t upperLast;
  std::uint32_t lowerFirst;
};

constexpr CaseBlock kCaseBlocks[] = {
    {0x0041, 0x005A, 0x0061},  // Basic Latin
    {0x00C0, 0x00D6, 0x00E0},  // Latin-1
    {0x00D8, 0x00DE, 0x00F8},  // Latin-1
    {0x0391, 0x03A1, 0x03B1},  // Greek
    {0x03A3, 0x03AB, 0x03C3},  // Greek
    {0x0410, 0x042F, 0x0430},  // Cyrillic
    {0x0400, 0x040F, 0x0450},  // Cyrillic
};

// Latin Extended-A: pairs where the capital is even, and pairs where the capital is odd.
bool inEvenCapitalPairs(std::uint32_t c) {
  return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
}
bool inOddCapitalPairs(std::uint32_t c) { return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E); }

bool isPairCapital(std::uint32_t c) {
  return (inEvenCapitalPairs(c) && c % 2 == 0) || (inOddCapitalPairs(c) && c % 2 == 1);
}
bool isPairSmall(std::uint32_t c) {
  return (inEvenCapitalPairs(c) && c % 2 == 1) || (inOddCapitalPairs(c) && c % 2 == 0);
}

bool isSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

bool isUnicodeSpace(std::uint32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool isBlankCharacter(std::uint32_t c) { return c == 0x2060 || (c != 0xFEFF && isUnicodeSpace(c)); }

bool isLetter(std::uint32_t c) {
  if (c < 0x80) return isAsciiLetter(c);
  return inRuns(unicode_tables::kLetterRuns, unicode_tables::kLetterRunsCount, c);
}

bool isDigit(std::uint32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return inRuns(unicode_tables::kNumberRuns, unicode_tables::kNumberRunsCount, c);
}

bool isAlnum(std::uint32_t c) {
  if (c < 0x80) return isAsciiLetter(c) || (c >= '0' && c <= '9');
  return isLetter(c) || isDigit(c);
}

std::uint32_t toLowerCodePoint(std::uint32_t c) {
  for (const auto& block : kCaseBlocks) {
    if (c >= block.upperFirst && c <= block.upperLast) return block.lowerFirst + (c - block.upperFirst);
  }
  if (isPairCapital(c)) return c + 1;
  if (c == 0x0178) return 0x00FF;
  if (c == 0x0130) return 0x0069;
  return c;
}

std::uint32_t toUpperCodePoint(std::uint32_t c) {
  for (const auto& block : kCaseBlocks) {
    if (c >= block.lowerFirst && c <= block.lowerFirst + (block.upperLast - block.upperFirst)) {
      return c + block.upperFirst - block.lowerFirst;
    }
  }
  if (c == 0x00FF) return 0x0178;
  if (isPairSmall(c)) return c - 1;
  if (c == 0x03C2) return 0x03A3;
  if (c == 0x0131) return 0x0049;
  return c;
}

std::u32string toLowerU32(std::u32string_view text) {
  std::u32string out(text);
  for (auto& c : out) c = static_cast<char32_t>(toLowerCodePoint(c));
  return out;
}

std::u32string toUpperU32(std::u32string_view text) {
  std::u32string out(text);
  for (auto& c : out) c = static_cast<char32_t>(toUpperCodePoint(c));
  return out;
}

std::u16string toLowerWide(std::u16string_view text) {
  std::u16string out(text);
  for (auto& unit : out) {
    if (!isSurrogate(unit)) unit = static_cast<char16_t>(toLowerCodePoint(unit));
  }
  return out;
}

std::u16string toUpperWide(std::u16string_view text) {
  std::u16string out(text);
  for (auto& unit : out) {
    if (!isSurrogate(unit)) unit = static_cast<char16_t>(toUpperCodePoint(unit));
  }
  return out;
}

std::u32string upperCaseKey(std::string_view text) {
  std::u32string key = utf8ToUtf32(text);
  for (char32_t& c : key) c = static_cast<char32_t>(toUpperCodePoint(c));  // in place: no second copy
  return key;
}

namespace {

// The next code point of the text upper-cased, moving `at` past it; ASCII without decoding.
char32_t nextUpper(std::string_view text, std::size_t& at) {
  const char byte = text[at];
  if (static_cast<unsigned char>(byte) < 0x80) {
    ++at;
    return static_cast<unsigned char>(asciiUpper(byte));
  }
  char32_t c = 0;
  at += nextCodePoint(text, at, c);
  return static_cast<char32_t>(toUpperCodePoint(c));
}

// The units of toUpperWide(utf8ToUtf16(text)) one at a time.
class UpperUnits {
 public:
  explicit UpperUnits(std::string_view text) : text_(text) {}
  bool done() const { return low_ == 0 && at_ == text_.size(); }
  char16_t next() {
    if (low_ != 0) {
      const char16_t unit = low_;
      low_ = 0;
      return unit;
    }
    const char32_t c = nextUpper(text_, at_);
    // The decoder gives no surrogate code points, and case mapping stays inside the first plane.
    if (c < 0x10000) return static_cast<char16_t>(c);
    low_ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  char16_t low_ = 0;  // the second unit of a pair, still to come
};

}  // namespace

void upperUtf16Into(std::u16string& out, std::string_view text) {
  out.resize(text.size());  // never more units than bytes
  char16_t* const to = out.data();
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) break;
    to[i] = static_cast<unsigned char>(asciiUpper(static_cast<char>(byte)));
  }
  std::size_t n = i;
  for (UpperUnits units(text.substr(i)); !units.done();) to[n++] = units.next();
  out.resize(n);
}

int compareUpperUtf16(std::string_view text, std::u16string_view upper) {
  // ASCII bytes are one unit each and fold alone: compared in place up to the first other byte.
  const std::size_t n = std::min(text.size(), upper.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) break;
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(asciiUpper(static_cast<char>(byte))));
    if (unit != upper[i]) return unit < upper[i] ? -1 : 1;
  }
  if (i == text.size()) return i < upper.size() ? -1 : 0;
  if (i == upper.size()) return 1;  // every byte left is at least one more unit
  for (UpperUnits units(text.substr(i)); !units.done(); ++i) {
    if (i == upper.size()) return 1;
    const char16_t unit = units.next();
    if (unit != upper[i]) return unit < upper[i] ? -1 : 1;
  }
  return i < upper.size() ? -1 : 0;
}

bool equalsUpperUtf16(std::string_view text, std::u16string_view upper) {
  if (text.size() != upper.size()) return text.size() > upper.size() && compareUpperUtf16(text, upper) == 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) return compareUpperUtf16(text, upper) == 0;  // a bad byte is one unit too
    if (static_cast<unsigned char>(asciiUpper(static_cast<char>(byte))) != upper[i]) return false;
  }
  return true;
}

bool sameUpperCaseKey(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (nextUpper(a, i) != nextUpper(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

std::size_t upperCaseKeyHash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a over the upper-cased code points
  for (std::size_t i = 0; i < text.size();) hash = (hash ^ nextUpper(text, i)) * 0x100000001B3ULL;
  return static_cast<std::size_t>(hash);
}

}  // namespace brivane::core
