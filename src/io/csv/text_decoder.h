// Streaming decoder of a delimited-text file: raw chunks in, UTF-8 out, line ends as written (the
// tokenizer knows which of them end records and which are a quoted field's text). Between chunks it
// holds at most three raw bytes, so a file of any size passes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/csv/text_sniff.h"

namespace brivane::io {

class TextDecoder {
 public:
  explicit TextDecoder(const CsvDialect& dialect);

  // Appends the decoded text of the next chunk of raw file bytes to `out`.
  void feed(std::string_view chunk, std::string& out);

  // Appends what is left at the end of the file; call once after the last `feed`.
  void finish(std::string& out);

  // The common last step: the "sep=" line dropped.
  void emit(std::string_view text, std::string& out);

  TextEncoding encoding;
  std::uint64_t bomToSkip;
  bool skipFirstLine;
  std::string pending;     // UTF-16 bytes not yet decoded: an odd byte, a high surrogate, or both
  std::uint64_t replaced = 0;  // UTF-16 units or bytes that were not text, each now a U+FFFD

 private:
  std::u16string units_;   // reused per chunk
  std::string scratch_;    // reused per chunk
  bool dropLf_ = false;    // the declaration line ended at the last CR of a text: an LF next is its end
};

}  // namespace brivane::io
