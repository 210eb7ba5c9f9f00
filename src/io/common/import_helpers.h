// Helpers shared by the data importers (delimited text, XML data) and the XLSX reader: warning lists,
// valid and unique sheet names, the imported sheet's style table and column widths, and the typing
// of imported text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/common/iso_datetime.h"
#include "model/cell.h"
#include "model/style_table.h"

namespace brivane::io {

// Positions in the style table of an imported sheet (`importHeaderStyle`).
inline constexpr std::int32_t kImportHeaderStyle = 1;
inline constexpr std::int32_t kImportDateStyle = 2;
inline constexpr std::int32_t kImportDateTimeStyle = 3;

// The currency symbols an imported amount may carry, before or after its number ("$ 45,00", "1.234,50 €").
inline constexpr std::string_view kImportCurrencySymbols[] = {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"};

// The number format an imported value's text asks for, so that the value shows (and is written again)
// as the text had it: a date-time with its seconds, a time, a percentage, a negative in brackets, an
// amount of money, a fraction.
struct ImportLook {
  enum class Kind : std::uint8_t { General, Date, DateTime, Time, Elapsed, Percent, Bracketed, Currency, Fraction };
  Kind kind = Kind::General;
  bool seconds = false;       // times: the seconds are shown
  std::uint8_t decimals = 0;  // digits after the decimal mark (of the seconds, up to 3, or of the number);
                              // of a fraction, the digits of its denominator
  bool grouped = false;       // numbers: "." between thousands
  std::uint8_t currency = 0;  // money: the position of its symbol in kImportCurrencySymbols
  bool symbolAfter = false;   // money: the symbol follows the number
  bool symbolSpaced = false;  // money: a space between the symbol and the number
  bool noWhole = false;       // fractions: no whole part, "?/?" (which writes -0,75 as "-3/4", not "- 3/4")

  // The es-ES format code: "dd/mm/aaaa hh:mm:ss", "[h]:mm", "0,0%", "#.##0;(#.##0)", "$ #.##0,00",
  // "#.##0,00 \"€\"", "# ?/?", "?/?"; empty for General.
  std::string code() const;
  std::uint32_t key() const;
};

// The look of a date read from text: the date alone, or the date and the time as far as the text wrote it.
ImportLook dateLook(const DateText& date);

// A value typed from imported text, with the look its text asks for.
struct ImportedValue {
  model::Cell cell;  // style index 0; the importer gives it the look's style
  ImportLook look;
};

// The styles of one imported sheet: those of importHeaderStyle, and one more for each other look its
// values ask for, added as it first appears.
class ImportStyles {
 public:
  explicit ImportStyles(model::StyleTable& table) : table_(table) {}

  std::int32_t indexOf(const ImportLook& look);
  // The value's cell with the style of its look.
  model::Cell styled(ImportedValue&& value) {
    value.cell.styleIndex = value.look.kind == ImportLook::Kind::General ? 0 : indexOf(value.look);
    return std::move(value.cell);
  }

 private:
  model::StyleTable& table_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> known_;  // look key, style position
};

// Appends the text unless an equal one is already in the list.
void appendUnique(std::vector<std::string>& list, std::string text);

// 1048576 -> "1.048.576".
std::string formatGroupedInteger(std::int64_t value);
// "1 " + one, or the count grouped with "." and many: countedPhrase(3, "hoja", "hojas") is "3 hojas".
std::string countedPhrase(std::uint64_t count, std::string_view one, std::string_view many);
// "1 celda" or "1.234 celdas": the count of cells in every warning that gives one.
std::string cellCount(std::uint64_t count);

// "El texto de 1 celda tenía" + what, or "Los textos de <cells> celdas tenían" + what: the warning of a
// writer that left out of the cells' texts characters its format cannot hold.
std::string strippedTextsWarning(std::uint64_t cells, std::string_view what);

// "Se ha cambiado por U+FFFD 1 carácter que no era UTF-16 válido", or the plural for a larger count: the
// one warning of every reader that replaced unpaired surrogates or a cut UTF-16 unit.
std::string invalidUtf16Warning(std::uint64_t count);

// NUL, TAB, LF, VT, CR or space (not FF): the blanks around imported text.
constexpr bool isImportBlank(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == ' ';
}

// Without leading and trailing blanks (isImportBlank).
std::string_view trimWhitespace(std::string_view text);

// Decodes the OOXML escapes _xHHHH_ (not NUL, not surrogates).
std::string decodeOoxmlEscapes(std::string text);

// The value of the OOXML escape _xHHHH_ (four hexadecimal digits of either case) that starts at
// `at`, or -1 when none starts there.
int ooxmlEscapeAt(std::string_view text, std::size_t at);

// The text with every _xHHHH_ escape replaced by what `decode(out, value, escape)` appends for it;
// escapes are not looked for again inside what an escape gave.
template <class Decode>
std::string decodeEscapesWith(std::string_view text, Decode decode) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const int value = ooxmlEscapeAt(text, i);
    if (value < 0) {
      out.push_back(text[i++]);
      continue;
    }
    decode(out, value, text.substr(i, 7));
    i += 7;
  }
  return out;
}

// The longest prefix of the text that fits in that many UTF-16 code units; never cuts a character.
std::u32string prefixInUtf16Units(const std::u32string& text, std::size_t units);

// A valid sheet name (escapes decoded, forbidden characters replaced, at most 31 UTF-16 units,
// "Datos" when nothing is left) that no name in `used` has, compared case-folded; it joins `used`.
std::string uniqueSheetName(std::unordered_set<std::string>& used, std::string_view proposed);

// Default, header (bold on a grey fill), date and date-time styles, at positions 0 to 3.
model::StyleTable importHeaderStyle();

// 64 pixels up to 6 characters, 7 per character plus 16 up to 40, 300 beyond.
std::int32_t autoColumnWidth(std::string_view text);

// Which texts of more than 15 significant digits read as numbers. None, in general: such a number would
// not keep its digits, so it stays the text it was. The XML data writer alone writes a number as the
// shortest text that reads back as it, of up to 17 digits, and its reader takes that text (with a point
// or an exponent) as that number again. The CSV writer writes 15 digits but for the few numbers next to
// the largest double (1.7976931348623151E+308 and up, either sign), whose 15 digits would round past it:
// those it writes with their shortest digits, and its reader takes exactly that text (its "E" in either
// case) as that number again.
enum class LongNumbers : std::uint8_t { StayText, WrittenShortest, Unroundable };

// Booleans ("true"/"false" in any case), strict ISO dates from 1900, plain decimal numbers of at
// most 15 significant digits (leading zeros and the exponent aside; longer ones as `longNumbers` says);
// any other non-blank text stays text, trimmed. None for blank text.
std::optional<ImportedValue> inferCellValue(std::string_view text, LongNumbers longNumbers = LongNumbers::StayText);
// The same for text already trimmed and not blank, without the text cell: none when it stays text.
std::optional<ImportedValue> typedCellValue(std::string_view trimmed, LongNumbers longNumbers);

// The plain decimal number of inferCellValue.
std::optional<double> parsePlainNumber(std::string_view text, LongNumbers longNumbers);

}  // namespace brivane::io
