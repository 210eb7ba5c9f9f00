// Cuts decoded delimited text (UTF-8 with LF line ends) into records of raw field texts as the
// text arrives piece by piece; quoting follows the usual CSV rules, and no trimming or typing
// happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace brivane::io {

class DelimitedTokenizer {
 public:
  explicit DelimitedTokenizer(char delimiter) : delimiter(delimiter) {}

  // Moves every complete record of `buffer` into `records`; with `final`, also the incomplete
  // rest. Consumed text is erased from the front of `buffer`.
  void scan(bool final);

  // Parses one record from `start`; on success `start` moves just past it. Returns false when the
  // text ends before the record does and `final` is not set.
  bool parseRecord(std::size_t& start, bool final, std::vector<std::string>& fields);

  // Moves the oldest queued record into `out`; `out`'s previous storage is kept for later records,
  // so a caller that reuses one vector makes the steady state allocation-free. False when empty.
  bool popRecord(std::vector<std::string>& out);

  char delimiter;
  std::string buffer;          // decoded text received and not yet consumed
  std::size_t position = 0;    // next byte of `buffer` the scan examines
  std::int32_t state = 0;      // 0 field start, 1 unquoted, 2 inside quotes, 3 quote inside quotes
  std::deque<std::vector<std::string>> records;
  bool finished = false;       // set by the importer after the final scan

 private:
  std::vector<std::string> takeSpare();

  std::vector<std::vector<std::string>> spare_;
};

}  // namespace brivane::io
