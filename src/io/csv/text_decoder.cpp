// The chunked text decoder of the delimited-text importer.
#include "io/csv/text_decoder.h"

#include <algorithm>

#include "core/utf.h"

namespace brivane::io {

TextDecoder::TextDecoder(const CsvDialect& dialect)
    : encoding(dialect.encoding), bomToSkip(dialect.bomLength), skipFirstLine(dialect.sepLine) {}

void TextDecoder::feed(std::string_view chunk, std::string& out) {
  const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bomToSkip));
  chunk.remove_prefix(skip);
  bomToSkip -= skip;
  if (chunk.empty()) return;

  switch (encoding) {
    case TextEncoding::Utf8:
      // Validated per field by the importer, which knows where fields end.
      emit(chunk, out);
      return;
    case TextEncoding::Windows1252:
      emit(decodeWindows1252(chunk), out);
      return;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
      const bool bigEndian = encoding == TextEncoding::Utf16Be;
      units_.clear();
      if (pending.empty()) {
        const std::size_t used = bytesToUtf16(chunk, bigEndian, units_);
        pending.assign(chunk.substr(used));
      } else {
        pending.append(chunk);
        const std::size_t used = bytesToUtf16(pending, bigEndian, units_);
        pending.erase(0, used);
      }
      scratch_ = core::utf16ToUtf8(units_, &replaced);
      emit(scratch_, out);
      return;
    }
  }
}

void TextDecoder::emit(std::string_view text, std::string& out) {
  if (dropLf_ && !text.empty()) {
    dropLf_ = false;
    if (text.front() == '\n') text.remove_prefix(1);
  }
  if (skipFirstLine) {
    // The declaration line ends at its first LF, CR LF or CR; the CR of a pair may end this text.
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) return;
    skipFirstLine = false;
    const bool cr = text[lineEnd] == '\r';
    text.remove_prefix(lineEnd + 1);
    if (cr && text.empty()) dropLf_ = true;
    if (cr && !text.empty() && text.front() == '\n') text.remove_prefix(1);
  }
  out.append(text);
}

void TextDecoder::finish(std::string& out) {
  if ((encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) && !pending.empty()) {
    std::string replacements;
    for (std::size_t i = 0; i < (pending.size() + 1) / 2; ++i) replacements += "\xEF\xBF\xBD";
    replaced += (pending.size() + 1) / 2;
    pending.clear();
    emit(replacements, out);
  }
}

}  // namespace brivane::io
