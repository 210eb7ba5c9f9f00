// CSV and TSV import. The file is never held whole: one read buffer, the decoder's few pending bytes,
// the tokenizer's unconsumed text and at most 20 records waiting for the header decision. Cells go
// straight into the sheet, and reading stops at the first limit reached.
#include "io/csv/csv_import.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <unordered_set>
#include <utility>

#include "core/utf.h"
#include "io/common/import_helpers.h"
#include "io/common/text_encoding.h"
#include "io/csv/csv_values.h"
#include "io/csv/delimited_tokenizer.h"
#include "io/csv/text_decoder.h"
#include "io/csv/text_sniff.h"
#include "model/a1.h"

namespace brivane::io {
namespace {

constexpr std::size_t kChunkSize = 262'144;
// How much of the data the sniffer looks at.
constexpr std::size_t kSniffLook = 65'536;
constexpr std::size_t kHeaderProbeRecords = 20;
constexpr std::int32_t kDefaultColumnWidth = 64;

constexpr const char* kReadFailure = "No se pudo leer el archivo: ";
constexpr const char* kNoDataRows = "El archivo CSV no tiene ninguna fila de datos";
constexpr const char* kWindows1252Fields = "Algunos campos no eran texto UTF-8 válido y se han leído como Windows-1252";

std::string unclosedQuoteWarning(std::uint64_t line) {
  return "Las comillas que abren un campo en la línea " + formatGroupedInteger(static_cast<std::int64_t>(line)) +
         " no se cierran: el resto del archivo se ha leído como ese único campo";
}

// What the fields a record had beyond the columns kept (see CsvReader) held: enough to decide as if they
// had been kept, for the few places that look past the column limit.
constexpr std::uint32_t kDroppedInvalidUtf8 = 1;  // read as Windows-1252 in place of UTF-8
constexpr std::uint32_t kDroppedContent = 2;      // not blank
constexpr std::uint32_t kDroppedText = 4;         // a value read as text
constexpr std::uint32_t kDroppedOther = 8;        // a value read as anything else

struct Record {
  std::vector<std::string> fields;
  RecordNotes notes;
};

bool hasContent(const Record& record) {
  return (record.notes.dropped.traits & kDroppedContent) != 0 || !record.notes.quotedBlanks.empty() ||
         std::any_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& f) { return !trimWhitespace(f).empty(); });
}

// A header row is all text (at least one value, blanks aside) and is followed by some data.
bool looksLikeHeader(const std::vector<Record>& records, char delimiter) {
  if (records.empty()) return false;
  const Record& first = records.front();
  std::size_t texts = first.notes.quotedBlanks.size();
  for (std::size_t i = 0; i < first.fields.size(); ++i) {
    const std::vector<std::uint32_t>& quoted = first.notes.quotedBlanks;
    if (std::find(quoted.begin(), quoted.end(), i) != quoted.end()) continue;
    const std::string_view trimmed = trimWhitespace(first.fields[i]);
    if (trimmed.empty()) continue;
    if (typedCsvValue(trimmed, delimiter)) return false;
    ++texts;
  }
  const DroppedFields& dropped = first.notes.dropped;
  if ((dropped.traits & kDroppedOther) != 0) return false;
  if ((dropped.traits & kDroppedText) != 0) ++texts;
  return texts > 0 && std::any_of(records.begin() + 1, records.end(), hasContent);
}

// Line ends in blank bytes: at least the larger of the counts of LF and of CR (a CR LF pair is one).
std::uint64_t blankLines(std::string_view blanks) {
  const auto lf = static_cast<std::uint64_t>(std::count(blanks.begin(), blanks.end(), '\n'));
  const auto cr = static_cast<std::uint64_t>(std::count(blanks.begin(), blanks.end(), '\r'));
  return std::max(lf, cr);
}

// The last path component, split at either kind of separator.
std::string lastComponent(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The whole import after sniffing: decode, tokenize, buffer for the header decision, build rows.
class CsvReader {
 public:
  CsvReader(const CsvDialect& dialect, model::Sheet& sheet, const DataImportLimits& limits,
            std::vector<std::string>& warnings)
      : builder(sheet, limits, dialect.delimiter, warnings),
        decoder_(dialect),
        tokenizer_(dialect.delimiter),
        checkUtf8_(dialect.encoding == TextEncoding::Utf8),
        sepLine_(dialect.sepLine) {
    // A row keeps one field beyond the column limit, which the builder turns into the warning; the
    // fields after it are only classified, for the UTF-8 check and the header decision.
    tokenizer_.fieldCap = static_cast<std::size_t>(std::max(builder.limits.maxColumns, 0)) + 1;
    tokenizer_.classify = [this](std::string_view field) { return classifyDropped(field); };
  }

  void feed(std::string_view chunk) {
    if (checkUtf8_ && !fieldsChecked_) noteUtf8(chunk);
    const std::size_t before = tokenizer_.buffer.size();
    decoder_.feed(chunk, tokenizer_.buffer);
    if (tokenizer_.buffer.size() != before) tokenizer_.scan(false);
    drain();
  }

  void finish() {
    if (!utf8Tail_.empty()) fieldsChecked_ = true;  // the file ends inside a UTF-8 sequence
    const std::size_t before = tokenizer_.buffer.size();
    decoder_.finish(tokenizer_.buffer);
    if (tokenizer_.buffer.size() != before) tokenizer_.scan(false);
    tokenizer_.scan(true);
    tokenizer_.buffer.clear();
    tokenizer_.finished = true;
    drain();
  }

  // False when the file holds no data row at all.
  bool end() {
    if (buffering_) {
      if (buffered_.empty() || (buffered_.size() < kHeaderProbeRecords &&
                                !std::any_of(buffered_.begin(), buffered_.end(), hasContent))) {
        return false;
      }
      flush();
    }
    return true;
  }

  // The line of the file where an unclosed quoted field began, or 0.
  std::uint64_t unclosedQuoteLine() const {
    if (tokenizer_.unclosedQuoteLine == 0) return 0;
    return tokenizer_.unclosedQuoteLine + (sepLine_ ? 1 : 0);
  }
  std::uint64_t replacedUtf16() const { return decoder_.replaced; }

  CsvSheetBuilder builder;
  bool header = false;
  bool readAsWindows1252 = false;

 private:
  // The traits of a field beyond the kept ones. Its value is read (as the header decision reads the
  // first record's fields) only until the first record has been taken.
  std::uint32_t classifyDropped(std::string_view field) const {
    std::uint32_t traits = 0;
    std::string repaired;
    if (!core::isValidUtf8(field)) {
      traits |= kDroppedInvalidUtf8;
      bool converted = false;
      repaired = toUtf8Lenient(std::string(field), converted);
      field = repaired;
    }
    const std::string_view trimmed = trimWhitespace(field);
    if (trimmed.empty()) return traits;
    traits |= kDroppedContent;
    if (firstTaken_) return traits;
    traits |= typedCsvValue(trimmed, builder.delimiter) ? kDroppedOther : kDroppedText;
    return traits;
  }

  void drain() {
    while (!builder.stop && tokenizer_.popRecord(record_.fields, &record_.notes)) {
      firstTaken_ = true;
      if (fieldsChecked_) {
        for (std::string& field : record_.fields) {
          if (!core::isValidUtf8(field)) field = toUtf8Lenient(std::move(field), readAsWindows1252);
        }
        if ((record_.notes.dropped.traits & kDroppedInvalidUtf8) != 0) readAsWindows1252 = true;
      }
      if (buffering_) {
        buffered_.push_back(std::move(record_));
        record_ = Record{};
        if (buffered_.size() == kHeaderProbeRecords) flush();
      } else {
        builder.addRow(record_.fields, record_.notes.quotedBlanks, ++row_, false);
      }
    }
  }

  // While every input byte so far is valid UTF-8, so is every field: fields are cut at ASCII bytes,
  // which never fall inside a sequence. From the first chunk that fails, fields are tested one by one.
  void noteUtf8(std::string_view chunk) {
    std::string joined;
    if (!utf8Tail_.empty()) {
      joined = utf8Tail_;
      joined.append(chunk);
      chunk = joined;
    }
    const std::size_t complete = completeUtf8Length(chunk);
    if (!core::isValidUtf8(chunk.substr(0, complete))) {
      fieldsChecked_ = true;
      return;
    }
    utf8Tail_.assign(chunk.substr(complete));
  }

  void flush() {
    buffering_ = false;
    header = looksLikeHeader(buffered_, builder.delimiter);
    for (Record& record : buffered_) {
      ++row_;
      builder.addRow(record.fields, record.notes.quotedBlanks, row_, header && row_ == 1);
    }
    buffered_.clear();
    buffered_.shrink_to_fit();
  }

  TextDecoder decoder_;
  DelimitedTokenizer tokenizer_;
  bool checkUtf8_;
  bool sepLine_;  // the first line of the file declared the delimiter and is not in the decoded text
  bool fieldsChecked_ = false;  // some input was not valid UTF-8: test each field
  std::string utf8Tail_;        // an incomplete sequence at the end of the last chunk
  bool buffering_ = true;
  bool firstTaken_ = false;  // the first record has left the tokenizer
  std::vector<Record> buffered_;
  Record record_;
  std::int32_t row_ = 0;
};

// The widest automatic width a text of that many bytes can have: it has at most as many characters, and
// a column already as wide needs no count.
std::int32_t widthBound(std::string_view text) {
  const std::size_t n = text.size();
  return n < 7 ? 64 : n >= 41 ? 300 : static_cast<std::int32_t>(7 * n + 16);
}

// The text of a field (`shown`, a view into it): a long field becomes it in place, trimmed, rather than
// copied, so that it is held once; a short one is copied and keeps its storage for the next record.
std::string takeText(std::string& field, std::string_view shown) {
  constexpr std::size_t kCopiedBytes = 4096;
  if (field.size() <= kCopiedBytes) return std::string(shown);
  const auto lead = static_cast<std::size_t>(shown.data() - field.data());
  field.resize(lead + shown.size());
  field.erase(0, lead);
  return std::move(field);
}

}  // namespace

CsvSheetBuilder::CsvSheetBuilder(model::Sheet& sheet, const DataImportLimits& limits, char delimiter,
                                 std::vector<std::string>& warnings)
    : sheet(sheet), styles(sheet.styles), limits(limits), delimiter(delimiter), warnings(warnings) {
  // A caller's limits beyond the sheet's bounds end at the bounds, with the same warnings.
  this->limits.maxRows = std::min(limits.maxRows, core::kMaxRows);
  this->limits.maxColumns = std::min(limits.maxColumns, core::kMaxColumns);
}

void CsvSheetBuilder::addWarning(std::string text) { appendUnique(warnings, std::move(text)); }

void CsvSheetBuilder::addRow(std::vector<std::string>& record, const std::vector<std::uint32_t>& quotedBlanks,
                             std::int32_t row, bool isHeader) {
  if (stop) return;
  // A row goes in whole or not at all, and only when its cells keep the sheet within the cell limit:
  // a sheet of more would be one the XLSX import refuses once saved.
  std::int64_t rowCells = 0;
  const auto columns = static_cast<std::size_t>(std::max(limits.maxColumns, 0));
  const std::size_t fieldsKept = std::min(record.size(), columns);
  for (std::size_t i = 0; i < fieldsKept; ++i) {
    if (!trimWhitespace(record[i]).empty()) ++rowCells;
  }
  for (const std::uint32_t i : quotedBlanks) {
    if (i < fieldsKept && trimWhitespace(record[i]).empty()) ++rowCells;  // a quoted text of blanks
  }
  if (cells + rowCells > limits.maxCells || row > limits.maxRows) {
    stop = true;
    addWarning("El archivo supera el límite de la hoja: se han importado las primeras " +
               formatGroupedInteger(std::max(row - 1, 0)) + " filas");
    appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Rows, sheet.name));
    return;
  }
  lastRow = row;
  std::size_t nextQuoted = 0;  // quotedBlanks are in ascending order
  std::int32_t column = 0;
  for (std::string& field : record) {
    if (++column > limits.maxColumns) {
      addWarning("El archivo tiene más de " + std::to_string(limits.maxColumns) +
                 " columnas: las sobrantes se han descartado");
      appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Columns, sheet.name));
      return;
    }
    const auto index = static_cast<std::size_t>(column - 1);
    const bool literal = nextQuoted < quotedBlanks.size() && quotedBlanks[nextQuoted] == index;
    if (literal) ++nextQuoted;
    std::string_view shown = literal ? std::string_view(field) : trimWhitespace(field);
    if (shown.empty()) continue;
    if (widths.size() <= index) widths.resize(index + 1, 0);
    if (widthBound(shown) > widths[index]) widths[index] = std::max(widths[index], autoColumnWidth(shown));
    ++cells;
    if (!isHeader && !literal) {
      if (auto typed = typedCsvValue(shown, delimiter)) {
        sheet.setCell(row, column, styles.styled(std::move(*typed)));
        continue;
      }
    }
    sheet.setCell(row, column, model::Cell::text(takeText(field, shown), isHeader ? kImportHeaderStyle : 0));
  }
}

std::string csvSheetBaseName(std::string_view fileName) {
  std::string base = lastComponent(fileName);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  if (trimWhitespace(base).empty()) return "Datos";
  return base;
}

core::Result<CsvImport> buildCsvWorkbook(const CsvByteSource& read, const std::string& fileName,
                                         const DataImportLimits& limits, char delimiter) {
  std::string chunk(kChunkSize, '\0');
  std::size_t count = read(chunk.data(), chunk.size());
  // A file may begin with blank lines (or a line of blanks) longer than the sniffer's look: the head grows
  // through them until data comes, with a whole look of it, or until the blank lines alone pass the rows a
  // sheet holds (the rows then hold nothing and the data is past them).
  std::string head;  // what was read before sniffing, when that is more than the first chunk
  bool ended = count == 0;
  std::size_t data = firstDataByte(std::string_view(chunk.data(), count));
  std::uint64_t lines = data == std::string_view::npos ? blankLines(std::string_view(chunk.data(), count)) : 0;
  const auto rowCap = static_cast<std::uint64_t>(std::max(limits.maxRows, 0));
  std::size_t size = count;
  while (!ended && (data == std::string_view::npos ? lines <= rowCap : data > 0 && size - data < kSniffLook)) {
    if (head.empty()) head.assign(chunk, 0, count);
    const std::size_t more = read(chunk.data(), chunk.size());
    ended = more == 0;
    const std::string_view added(chunk.data(), more);
    if (data == std::string_view::npos) {
      const auto found = std::find_if_not(added.begin(), added.end(), isImportBlank);
      if (found != added.end()) data = size + static_cast<std::size_t>(found - added.begin());
      lines += blankLines(added.substr(0, static_cast<std::size_t>(found - added.begin())));
    }
    head.append(added);
    size += more;
  }
  const bool whole = ended;
  const std::string_view first = head.empty() ? std::string_view(chunk.data(), count) : std::string_view(head);
  auto sniffed = sniffDelimitedText(first, whole);
  if (!sniffed.ok()) return core::Result<CsvImport>::failure(sniffed.message());
  CsvDialect& dialect = sniffed.value();
  if (delimiter != 0 && !dialect.sepLine) dialect.delimiter = delimiter;

  CsvImport result{model::Workbook(fileName), {}, {}};
  std::unordered_set<std::string> usedNames;
  auto sheet = std::make_unique<model::Sheet>("s1", uniqueSheetName(usedNames, csvSheetBaseName(fileName)));
  sheet->setStyles(importHeaderStyle());

  CsvReader reader(dialect, *sheet, limits, result.warnings);
  if (!head.empty()) {
    for (std::size_t at = 0; at < head.size() && !reader.builder.stop; at += kChunkSize) {
      reader.feed(std::string_view(head).substr(at, kChunkSize));
    }
    head = std::string();
    count = ended || reader.builder.stop ? 0 : read(chunk.data(), chunk.size());
  }
  while (count > 0 && !reader.builder.stop) {
    reader.feed(std::string_view(chunk.data(), count));
    if (reader.builder.stop) break;
    count = read(chunk.data(), chunk.size());
  }
  if (!reader.builder.stop) reader.finish();
  if (!reader.end()) return core::Result<CsvImport>::failure(kNoDataRows);

  const CsvSheetBuilder& builder = reader.builder;
  for (std::size_t i = 0; i < builder.widths.size(); ++i) {
    const std::int32_t width = builder.widths[i];
    if (width != 0 && width != kDefaultColumnWidth) {
      sheet->colWidths[core::columnLetters(static_cast<int>(i + 1))] = width;
    }
  }
  sheet->freeze = model::FrozenPanes{reader.header ? 1 : 0, 0};
  if (const std::uint64_t line = reader.unclosedQuoteLine(); line != 0) {
    appendUnique(result.warnings, unclosedQuoteWarning(line));
  }
  if (reader.replacedUtf16() != 0) appendUnique(result.warnings, invalidUtf16Warning(reader.replacedUtf16()));
  if (reader.readAsWindows1252) appendUnique(result.warnings, kWindows1252Fields);

  result.leftOut = builder.leftOut.items();
  result.dataRows = std::max(0, reader.header ? builder.lastRow - 1 : builder.lastRow);
  result.cellCount = builder.cells;
  result.delimiter = dialect.delimiter;
  result.encoding = static_cast<std::int32_t>(dialect.encoding);
  result.header = reader.header;
  result.workbook.adoptSheet(std::move(sheet));
  result.workbook.activeSheetId = "s1";
  return core::Result<CsvImport>::success(std::move(result));
}

core::Result<CsvImport> readCsv(std::istream& stream, const std::string& fileName, const DataImportLimits& limits,
                                char delimiter) {
  auto result = buildCsvWorkbook(
      [&stream](char* buffer, std::size_t size) -> std::size_t {
        if (!stream.good()) return 0;
        stream.read(buffer, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(stream.gcount());
      },
      fileName, limits, delimiter);
  // A read that failed looks like the end of the input; without this test the import would stop
  // there and pass a truncated table off as the whole file.
  if (stream.bad()) return core::Result<CsvImport>::failure(kReadFailure + fileName);
  return result;
}

core::Result<CsvImport> readCsvFile(const std::filesystem::path& path, const DataImportLimits& limits,
                                    char delimiter) {
  const std::string fileName = lastComponent(pathText(path));
  std::ifstream stream(path, std::ios::binary);
  if (!stream.is_open()) return core::Result<CsvImport>::failure(kReadFailure + fileName);
  return readCsv(stream, fileName, limits, delimiter);
}

}  // namespace brivane::io
