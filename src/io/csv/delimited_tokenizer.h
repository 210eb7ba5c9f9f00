// Cuts decoded delimited text (UTF-8 with LF line ends) into records of raw field texts as the
// text arrives piece by piece; quoting follows the usual CSV rules, and no trimming or typing
// happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::io {

// What the fields of one record beyond the tokenizer's field cap leave behind: how many there were and
// the bits the tokenizer's `classify` gave them, OR-ed together.
struct DroppedFields {
  std::size_t count = 0;
  std::uint32_t traits = 0;
};

class DelimitedTokenizer {
 public:
  explicit DelimitedTokenizer(char delimiter) : delimiter(delimiter) {}

  // Moves every complete record of `buffer` into `records`; with `final`, also the incomplete
  // rest. Consumed text is erased from the front of `buffer`.
  void scan(bool final);

  // Parses one record from `start`; on success `start` moves just past it. Returns false when the
  // text ends before the record does and `final` is not set.
  // Fields beyond `fieldCap` go into `dropped` instead of `fields`.
  bool parseRecord(std::size_t& start, bool final, std::vector<std::string>& fields,
                   DroppedFields* dropped = nullptr);

  // Moves the oldest queued record into `out` (and what its dropped fields left into `dropped`);
  // `out`'s previous storage is kept for later records, so a caller that reuses one vector makes the
  // steady state allocation-free. False when empty.
  bool popRecord(std::vector<std::string>& out, DroppedFields* dropped = nullptr);

  char delimiter;
  std::string buffer;          // decoded text received and not yet consumed
  std::size_t position = 0;    // next byte of `buffer` the scan examines
  std::int32_t state = 0;      // 0 field start, 1 unquoted, 2 inside quotes, 3 quote inside quotes
  std::deque<std::vector<std::string>> records;
  bool finished = false;       // set by the importer after the final scan
  // Fields a record keeps. Those beyond are not stored, so a line of millions of fields costs no memory
  // per field: each is shown to `classify` (when set) as it is cut, and the record's DroppedFields
  // (queued in `droppedFields`, one per record) says how many there were and what they held.
  std::size_t fieldCap = std::numeric_limits<std::size_t>::max();
  std::function<std::uint32_t(std::string_view field)> classify;
  std::deque<DroppedFields> droppedFields;
  // The line (1-based, in the text given) where a quoted field began that the text ended inside, so that
  // the rest of the text became that field; 0 when none did.
  std::uint64_t unclosedQuoteLine = 0;

 private:
  std::vector<std::string> takeSpare();

  std::vector<std::vector<std::string>> spare_;
  std::string overflow_;  // the text of a field beyond the cap while it is cut
  std::uint64_t consumedLines_ = 0;  // line ends in the text already erased from `buffer`
};

}  // namespace brivane::io
