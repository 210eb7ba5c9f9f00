// Number-format codes ("#.##0,00", "dd/mm/aaaa", "[Rojo]0;-0") parsed into sections of tokens with a
// digit layout per section, the locale record that parsing and rendering share, and the format cache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::core {

// "#RRGGBB" of the low 24 bits.
std::string colorToHex(std::uint32_t color);

}  // namespace brivane::core

namespace brivane::model::numfmt {

struct FormatLocale {
  std::string_view name;
  char decimalSeparator = ',';
  char thousandsSeparator = '.';
  std::array<std::string_view, 12> monthNames{};  // January first
  std::array<std::string_view, 12> monthAbbreviations{};
  std::array<std::string_view, 7> dayNames{};  // Sunday first
  std::array<std::string_view, 7> dayAbbreviations{};
  std::string_view trueWord;
  std::string_view falseWord;
};

// The es-ES record every caller formats with.
const FormatLocale& defaultLocale();

enum class TokenKind : std::int32_t {
  literal = 0,
  textPlaceholder = 1,
  percent = 2,
  decimalPoint = 3,
  thousands = 4,
  digit = 5,
  slash = 6,
  exponent = 7,
  general = 8,
  amPm = 9,
  dateTime = 10,
  elapsed = 11,
};

struct Token {
  TokenKind kind = TokenKind::literal;
  std::string text;   // literal only
  char ch = 0;        // digit: placeholder; exponent: E or e; dateTime/elapsed: letter in lower case
  char sign = 0;      // exponent: + or -
  std::int32_t count = 0;  // dateTime: run length; elapsed: characters inside the brackets
  bool upper = false;      // amPm: written with a capital A
  bool shortForm = false;  // amPm: a/p rather than am/pm
  bool minute = false;     // dateTime m: minutes rather than months
};

enum class CompareOp : std::int32_t { less = 0, greater, equal, lessEqual, greaterEqual, notEqual };

struct Condition {
  CompareOp op = CompareOp::less;
  double value = 0;
};

struct Section {
  std::vector<Token> tokens;
  std::optional<Condition> condition;
  std::optional<std::uint32_t> color;  // 0xRRGGBB
  bool hasDateTime = false;
  bool hasText = false;
  bool hasGeneral = false;
};

struct FractionLayout {
  std::int32_t slashIndex = -1;
  std::int32_t numeratorDigits = 0;
  std::int32_t denominatorDigits = 0;
  std::string fixedDenominator;  // decimal digits; empty unless the denominator is written as a number
  std::int32_t numeratorStart = -1;
  std::int32_t denominatorEnd = -1;
};

struct DigitLayout {
  std::int32_t exponentIndex = -1;
  std::int32_t decimalIndex = -1;
  std::vector<char> integerDigits;
  std::vector<char> fractionDigits;
  std::vector<char> exponentDigits;
  bool grouping = false;
  std::int32_t scaleCount = 0;
  std::int32_t percentCount = 0;
  std::optional<FractionLayout> fraction;
  // Derived once for the fixed renderer: a visible separator stands among the integer or fraction placeholders.
  bool integerInterleaved = false;
  bool fractionInterleaved = false;
  // Indexes of the tokens that show something in a fixed rendering without interleaving: literals,
  // "%", "/", the decimal point that counts and the first integer and first fraction placeholder.
  std::vector<std::int32_t> fixedOutput;
};

// Immutable once built; shared through the cache as a pointer to const.
struct ParsedFormat {
  ParsedFormat(std::string_view code, const FormatLocale& locale);

  bool general = false;
  std::vector<Section> sections;
  std::vector<DigitLayout> layouts;
};

// Empty, or the General keyword ("General" or "Estándar", any letter case) with white space around it.
bool isGeneral(std::string_view code);
// The length of the General keyword at `at`: "General", or its es-ES name "Estándar", in any letter case;
// 0 when neither starts there.
std::size_t generalKeywordAt(std::string_view text, std::size_t at);

// Splits at ";" outside quotes, brackets and backslash escapes; always at least one section.
std::vector<std::string> splitSections(std::string_view code);

Section parseSection(std::string_view text, const FormatLocale& locale);

// Interprets the content of one "[...]": elapsed time, condition, colour or currency literal.
void parseBracket(std::string_view content, Section& section, const FormatLocale& locale);

std::optional<Condition> parseCondition(std::string_view content, const FormatLocale& locale);

void resolveMinuteTokens(Section& section);

DigitLayout buildDigitLayout(const Section& section);

// The parse of code from the process-wide cache, parsing it on a miss. Thread-safe.
std::shared_ptr<const ParsedFormat> cachedFormat(std::string_view code, const FormatLocale& locale);

}  // namespace brivane::model::numfmt
