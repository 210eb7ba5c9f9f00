// The record tokenizer: one resumable pass that builds each field as its text arrives, so a field is
// held once, however long, and the text given is read once. Record vectors are recycled between records.
#include "io/csv/delimited_tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

// TAB, VT, FF and space; LF and CR end a record outside quotes, never blanks.
bool isBlank(char c) {
  return c == '\t' || c == '\v' || c == '\f' || c == ' ';
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Fields longer than this do not keep their storage when a record vector is recycled, so one huge
// field does not pin its memory for the rest of the import.
constexpr std::size_t kKeptFieldCapacity = 4096;
constexpr std::size_t kMaxSpareRecords = 4096;

}  // namespace

std::vector<std::string> DelimitedTokenizer::takeSpare() {
  if (spare_.empty()) return {};
  std::vector<std::string> fields = std::move(spare_.back());
  spare_.pop_back();
  return fields;
}

bool DelimitedTokenizer::popRecord(std::vector<std::string>& out, RecordNotes* recordNotes) {
  if (records.empty()) return false;
  if (spare_.size() < kMaxSpareRecords && out.capacity() != 0) {
    for (auto& field : out) {
      if (field.capacity() > kKeptFieldCapacity) std::string().swap(field);
    }
    spare_.push_back(std::move(out));
  }
  out = std::move(records.front());
  records.pop_front();
  if (recordNotes != nullptr) *recordNotes = std::move(notes.front());
  notes.pop_front();
  return true;
}

void DelimitedTokenizer::append(std::string_view text) {
  if (pieces_.empty() && field_->size() + text.size() <= pieceBytes) {
    field_->append(text);
    return;
  }
  while (!text.empty()) {
    if (pieces_.empty() || pieces_.back().size() == pieceBytes) {
      pieces_.emplace_back();
      pieces_.back().reserve(pieceBytes);
    }
    std::string& piece = pieces_.back();
    const std::size_t take = std::min(text.size(), pieceBytes - piece.size());
    piece.append(text.substr(0, take));
    text.remove_prefix(take);
  }
}

void DelimitedTokenizer::beginField() {
  if (count_ < fieldCap) {
    if (count_ < fields_.size()) {
      fields_[count_].clear();
    } else {
      fields_.emplace_back();
    }
    field_ = &fields_[count_];
  } else {
    overflow_.clear();
    field_ = &overflow_;
  }
  ++count_;
}

void DelimitedTokenizer::endField() {
  if (field_ == nullptr) beginField();
  std::string& field = *field_;
  if (!pieces_.empty()) {
    // One allocation of the whole size, filled piece by piece as each piece is given back.
    std::size_t total = field.size();
    for (const std::string& piece : pieces_) total += piece.size();
    field.reserve(total);
    for (std::string& piece : pieces_) {
      field.append(piece);
      std::string().swap(piece);
    }
    pieces_.clear();
  }
  if (field_ == &overflow_) {
    ++recordNotes_.dropped.count;
    if (classify) recordNotes_.dropped.traits |= classify(overflow_);
    if (overflow_.capacity() > kKeptFieldCapacity) std::string().swap(overflow_);
  } else if (quoted_ && !field.empty() && (isImportBlank(field.front()) || isImportBlank(field.back()))) {
    recordNotes_.quotedBlanks.push_back(static_cast<std::uint32_t>(count_ - 1));
  }
  field_ = nullptr;
  quoted_ = false;
  heldBlanks_.clear();
  state = 0;
}

void DelimitedTokenizer::endRecord() {
  fields_.resize(std::min(count_, fieldCap));
  records.push_back(std::move(fields_));
  notes.push_back(std::move(recordNotes_));
  recordNotes_ = RecordNotes{};
  fields_ = takeSpare();
  count_ = 0;
  recordOpen_ = false;
  state = 0;
}

void DelimitedTokenizer::lineEnded(char c) {
  ++lines_;
  afterCr_ = c == '\r';
  endRecord();
}

void DelimitedTokenizer::countQuotedLines(const char* from, const char* to) {
  if (from == to) return;
  // Every LF, and every CR that no LF follows: a CR LF is one line end, also across two texts.
  auto ends = static_cast<std::uint64_t>(std::count(from, to, '\n'));
  if (quotedCr_ && *from == '\n') --ends;
  for (const char* p = from; (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(to - p)))) != nullptr;) {
    if (++p == to || *p != '\n') ++ends;
    if (p == to) break;
  }
  lines_ += ends;
  quotedCr_ = to[-1] == '\r';
}

// A text that ended inside quotes loses its last line end (LF, CR LF or CR), wherever its pieces split it.
void DelimitedTokenizer::dropLastLineEnd() {
  const auto lastText = [this]() -> std::string* {
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
      if (!piece->empty()) return &*piece;
    }
    return field_->empty() ? nullptr : field_;
  };
  std::string* last = lastText();
  if (last != nullptr && last->back() == '\n') {
    last->pop_back();
    last = lastText();
  }
  if (last != nullptr && last->back() == '\r') last->pop_back();
}

void DelimitedTokenizer::scan(bool final) {
  const char* const data = buffer.data();
  const std::size_t end = buffer.size();
  const char delim = delimiter;
  // The bytes that end an unquoted run, looked up at once rather than compared one by one.
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(delim)] = stops['\n'] = stops['\r'] = true;
  std::size_t i = 0;
  while (i < end) {
    const char c = data[i];
    if (afterCr_) {
      // The LF of a CR LF that ended the last record (outside quotes).
      afterCr_ = false;
      if (c == '\n') {
        ++i;
        continue;
      }
    }
    switch (state) {
      case 0:  // the start of a field, where blanks may precede an opening quote
        if (isLineEnd(c)) {
          ++i;
          if (recordOpen_) endField();
          lineEnded(c);
          break;
        }
        recordOpen_ = true;
        if (field_ == nullptr) beginField();
        if (c == '"') {
          ++i;
          field_->clear();  // the blanks before the quote are not text
          pieces_.clear();
          quoted_ = true;
          quoteLine_ = lines_ + 1;
          quotedCr_ = false;
          state = 2;
        } else if (c == delim) {
          ++i;
          endField();
        } else if (isBlank(c)) {
          std::size_t j = i + 1;
          while (j < end && data[j] != delim && isBlank(data[j])) ++j;
          append(std::string_view(data + i, j - i));
          i = j;
        } else {
          state = 1;
        }
        break;
      case 1: {
        if (quoted_) {
          // After a closing quote the text runs on to the delimiter, less the blanks that end it (the blanks
          // trimmed from unquoted text): those are outside the quotes.
          ++i;
          if (isLineEnd(c) || c == delim) {
            endField();
            if (c != delim) lineEnded(c);
          } else if (isImportBlank(c)) {
            heldBlanks_.push_back(c);
          } else {
            append(heldBlanks_);
            heldBlanks_.clear();
            append(std::string_view(&data[i - 1], 1));
          }
          break;
        }
        // The bulk of unquoted text: run to the next delimiter or line end.
        std::size_t j = i;
        while (j < end && !stops[static_cast<unsigned char>(data[j])]) ++j;
        append(std::string_view(data + i, j - i));
        i = j;
        if (j == end) break;
        ++i;
        endField();
        if (data[j] != delim) lineEnded(data[j]);
        break;
      }
      case 2: {  // inside quotes, where line ends are text as they were written
        const void* hit = std::memchr(data + i, '"', end - i);
        const std::size_t j = hit == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        countQuotedLines(data + i, data + j);
        append(std::string_view(data + i, j - i));
        i = j;
        if (hit != nullptr) {
          ++i;
          quotedCr_ = false;
          state = 3;
        }
        break;
      }
      default:  // 3: just after a quote inside quotes
        ++i;
        if (c == '"') {
          append("\"");  // an escaped quote
          state = 2;
        } else if (isLineEnd(c) || c == delim) {
          endField();
          if (c != delim) lineEnded(c);
        } else {
          state = 1;
          if (isImportBlank(c)) {
            heldBlanks_.push_back(c);
          } else {
            append(std::string_view(&data[i - 1], 1));
          }
        }
        break;
    }
  }
  buffer.clear();
  if (!final) return;
  if (state == 2) {
    // The text ended inside quotes: the rest is the field, less one trailing line end.
    if (unclosedQuoteLine == 0) unclosedQuoteLine = quoteLine_;
    dropLastLineEnd();
  }
  if (recordOpen_) {
    endField();
    endRecord();
  }
}

}  // namespace brivane::io
