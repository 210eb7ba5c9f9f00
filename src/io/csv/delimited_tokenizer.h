// Cuts decoded delimited text (UTF-8) into records of raw field texts as the text arrives piece by
// piece; quoting follows the usual CSV rules, and no trimming or typing happens here. Outside quotes
// LF, CR LF and CR end a record; inside quotes they are text, kept as written.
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

// What the tokenizer tells of a record besides its kept fields.
struct RecordNotes {
  DroppedFields dropped;
  // The kept fields (by position) that were quoted and begin or end with a blank byte (NUL, TAB, LF, VT,
  // CR or space): those blanks were written inside the quotes and are part of the text.
  std::vector<std::uint32_t> quotedBlanks;
};

class DelimitedTokenizer {
 public:
  explicit DelimitedTokenizer(char delimiter) : delimiter(delimiter) {}

  // Reads all of `buffer` and empties it: every record it completes goes into `records`, and the
  // unfinished one is kept, fields built so far, for the next text. With `final` the text has ended
  // and the unfinished record is complete too.
  void scan(bool final);

  // Moves the oldest queued record into `out` (and its notes into `notes`); `out`'s previous storage is
  // kept for later records, so a caller that reuses one vector makes the steady state allocation-free.
  // False when empty.
  bool popRecord(std::vector<std::string>& out, RecordNotes* notes = nullptr);

  char delimiter;
  std::string buffer;      // decoded text received and not yet read
  std::int32_t state = 0;  // 0 field start, 1 unquoted, 2 inside quotes, 3 quote inside quotes
  std::deque<std::vector<std::string>> records;
  bool finished = false;  // set by the importer after the final scan
  // Fields a record keeps. Those beyond are not stored, so a line of millions of fields costs no memory
  // per field: each is shown to `classify` (when set) as it is cut, and the record's notes say how many
  // there were and what they held.
  std::size_t fieldCap = std::numeric_limits<std::size_t>::max();
  std::function<std::uint32_t(std::string_view field)> classify;
  std::deque<RecordNotes> notes;  // one per queued record
  // A field's text beyond this many bytes gathers in pieces of this size, joined when the field ends: a
  // growing string would hold its old and its new copy at once each time it grows. Large enough that
  // the pieces come straight from the system and go back to it when freed.
  std::size_t pieceBytes = std::size_t{32} << 20;
  // The line (1-based, in the text given) where a quoted field began that the text ended inside, so that
  // the rest of the text became that field; 0 when none did.
  std::uint64_t unclosedQuoteLine = 0;

 private:
  void append(std::string_view text);
  void beginField();
  void endField();
  void endRecord();
  void lineEnded(char c);
  void countQuotedLines(const char* from, const char* to);
  void dropLastLineEnd();
  std::vector<std::string> takeSpare();

  std::vector<std::string> fields_;  // the record being read; its strings are reused
  std::size_t count_ = 0;            // fields begun in it, those beyond the cap included
  std::string* field_ = nullptr;     // the text of the field being read
  std::string overflow_;             // the text of a field beyond the cap while it is read
  std::vector<std::string> pieces_;  // the text of a long field beyond its first pieceBytes
  std::string heldBlanks_;   // blanks read after a closing quote, written only if more text follows
  bool recordOpen_ = false;  // some text of the record has been read
  bool quoted_ = false;      // the field being read began with a quote
  RecordNotes recordNotes_;
  std::uint64_t lines_ = 0;      // line ends read
  std::uint64_t quoteLine_ = 0;  // the line where the open quote of the field being read stands
  bool afterCr_ = false;         // a record just ended at a CR: an LF next is part of that line end
  bool quotedCr_ = false;        // the quoted text read so far ends in a CR
  std::vector<std::vector<std::string>> spare_;
};

}  // namespace brivane::io
