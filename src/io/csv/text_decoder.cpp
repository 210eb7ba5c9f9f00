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
  std::string joined;
  if (pendingCr) {
    // Rare: only after a chunk that ended in CR. Put it back in front so CR LF stays one line end.
    pendingCr = false;
    joined.reserve(text.size() + 1);
    joined.push_back('\r');
    joined.append(text);
    text = joined;
  }
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
    pendingCr = true;
  }
  if (text.empty()) return;
  if (!skipFirstLine) {
    appendNormalizedLineEnds(text, out);
    return;
  }
  const std::string normalized = normalizeLineEnds(text);
  const std::size_t lf = normalized.find('\n');
  if (lf == std::string::npos) return;  // still inside the declaration line
  skipFirstLine = false;
  out.append(normalized, lf + 1, std::string::npos);
}

void TextDecoder::finish(std::string& out) {
  if ((encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) && !pending.empty()) {
    std::string replacements;
    for (std::size_t i = 0; i < (pending.size() + 1) / 2; ++i) replacements += "\xEF\xBF\xBD";
    replaced += (pending.size() + 1) / 2;
    pending.clear();
    emit(replacements, out);
  }
  if (pendingCr) {
    pendingCr = false;
    emit("\n", out);
  }
}

}  // namespace brivane::io
