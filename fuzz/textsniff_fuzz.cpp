// Sniffing, chunked decoding, record tokenizing and value inference of delimited text. Besides not
// crashing, the input cut into chunks (sizes taken from the first byte) must decode and tokenize exactly
// as it does whole, decoded UTF-8 text is the file's own (line ends as written, for the tokenizer to tell
// record ends from quoted text), every field made lenient is valid UTF-8, inferred
// numbers are finite, and an inferred plain date reads back as the same ISO text.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf.h"
#include "fuzz_require.h"
#include "io/common/import_helpers.h"
#include "io/common/iso_datetime.h"
#include "io/csv/delimited_tokenizer.h"
#include "io/csv/text_decoder.h"
#include "io/csv/text_sniff.h"

namespace {

using brivane::fuzz::require;
using brivane::io::CsvDialect;
using Records = std::vector<std::vector<std::string>>;

// Decodes and tokenizes the file in pieces of the given size, as the importer does.
Records run(const CsvDialect& dialect, std::string_view file, std::size_t chunkSize, std::string& decodedAll) {
  brivane::io::TextDecoder decoder(dialect);
  brivane::io::DelimitedTokenizer tokenizer(dialect.delimiter);
  Records records;
  std::vector<std::string> record;
  std::string decoded;
  auto push = [&] {
    decodedAll += decoded;
    tokenizer.buffer += decoded;
    decoded.clear();
    tokenizer.scan(false);
    while (tokenizer.popRecord(record)) records.push_back(record);
  };
  for (std::size_t at = 0; at < file.size(); at += chunkSize) {
    decoder.feed(file.substr(at, chunkSize), decoded);
    push();
  }
  decoder.finish(decoded);
  push();
  tokenizer.scan(true);
  tokenizer.buffer.clear();
  tokenizer.finished = true;
  while (tokenizer.popRecord(record)) records.push_back(record);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const auto sniffed = brivane::io::sniffDelimitedText(file);
  if (!sniffed.ok()) return 0;
  const CsvDialect& dialect = sniffed.value();

  std::string whole;
  const Records expected = run(dialect, file, file.size() + 1, whole);
  if (dialect.encoding == brivane::io::TextEncoding::Utf8 && !dialect.sepLine) {
    require(whole == file.substr(static_cast<std::size_t>(dialect.bomLength)), "decoded UTF-8 text is not the file's");
  }

  const std::size_t chunkSize = size == 0 ? 1 : 1 + data[0] % 17;
  std::string pieces;
  require(run(dialect, file, chunkSize, pieces) == expected, "chunked records differ");
  require(pieces == whole, "chunked decoding differs");

  bool converted = false;
  for (const auto& fields : expected) {
    for (const auto& field : fields) {
      const std::string text = brivane::io::toUtf8Lenient(field, converted);
      require(brivane::core::isValidUtf8(text), "lenient field is not UTF-8");
      const auto value = brivane::io::inferCellValue(text);
      if (!value || value->cell.type == brivane::model::CellType::Text) continue;
      const brivane::model::Cell* cell = &value->cell;
      if (const double* number = std::get_if<double>(&cell->value)) {
        require(std::isfinite(*number), "infinite number");
      }
      const std::string_view trimmed = brivane::io::trimWhitespace(text);
      if (cell->type == brivane::model::CellType::Date && trimmed.size() == 10) {
        require(brivane::io::serialToIsoText(std::get<double>(cell->value)) == std::string(trimmed), "date reads back as other text");
      }
      brivane::io::parseIsoDateTime(text);
    }
  }
  return 0;
}
