// Criteria of the conditional aggregates and the wildcard matcher.
#include "formula/functions/criteria.h"

#include "core/number_text.h"
#include "core/unicode.h"
#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

// The characters a tilde can escape; before anything else the tilde stands for itself.
bool escapable(char c) { return c == '*' || c == '?' || c == '~'; }

// Text of length zero counts as empty along with blank and missing values.
bool isEmptyCell(const Value& cell) {
  return cell.isBlank() || cell.isMissing() || (cell.isText() && cell.text().empty());
}

}  // namespace

// An escaped pair is skipped as a unit, so "a~*" has no wildcard while "a~~*" has one: the first
// tilde escapes the second and the star stays active.
bool hasWildcards(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size() && escapable(text[i + 1])) {
      ++i;
    } else if (text[i] == '*' || text[i] == '?') {
      return true;
    }
  }
  return false;
}

// Drops only tildes that escape something: "~*" becomes "*", while "a~b" and a trailing tilde stay
// as they are.
std::string unescapeWildcards(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size() && escapable(text[i + 1])) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// Does not change case, so callers pass a pattern already upper-cased. Its escape rule has to
// agree with hasWildcards and unescapeWildcards.
std::vector<WildcardToken> compileWildcardPattern(std::u16string_view pattern) {
  std::vector<WildcardToken> tokens;
  tokens.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t unit = pattern[i];
    if (unit == u'*') {
      tokens.push_back({2, 0});
    } else if (unit == u'?') {
      tokens.push_back({1, 0});
    } else if (unit == u'~' && i + 1 < pattern.size() &&
               (pattern[i + 1] == u'*' || pattern[i + 1] == u'?' || pattern[i + 1] == u'~')) {
      tokens.push_back({0, pattern[++i]});
    } else {
      tokens.push_back({0, unit});
    }
  }
  return tokens;
}

// Greedy scan that returns only to the latest star, which then takes one more unit. For "A*BC"
// against "ABBC", the star first takes nothing, C fails on the second B, and the retry with the
// star holding one B succeeds.
bool wildcardMatch(const std::vector<WildcardToken>& pattern, std::u16string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = pattern.size();  // none yet
  std::size_t mark = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, because a star token carries unit 0 and would
    // otherwise equal a zero unit in the text.
    if (p < pattern.size() && pattern[p].kind == 2) {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p].kind == 1 || pattern[p].unit == text[t])) {
      ++p;
      ++t;
    } else if (star != pattern.size()) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p].kind == 2) ++p;
  // Trailing stars may match nothing; any other token left over means the text was too short.
  return p == pattern.size();
}

bool wildcardMatch(std::string_view pattern, std::string_view text) {
  return wildcardMatch(compileWildcardPattern(upperUtf16(pattern)), upperUtf16(text));
}

CriterionTest::CriterionTest(const Value& argument) {
  const ScalarResult scalar = toScalar(argument);
  if (scalar.isError()) return;  // Op::Nothing
  const Value& value = scalar.value();
  // An error passed as the criterion itself matches cells with that same error; error text such as
  // "#N/A" takes the kind 4 path below.
  if (value.isError()) {
    op_ = Op::SameError;
    errorValue_ = value.errorCode();
    return;
  }

  op_ = Op::Equal;
  std::string operandText;
  bool textOperand = false;
  if (value.isText()) {
    // Two-character operators come first; otherwise ">=10" would be read as ">" with the operand
    // "=10".
    static constexpr std::pair<std::string_view, Op> kPrefixes[] = {
        {">=", Op::GreaterEqual}, {"<=", Op::LessEqual}, {"<>", Op::NotEqual},
        {">", Op::Greater},       {"<", Op::Less},       {"=", Op::Equal}};
    std::string_view text = value.text();
    for (const auto& [prefix, op] : kPrefixes) {
      if (text.starts_with(prefix)) {
        op_ = op;
        text.remove_prefix(prefix.size());
        break;
      }
    }
    operandText = std::string(text);
    textOperand = true;
  }

  // Operand text is tried as a number, then a boolean word, then empty, then an error code, and is
  // plain text only when all of these fail.
  if (!textOperand && value.isNumber()) {
    criterion_.kind = 0;
    criterion_.number = value.number();
  } else if (!textOperand && value.isBoolean()) {
    criterion_.kind = 1;
    criterion_.boolean = value.boolean();
  } else if (const auto number = parseNumberText(operandText)) {
    criterion_.kind = 0;
    criterion_.number = *number;
  } else {
    const std::u16string word = keywordUtf16(operandText);
    // The word turns into a boolean criterion, so it is compared with boolean cells and not with
    // text cells spelling the same word.
    if (word == u"TRUE" || word == u"VERDADERO" || word == u"FALSE" || word == u"FALSO") {
      criterion_.kind = 1;
      criterion_.boolean = word == u"TRUE" || word == u"VERDADERO";
    } else if (operandText.empty()) {
      criterion_.kind = 2;
    } else if (const auto code = parseErrorCode(operandText)) {
      criterion_.kind = 4;
      criterion_.error = *code;
      criterion_.text = std::move(operandText);
    } else {
      criterion_.kind = 3;
      criterion_.text = std::move(operandText);
    }
  }

  if (criterion_.kind == 0) {
    number_ = core::FifteenDigitKey(criterion_.number);
    // Enables the shortcut in matches(), which bypasses matchesAny for number cells.
    numberEquality_ = op_ == Op::Equal;
  }
  if (criterion_.kind >= 2) {
    // Keeps the tildes, since the pattern is compiled from it. For "~*x" it holds "~*X", while
    // upperLiteral_ holds "*X".
    upperText_ = upperUtf16(criterion_.text);
    if (criterion_.kind == 3) {
      wildcards_ = hasWildcards(criterion_.text);
      if (wildcards_) {
        pattern_ = compileWildcardPattern(upperText_);
      } else {
        upperLiteral_ = upperUtf16(unescapeWildcards(criterion_.text));
      }
    }
  }
}

bool CriterionTest::equals(const Value& cell) const {
  switch (criterion_.kind) {
    case 0:
      if (cell.isNumber()) return number_.equals(cell.number());
      // Text that reads as a number equals a number criterion, so a text cell "10" meets "=10".
      if (cell.isText()) {
        const auto number = parseNumberText(cell.text());
        return number && number_.equals(*number);
      }
      return false;
    case 1: return cell.isBoolean() && cell.boolean() == criterion_.boolean;
    case 2: return isEmptyCell(cell);
    case 3:
      if (!cell.isText()) return false;
      if (wildcards_) {
        // Overwrites the shared scratch buffer even though the method is const, which is why one
        // test must not be used by two threads at once.
        core::upperUtf16Into(scratch_, cell.text());
        return wildcardMatch(pattern_, scratch_);
      }
      return core::equalsUpperUtf16(cell.text(), upperLiteral_);
    // Kind 4 accepts both a real error cell and a text cell that spells the error.
    default:
      if (cell.isError()) return cell.errorCode() == criterion_.error;
      return cell.isText() && core::equalsUpperUtf16(cell.text(), upperText_);
  }
}

// The sign of the cell relative to the criterion, or nothing when their types cannot be ordered.
std::optional<int> CriterionTest::compare(const Value& cell) const {
  switch (criterion_.kind) {
    case 0: {
      double number = 0;
      if (cell.isNumber()) {
        number = cell.number();
      } else if (const auto parsed = cell.isText() ? parseNumberText(cell.text()) : std::nullopt) {
        number = *parsed;
      } else {
        return std::nullopt;
      }
      return number_.compare(number);
    }
    case 1:
      if (!cell.isBoolean()) return std::nullopt;
      return (cell.boolean() ? 1 : 0) - (criterion_.boolean ? 1 : 0);
    // Wildcards play no part in ordering: ">a*" compares with the star as an ordinary character.
    default:
      if (!cell.isText()) return std::nullopt;
      return core::compareUpperUtf16(cell.text(), upperText_);
  }
}

bool CriterionTest::matchesAny(const Value& cell) const {
  switch (op_) {
    case Op::Nothing: return false;
    case Op::SameError: return cell.isError() && cell.errorCode() == errorValue_;
    case Op::Equal: return equals(cell);
    case Op::NotEqual:
      if (criterion_.kind == 2) return !isEmptyCell(cell);
      // Cells of another type count as different, so "<>5" also accepts blanks, plain text and
      // errors.
      return !equals(cell);
    default: {
      const auto sign = compare(cell);
      // Unlike "<>", an ordering operator rejects a cell it cannot compare.
      if (!sign) return false;
      switch (op_) {
        case Op::Greater: return *sign > 0;
        case Op::Less: return *sign < 0;
        case Op::GreaterEqual: return *sign >= 0;
        default: return *sign <= 0;
      }
    }
  }
}

// Parses the criterion on each call; a loop over many cells should build one CriterionTest and
// reuse it.
bool matchesCriterion(const Value& cell, const Value& criterion) { return CriterionTest(criterion).matches(cell); }

}  // namespace brivane::formula
