// The record tokenizer: a resumable state machine finds where records end, then each record is
// split into fields. Both passes are linear, and record vectors are recycled between records.
#include "io/csv/delimited_tokenizer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace brivane::io {
namespace {

// TAB, VT, FF, CR and space; LF is a record end, never a blank.
bool isBlank(char c) {
  return c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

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

bool DelimitedTokenizer::popRecord(std::vector<std::string>& out, DroppedFields* dropped) {
  if (records.empty()) return false;
  if (spare_.size() < kMaxSpareRecords && out.capacity() != 0) {
    for (auto& field : out) {
      if (field.capacity() > kKeptFieldCapacity) std::string().swap(field);
    }
    spare_.push_back(std::move(out));
  }
  out = std::move(records.front());
  records.pop_front();
  if (dropped != nullptr) *dropped = droppedFields.front();
  droppedFields.pop_front();
  return true;
}

bool DelimitedTokenizer::parseRecord(std::size_t& start, bool final, std::vector<std::string>& fields,
                                     DroppedFields* dropped) {
  const char* data = buffer.data();
  const std::size_t end = buffer.size();
  std::size_t count = 0;  // fields filled; the vector's existing strings are reused in place
  DroppedFields beyond;   // published only with a whole record
  bool cutting = false;   // the field being cut lies beyond the cap
  auto nextField = [&]() -> std::string& {
    cutting = count >= fieldCap;
    if (cutting) {
      overflow_.clear();
      return overflow_;
    }
    if (count < fields.size()) {
      fields[count].clear();
    } else {
      fields.emplace_back();
    }
    return fields[count++];
  };
  auto fieldDone = [&] {
    if (!cutting) return;
    ++beyond.count;
    if (classify) beyond.traits |= classify(overflow_);
  };
  auto recordDone = [&](std::size_t next) {
    fieldDone();
    fields.resize(count);
    start = next;
    if (dropped != nullptr) *dropped = beyond;
    return true;
  };

  if (start < end && data[start] == '\n') {
    fields.clear();
    start += 1;
    if (dropped != nullptr) *dropped = DroppedFields{};
    return true;
  }
  std::size_t f = start;
  for (;;) {
    std::size_t i = f;
    while (i < end && data[i] != delimiter && data[i] != '\n' && isBlank(data[i])) ++i;
    if (i == end && !final) return false;

    std::string& field = nextField();
    std::size_t raw = f;  // an unquoted field keeps its leading blanks
    if (i < end && data[i] == '"') {
      std::size_t j = i + 1;
      for (;;) {
        const void* hit = j < end ? std::memchr(data + j, '"', end - j) : nullptr;
        if (hit == nullptr) {
          if (!final) return false;
          // The text ended inside quotes: the rest is the field, less one trailing line end.
          if (unclosedQuoteLine == 0) {
            unclosedQuoteLine = consumedLines_ + 1 + static_cast<std::uint64_t>(std::count(data, data + i, '\n'));
          }
          field.append(data + j, end - j);
          if (!field.empty() && field.back() == '\n') field.pop_back();
          return recordDone(end);
        }
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        field.append(data + j, q - j);
        if (q + 1 == end) {
          if (!final) return false;  // the next piece may bring a second quote
          raw = end;
          break;
        }
        if (data[q + 1] == '"') {
          field.push_back('"');
          j = q + 2;
          continue;
        }
        raw = q + 1;
        break;
      }
    }
    std::size_t k = raw;
    while (k < end && data[k] != delimiter && data[k] != '\n') ++k;
    field.append(data + raw, k - raw);
    if (k == end && !final) return false;

    if (k == end) return recordDone(end);
    if (data[k] == '\n') return recordDone(k + 1);
    fieldDone();
    f = k + 1;  // after a delimiter; one that ends the final text yields an empty last field
  }
}

void DelimitedTokenizer::scan(bool final) {
  std::size_t recordStart = 0;
  std::size_t pos = position;
  std::int32_t st = state;
  const char delim = delimiter;
  bool stopped = false;

  auto endRecord = [&]() {
    std::vector<std::string> fields = takeSpare();
    std::size_t next = recordStart;
    DroppedFields dropped;
    if (!parseRecord(next, false, fields, &dropped)) {
      spare_.push_back(std::move(fields));
      return false;
    }
    records.push_back(std::move(fields));
    droppedFields.push_back(dropped);
    recordStart = next;
    return true;
  };

  while (pos < buffer.size() && !stopped) {
    const char* data = buffer.data();
    const std::size_t end = buffer.size();
    const char c = data[pos];
    switch (st) {
      case 0:
        ++pos;
        if (c == '\n') {
          stopped = !endRecord();
        } else if (c == '"') {
          st = 2;
        } else if (c != delim && !isBlank(c)) {
          st = 1;
        }
        break;
      case 1:
        // The bulk of unquoted text: run to the next delimiter or line end.
        while (pos < end && data[pos] != delim && data[pos] != '\n') ++pos;
        if (pos == end) break;
        st = 0;
        if (data[pos++] == '\n') stopped = !endRecord();
        break;
      case 2: {
        const void* hit = std::memchr(data + pos, '"', end - pos);
        if (hit == nullptr) {
          pos = end;
        } else {
          pos = static_cast<std::size_t>(static_cast<const char*>(hit) - data) + 1;
          st = 3;
        }
        break;
      }
      default:  // 3: just after a quote inside quotes
        ++pos;
        if (c == '"') {
          st = 2;
        } else if (c == '\n') {
          st = 0;
          stopped = !endRecord();
        } else if (c == delim) {
          st = 0;
        } else {
          st = 1;
        }
        break;
    }
  }
  position = pos;
  state = st;

  std::size_t consumed = recordStart;
  if (final) {
    if (recordStart < buffer.size()) {
      std::vector<std::string> fields = takeSpare();
      std::size_t next = recordStart;
      DroppedFields dropped;
      if (parseRecord(next, true, fields, &dropped)) {
        records.push_back(std::move(fields));
        droppedFields.push_back(dropped);
      } else {
        spare_.push_back(std::move(fields));
      }
    }
    consumed = buffer.size();
  }
  consumedLines_ += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + consumed, '\n'));
  buffer.erase(0, consumed);
  position = position > consumed ? position - consumed : 0;
  // A huge field beyond the cap does not keep its storage.
  if (overflow_.capacity() > kKeptFieldCapacity) std::string().swap(overflow_);
}

}  // namespace brivane::io
