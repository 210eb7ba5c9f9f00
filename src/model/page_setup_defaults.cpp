#include "model/page_setup_defaults.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/ascii.h"
#include "core/unicode.h"

namespace brivane::model {
namespace {

using core::Json;

constexpr Margins kNormalMargins{1.91, 1.78, 1.91, 1.78};
constexpr Margins kNarrowMargins{1.91, 0.64, 1.91, 0.64};
constexpr Margins kWideMargins{2.54, 2.54, 2.54, 2.54};

// The code point of the well-formed UTF-8 sequence at `pos` and its length; 0 bytes when it is not one.
std::pair<std::uint32_t, std::size_t> codePointAt(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) return {0, 0};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (next & 0x3F);
  }
  constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length]) return {0, 0};  // an overlong form is not the character it spells
  return {cp, length};
}

std::size_t skipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto [cp, length] = codePointAt(text, pos);
    if (length == 0 || !core::isUnicodeSpace(cp)) break;
    pos += length;
  }
  return pos;
}

// Decimal digits at `pos` as a double, without a limit on their number; none when there is no digit.
std::optional<double> readRowNumber(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  double value = 0.0;
  while (pos < text.size() && core::isAsciiDigit(text[pos])) {
    value = value * 10.0 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

std::int32_t toRowNumber(double value) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return value >= kMax ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

}  // namespace

Json defaultPageSetupJson() {
  Json out = Json::object();
  out.set("orientation", "portrait");
  out.set("paperSize", "A4");
  out.set("scale", 100);
  out.set("fitToWidth", false);
  out.set("margins", "normal");
  out.set("printArea", Json());
  out.set("titleRows", Json());
  out.set("gridlines", false);
  out.set("headerFooter", Json{{"header", "none"}, {"footer", "none"}});
  return out;
}

std::string marginPresetName(int code) {
  if (code == 1) return "narrow";
  if (code == 2) return "wide";
  return "normal";
}

Margins marginPresetValues(int code) {
  if (code == 1) return kNarrowMargins;
  if (code == 2) return kWideMargins;
  return kNormalMargins;
}

std::optional<RowSpan> parseRowSpan(std::string_view text) {
  std::size_t pos = skipSpace(text, 0);
  if (pos < text.size() && text[pos] == '$') ++pos;
  std::optional<double> first = readRowNumber(text, pos);
  if (!first) return std::nullopt;
  pos = skipSpace(text, pos);
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  pos = skipSpace(text, pos + 1);
  if (pos < text.size() && text[pos] == '$') ++pos;
  std::optional<double> last = readRowNumber(text, pos);
  if (!last) return std::nullopt;
  if (skipSpace(text, pos) != text.size()) return std::nullopt;

  double a = std::min(*first, *last);
  double b = std::max(*first, *last);
  a = std::max(a, 1.0);
  // 0:0 would otherwise end above its start; the span is one row then, never an inverted one.
  b = std::max(b, a);
  if (b - a > 9.0) b = a + 9.0;
  return RowSpan{toRowNumber(a), toRowNumber(b)};
}

}  // namespace brivane::model
