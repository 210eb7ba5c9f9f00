// Delimited-text sniffing: encoding by BOM or byte statistics, delimiter by a declared "sep=" line or
// by how regularly each candidate appears per line outside quotes.
#include "io/csv/text_sniff.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/ascii.h"
#include "core/utf.h"
#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

constexpr std::size_t kSniffBytes = 65'536;
constexpr int kSniffLines = 40;

using core::asciiLower;

std::string decodeHead(std::string_view body, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return decodeWindows1252(body);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
      std::u16string units;
      bytesToUtf16(body, encoding == TextEncoding::Utf16Be, units);
      return core::utf16ToUtf8(units);
    }
    case TextEncoding::Utf8:
      break;
  }
  return std::string(body.substr(0, completeUtf8Length(body)));
}

// Whether blank bytes from `from` on decode to a NUL character: a zero byte of a one-byte encoding, or a
// UTF-16 unit of two zero bytes.
bool hasNulCharacter(std::string_view blanks, std::size_t from, bool utf16) {
  if (!utf16) return blanks.find('\0', from) != std::string_view::npos;
  for (std::size_t i = from; i + 1 < blanks.size(); i += 2) {
    if (blanks[i] == '\0' && blanks[i + 1] == '\0') return true;
  }
  return false;
}

}  // namespace

char parseSepLine(std::string_view line) {
  const std::string_view t = trimWhitespace(line);
  if (t.size() <= 4) return 0;
  if (asciiLower(t[0]) != 's' || asciiLower(t[1]) != 'e' || asciiLower(t[2]) != 'p' || t[3] != '=') return 0;
  const char declared = t[4];
  if (declared == '\n' || static_cast<unsigned char>(declared) >= 0x80) return 0;
  for (std::size_t i = 5; i < t.size(); ++i) {
    if (t[i] != ' ' && (t[i] < '\t' || t[i] > '\r')) return 0;
  }
  return declared;
}

char detectDelimiter(std::string_view text) {
  constexpr std::array<char, 4> kCandidates = {',', ';', '\t', '|'};
  std::array<std::array<int, kSniffLines>, 4> perLine{};
  std::array<int, 4> current{};
  int lines = 0;
  bool inQuotes = false;
  bool content = false;
  // A "," between two digits, quoted or not, is likely a decimal comma ("1,5;2", or a field the
  // exporter quoted): it settles a tie between "," and ";" for ";".
  bool decimalComma = false;

  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n && lines < kSniffLines; ++i) {
    const char c = text[i];
    if (c == ',' && i > 0 && i + 1 < n && core::isAsciiDigit(text[i - 1]) && core::isAsciiDigit(text[i + 1])) {
      decimalComma = true;
    }
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < n && text[i + 1] == '"') {
          ++i;  // an escaped quote
        } else {
          inQuotes = false;
        }
      }
      continue;
    }
    if (c == '"') {
      inQuotes = true;
      content = true;
    } else if (c == '\n') {
      if (content) {
        for (std::size_t k = 0; k < kCandidates.size(); ++k) perLine[k][lines] = current[k];
        current = {};
        ++lines;
      }
      content = false;
    } else {
      content = true;
      for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        if (c == kCandidates[k]) ++current[k];
      }
    }
  }
  // A lone unfinished line counts; after counted lines an unfinished one is likely cut short.
  if (lines == 0 && content) {
    for (std::size_t k = 0; k < kCandidates.size(); ++k) perLine[k][0] = current[k];
    lines = 1;
  }

  char best = ',';
  double bestScore = 0;
  bool scored = false;
  for (std::size_t k = 0; k < kCandidates.size() && lines > 0; ++k) {
    const auto first = perLine[k].begin();
    const auto last = first + lines;
    if (*std::max_element(first, last) == 0) continue;
    long long sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    double score = static_cast<double>(sum) / lines;
    if (lines >= 2 && std::all_of(first, last, [&](int count) { return count == *first; })) score += 1000;
    const bool tieToSemicolon = decimalComma && kCandidates[k] == ';' && best == ',' && score == bestScore;
    if (!scored || score > bestScore || tieToSemicolon) {
      best = kCandidates[k];
      bestScore = score;
      scored = true;
    }
  }
  // No candidate at all ties "," and ";" too: one column of numbers with decimal commas.
  if (!scored && decimalComma) return ';';
  return best;
}

std::size_t firstDataByte(std::string_view bytes) {
  const std::size_t bom = detectTextEncoding(bytes.substr(0, std::min<std::size_t>(bytes.size(), 4))).bomLength;
  for (std::size_t i = bom; i < bytes.size(); ++i) {
    if (!isImportBlank(bytes[i])) return i;
  }
  return std::string_view::npos;
}

core::Result<CsvDialect> sniffDelimitedText(std::string_view head, bool whole) {
  constexpr std::string_view kBinary =
      "El archivo no es un texto delimitado: contiene datos binarios. Si es un libro de Excel, ábrelo como .xlsx.";
  std::size_t data = firstDataByte(head);
  const std::size_t bom = detectTextEncoding(head.substr(0, std::min<std::size_t>(head.size(), 4))).bomLength;
  // A byte-order mark is not blank: a file of a mark and blanks is a text without data, not an empty file.
  if (data == std::string_view::npos && bom > 0) data = bom;
  if (data == std::string_view::npos) {
    const std::string_view start = head.substr(0, std::min(head.size(), kSniffBytes));
    const DetectedEncoding detected = detectTextEncoding(start);
    // NUL counts as blank, as the zero half of UTF-16 spaces and line ends; a head whose NULs decode to
    // NUL characters is binary data, not an empty text.
    const bool binary = start.find('\0') != std::string_view::npos &&
                        decodeHead(start.substr(detected.bomLength), detected.encoding).find('\0') != std::string::npos;
    if (binary) return core::Result<CsvDialect>::failure(std::string(kBinary));
    if (whole) return core::Result<CsvDialect>::failure("El archivo CSV está vacío");
    CsvDialect dialect;
    dialect.encoding = detected.encoding;
    dialect.bomLength = detected.bomLength;
    return core::Result<CsvDialect>::success(dialect);
  }

  // The encoding from the byte-order mark, else from the bytes where the data begins (a blank head says
  // nothing of it).
  DetectedEncoding detected = detectTextEncoding(head.substr(0, std::min(head.size(), kSniffBytes)));
  const std::size_t unitStart = data & ~std::size_t{1};
  if (detected.bomLength == 0 && unitStart > 0) {
    detected = detectTextEncoding(head.substr(unitStart, std::min(head.size() - unitStart, kSniffBytes)));
    detected.bomLength = 0;
  }
  const bool utf16 = detected.encoding == TextEncoding::Utf16Le || detected.encoding == TextEncoding::Utf16Be;
  if (hasNulCharacter(head.substr(0, data), detected.bomLength, utf16)) {
    return core::Result<CsvDialect>::failure(std::string(kBinary));
  }
  // The lines are read from the start of the line that holds the first data, unless that line begins
  // with more blanks than the whole look covers.
  std::size_t start = detected.bomLength;
  if (data > start) {
    const std::size_t lineEnd = head.substr(0, data).find_last_of("\n\r");
    if (lineEnd != std::string_view::npos) start = utf16 ? (lineEnd & ~std::size_t{1}) + 2 : lineEnd + 1;
    if (data - start > kSniffBytes) start = utf16 ? unitStart : data;
  }
  const std::string_view look = head.substr(start, std::min(head.size() - start, kSniffBytes));
  const std::string text = decodeHead(look, detected.encoding);
  if (text.find('\0') != std::string::npos) return core::Result<CsvDialect>::failure(std::string(kBinary));
  const std::string normalized = normalizeLineEnds(text);

  CsvDialect dialect;
  dialect.encoding = detected.encoding;
  dialect.bomLength = detected.bomLength;
  const std::string_view firstLine = std::string_view(normalized).substr(0, normalized.find('\n'));
  if (const char declared = start == detected.bomLength ? parseSepLine(firstLine) : 0; declared != 0) {
    dialect.delimiter = declared;
    dialect.sepLine = true;
  } else {
    dialect.delimiter = detectDelimiter(normalized);
  }
  return core::Result<CsvDialect>::success(dialect);
}

}  // namespace brivane::io
