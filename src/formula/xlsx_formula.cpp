// The XLSX formula form: a single pass over the bytes that converts function names, booleans, error
// texts, decimal separators and argument and array separators between the local and the file form,
// copying quoted texts and sheet names untouched.
#include "formula/xlsx_formula.h"

#include <algorithm>
#include <optional>

#include "core/ascii.h"
#include "core/unicode.h"
#include "formula/builtin_function.h"
#include "formula/function_names.h"
#include "formula/text_scan.h"

namespace brivane::formula {

namespace {

enum class Direction { ToLocal, ToFile };

struct ErrorText {
  std::string_view written;
  std::string_view output;
};

// Both directions; matched ignoring ASCII case, first row first; the output is always the file text
// except for the circular error, which has one text only.
constexpr ErrorText kErrorTexts[] = {
    {"#¿NOMBRE?", "#NAME?"}, {"#¡CIRCULAR!", "#¡CIRCULAR!"}, {"#¡DIV/0!", "#DIV/0!"}, {"#¡VALOR!", "#VALUE!"},
    {"#DIV/0!", "#DIV/0!"},  {"#VALUE!", "#VALUE!"},          {"#¡NULO!", "#NULL!"},   {"#NAME?", "#NAME?"},
    {"#NULL!", "#NULL!"},    {"#¡REF!", "#REF!"},             {"#¡NUM!", "#NUM!"},     {"#REF!", "#REF!"},
    {"#NUM!", "#NUM!"},      {"#N/D", "#N/A"},                {"#N/A", "#N/A"},
};

// Names outside the library that the file form writes with "_xlfn.", in byte order for binary search;
// the library's own carry the flag in their rows.
constexpr std::string_view kXlfnNames[] = {
    "ACOT", "ACOTH", "AGGREGATE", "ANCHORARRAY", "ARABIC", "ARRAYTOTEXT", "BASE", "BETA.DIST", "BETA.INV",
    "BINOM.DIST", "BINOM.DIST.RANGE", "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR", "BITRSHIFT", "BITXOR", "BYCOL",
    "BYROW", "CEILING.MATH", "CEILING.PRECISE", "CHISQ.DIST", "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT",
    "CHISQ.TEST", "CHOOSECOLS", "CHOOSEROWS", "COMBINA", "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH",
    "COVARIANCE.P", "COVARIANCE.S", "CSC", "CSCH", "DECIMAL", "DROP", "ENCODEURL", "ERF.PRECISE", "ERFC.PRECISE",
    "EXPAND", "EXPON.DIST", "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT", "F.TEST", "FIELDVALUE", "FILTER", "FILTERXML",
    "FLOOR.MATH", "FLOOR.PRECISE", "FORECAST.ETS", "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY",
    "FORECAST.ETS.STAT", "FORECAST.LINEAR", "GAMMA", "GAMMA.DIST", "GAMMA.INV", "GAMMALN.PRECISE", "GAUSS", "GROUPBY",
    "HSTACK", "HYPGEOM.DIST", "IMAGE", "IMCOSH", "IMCOT", "IMCSC", "IMCSCH", "IMSEC", "IMSECH", "IMSINH", "IMTAN",
    "ISOMITTED", "LAMBDA", "LET", "LOGNORM.DIST", "LOGNORM.INV", "MAKEARRAY", "MAP", "MAXIFS", "MINIFS", "MODE.MULT",
    "MODE.SNGL", "MUNIT", "NEGBINOM.DIST", "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE", "PDURATION", "PERCENTILE.EXC",
    "PERCENTILE.INC", "PERCENTOF", "PERCENTRANK.EXC", "PERCENTRANK.INC", "PERMUTATIONA", "PHI", "PIVOTBY",
    "POISSON.DIST", "QUARTILE.EXC", "QUARTILE.INC", "RANDARRAY", "RANK.AVG", "RANK.EQ", "REDUCE", "REGEXEXTRACT",
    "REGEXREPLACE", "REGEXTEST", "RRI", "SCAN", "SEC", "SECH", "SEQUENCE", "SINGLE", "SKEW.P", "SORT", "SORTBY",
    "STDEV.S", "STOCKHISTORY", "T.DIST", "T.DIST.2T", "T.DIST.RT", "T.INV", "T.INV.2T", "TAKE", "TEXTAFTER",
    "TEXTBEFORE", "TEXTSPLIT", "TOCOL", "TOROW", "TRIMRANGE", "UNICODE", "UNIQUE", "VALUETOTEXT", "VAR.S", "VSTACK",
    "WEBSERVICE", "WEIBULL.DIST", "WORKDAY.INTL", "WRAPCOLS", "WRAPROWS", "XMATCH", "Z.TEST",
};

using core::isAsciiDigit;
using core::isAsciiLetter;

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string_view prefixFor(std::string_view englishName) {
  if (englishName == "FILTER" || englishName == "SORT") return "_xlfn._xlws.";
  const BuiltinFunction* row = findBuiltinFunction(englishName);
  if (row != nullptr && row->english == englishName) return (row->flags & kXlfnPrefix) ? "_xlfn." : "";
  if (std::binary_search(std::begin(kXlfnNames), std::end(kXlfnNames), englishName)) return "_xlfn.";
  return {};
}

// Built-ins whose Spanish name is not in the function-name table: the registry knows them by these
// aliases, and files must carry their English names.
const BuiltinFunction* aliasedBuiltin(std::string_view name) {
  const BuiltinFunction* row = findBuiltinFunction(name);
  return row != nullptr && (row->flags & kSpanishAlias) ? row : nullptr;
}

std::optional<std::string_view> extraFileName(std::string_view localName) {
  const BuiltinFunction* row = aliasedBuiltin(localName);
  if (row == nullptr || row->spanish != localName) return std::nullopt;
  return row->english;
}

std::optional<std::string_view> extraLocalName(std::string_view fileName) {
  const BuiltinFunction* row = aliasedBuiltin(fileName);
  if (row == nullptr || row->english != fileName) return std::nullopt;
  return row->spanish;
}

class Converter {
 public:
  Converter(std::string_view text, Direction direction, std::vector<std::string>* warnings)
      : text_(text),
        direction_(direction),
        warnings_(warnings),
        sourceSeparator_(direction == Direction::ToLocal ? '.' : ','),
        targetSeparator_(direction == Direction::ToLocal ? ',' : '.') {
    out_.reserve(text.size() + text.size() / 4);
  }

  std::string run() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '"' || c == '\'') {
        quoted(c);
      } else if (c == '#') {
        errorText();
      } else if (isAsciiDigit(c) || (c == sourceSeparator_ && i_ + 1 < text_.size() && isAsciiDigit(text_[i_ + 1]))) {
        number();
      } else if ((isAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80) && word()) {
        continue;
      } else {
        other(c);
      }
    }
    return std::move(out_);
  }

 private:
  void quoted(char quote) {
    std::size_t k = i_ + 1;
    while (true) {
      const std::size_t close = text_.find(quote, k);
      if (close == std::string_view::npos) {
        k = text_.size();
        break;
      }
      if (close + 1 < text_.size() && text_[close + 1] == quote) {
        k = close + 2;
        continue;
      }
      k = close + 1;
      break;
    }
    out_.append(text_.substr(i_, k - i_));
    i_ = k;
  }

  void errorText() {
    for (const auto& row : kErrorTexts) {
      if (startsWithIgnoringAsciiCase(text_.substr(i_), row.written)) {
        out_.append(row.output);
        i_ += row.written.size();
        return;
      }
    }
    out_ += '#';
    ++i_;
  }

  void number() {
    const std::size_t k = detail::scanNumber(text_, i_, sourceSeparator_);
    if (direction_ == Direction::ToLocal && text_[i_] == sourceSeparator_) out_ += '0';
    for (std::size_t p = i_; p < k; ++p) out_ += text_[p] == sourceSeparator_ ? targetSeparator_ : text_[p];
    i_ = k;
  }

  // A word: "_" or a letter, then "_", ".", letters and digits. False when no code point qualifies.
  bool word() {
    std::size_t end = i_;
    while (end < text_.size()) {
      const detail::CodePoint cp = detail::decodeAt(text_, end);
      const bool malformed = cp.value == U'\uFFFD' && cp.length == 1;
      const bool qualifies = cp.value == '_' || core::isLetter(cp.value) ||
                             (end > i_ && (cp.value == '.' || core::isDigit(cp.value)));
      if (malformed || !qualifies) break;
      end += cp.length;
    }
    if (end == i_) return false;
    const std::string_view written = text_.substr(i_, end - i_);
    std::size_t after = end;
    while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t' || text_[after] == '\n' ||
                                    text_[after] == '\r')) {
      ++after;
    }
    const bool call = after < text_.size() && text_[after] == '(';
    if (!call && end < text_.size() && text_[end] == '!') {
      out_.append(written);  // a sheet name
    } else if (!call) {
      plainWord(written);
    } else if (direction_ == Direction::ToLocal) {
      functionToLocal(written);
    } else {
      functionToFile(written);
    }
    i_ = end;
    return true;
  }

  void plainWord(std::string_view written) {
    // Only the four boolean words change; anything else (references, names) is copied.
    std::string_view replacement = written;
    if (written.size() >= 4 && written.size() <= 9) {
      const std::string upper = upperFunctionName(written);
      const bool toLocal = direction_ == Direction::ToLocal;
      if (upper == (toLocal ? "TRUE" : "VERDADERO")) replacement = toLocal ? "VERDADERO" : "TRUE";
      if (upper == (toLocal ? "FALSE" : "FALSO")) replacement = toLocal ? "FALSO" : "FALSE";
    }
    out_.append(replacement);
  }

  void functionToLocal(std::string_view written) {
    const std::string upper = upperFunctionName(written);
    std::string_view rest = upper;
    std::size_t prefixLength = 0;
    for (const std::string_view prefix : {std::string_view("_XLFN."), std::string_view("_XLWS.")}) {
      if (rest.starts_with(prefix)) {
        rest.remove_prefix(prefix.size());
        prefixLength += prefix.size();
      }
    }
    if (const auto spanish = englishToSpanishName(rest)) {
      out_.append(*spanish);
    } else if (const auto local = extraLocalName(rest)) {
      out_.append(*local);
    } else {
      out_.append(written.substr(std::min(prefixLength, written.size())));
      warn(rest);
    }
  }

  void functionToFile(std::string_view written) {
    const std::string upper = upperFunctionName(written);
    std::optional<std::string_view> english = spanishToEnglishName(upper);
    if (!english) english = extraFileName(upper);
    if (!english) {
      if (const auto spanish = englishToSpanishName(upper)) english = spanishToEnglishName(*spanish);
    }
    if (!english && extraLocalName(upper)) english = std::string_view(upper);  // an English name typed as such
    if (english) {
      out_.append(prefixFor(*english));
      out_.append(*english);
      return;
    }
    warn(upper);
    if (const std::string_view prefix = prefixFor(upper); !prefix.empty()) {
      out_.append(prefix);
      out_.append(upper);
    } else {
      out_.append(written);
    }
  }

  void other(char c) {
    if (c == '{') {
      ++braceDepth_;
    } else if (c == '}') {
      if (braceDepth_ > 0) --braceDepth_;
    } else if (direction_ == Direction::ToLocal) {
      if (c == ',') c = ';';
      else if (c == ';' && braceDepth_ > 0) c = '\\';
    } else {
      if (c == ';') c = ',';
      else if (c == '\\' && braceDepth_ > 0) c = ';';
    }
    out_ += c;
    ++i_;
  }

  void warn(std::string_view name) {
    if (warnings_ != nullptr) warnings_->emplace_back(name);
  }

  std::string_view text_;
  Direction direction_;
  std::vector<std::string>* warnings_;
  char sourceSeparator_;
  char targetSeparator_;
  std::size_t i_ = 0;
  std::size_t braceDepth_ = 0;
  std::string out_;
};

// Whether the file text reads the same in the local form: it holds no function call, boolean, error
// text, number with a decimal point, separator or array, and every character outside quotes is ASCII.
// Most formulas of a file are references and operators only (=A2*2, =D2+C2), and are then copied.
bool isSameInLocalForm(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // Quoted texts and sheet names are copied whatever they hold, as the conversion copies them.
      std::size_t close = i;
      do {
        close = text.find(c, close + 1);
        if (close == std::string_view::npos) return true;
        ++close;
      } while (close < text.size() && text[close] == c);
      i = close;
      continue;
    }
    if (isAsciiLetter(c)) {
      std::size_t end = i;
      while (end < text.size() && (isAsciiLetter(text[end]) || isAsciiDigit(text[end]))) ++end;
      const std::string_view word = text.substr(i, end - i);
      if (core::equalsIgnoringAsciiCase(word, "TRUE") || core::equalsIgnoringAsciiCase(word, "FALSE")) return false;
      while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r')) ++end;
      if (end < text.size() && text[end] == '(') return false;
      i = end;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == '_' || c == '#' || c == '.' || c == ',' || c == ';' || c == '{' || c == '}') return false;
    ++i;
  }
  return true;
}

}  // namespace

std::string xlsxFormulaToLocal(std::string_view text, std::vector<std::string>* warnings) {
  if (isSameInLocalForm(text)) return std::string(text);
  return Converter(text, Direction::ToLocal, warnings).run();
}

std::string localFormulaToXlsx(std::string_view text, std::vector<std::string>* warnings) {
  return Converter(text, Direction::ToFile, warnings).run();
}

}  // namespace brivane::formula
