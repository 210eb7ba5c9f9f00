// The document text written into one reserved buffer, or handed on in pieces. Every member is written
// from the model where it is held, neither copied into a document first nor dumped into a text of its
// own, so that a large member (the cells, a hundred thousand rules, a kept part's base64) costs only the
// text written. The bytes are those of workbookToJson(workbook).dump(indent): the same member order,
// number texts and escapes, but for the kept parts that the workbook's source holds: the document holds
// their bytes in base64 where the workbook names them, read from the source as they are written.
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base64.h"
#include "io/native/workbook_json.h"
#include "io/native/workbook_json_sheets.h"
#include "model/a1.h"
#include "model/kept_part_source.h"

namespace brivane::io {
namespace {

using core::Json;

// Pieces handed on are about this long; a longer string is written in pieces of this length.
constexpr std::size_t kPieceBytes = 1'048'576;

// Keeps every element or member of what is written.
constexpr auto kEvery = [](auto&&...) { return true; };

class DocumentWriter {
 public:
  using Consumer = std::function<void(std::string_view)>;

  // With a consumer the text goes to it piece by piece, in order, instead of into one string.
  explicit DocumentWriter(int indent, const Consumer* consumer = nullptr) : indent_(indent), consumer_(consumer) {}

  std::string finish() {
    if (consumer_ != nullptr && !out_.empty()) (*consumer_)(out_);
    return std::move(out_);
  }

  // The parts the source did not give, while they were written, as it gave them when read through;
  // the text holds no bytes of theirs that can be trusted.
  const std::vector<std::string>& lostParts() const { return lostParts_; }
  DocumentLeftOut& leftOut() { return leftOut_; }

  void document(const model::Workbook& workbook) {
    source_ = workbook.keptSource.get();
    if (source_ != nullptr) readKeptPartsThrough(workbook);
    out_.reserve(consumer_ != nullptr ? kPieceBytes + 65'536 : estimate(workbook));
    const auto special = [&](std::string_view key, const Json& member, int level) {
      if (key == "sheets") {
        sheets(workbook, level);
      } else if (key == model::kKeptPartsMember && source_ != nullptr) {
        keptParts(member, level);
      } else {
        return false;
      }
      return true;
    };
    members(workbookToJsonWithoutSheets(workbook), workbook.extra, 0, special);
  }

 private:
  // Room for the whole text, so that the buffer is not copied while it grows.
  std::size_t estimate(const model::Workbook& workbook) const {
    const std::size_t perLine = indent_ < 0 ? 0 : 1 + 6 * static_cast<std::size_t>(indent_);
    std::size_t total = 65'536;
    for (const model::Sheet* sheet : workbook.sheets()) {
      total += 4'096 + sheet->cellCount() * (64 + 6 * perLine);
      sheet->peekEachCell([&](std::int32_t, std::int32_t, const model::Cell& cell) {
        if (cell.formula) total += cell.formula->size();
        if (const auto* text = std::get_if<std::string>(&cell.value)) total += text->size();
      });
    }
    return total;
  }

  // Every part the workbook names where kept parts live, read through once before anything is written:
  // one the source does not give as it came (damaged in the file) is left out of the text, said once.
  void readKeptPartsThrough(const model::Workbook& workbook) {
    std::unordered_set<std::string> seen;
    const auto check = [&](const Json& data) {
      const std::string* part = model::keptPartReferenced(data);
      if (part == nullptr || !source_->holds(*part) || !seen.insert(*part).second) return;
      if (source_->pour(*part, [](std::string_view) {})) return;
      unreadable_.insert(*part);
      leftOut_.warnings.push_back(model::keptPartUnreadableWarning(*part));
      leftOut_.leftOut.push_back(LeftOut::part(*part));
    };
    for (const Json& part : workbook.extra[model::kKeptPartsMember]["parts"].elements()) check(part["data"]);
    for (const model::Sheet* sheet : workbook.sheets()) {
      const Json& printers = sheet->extra[model::kSheetSettingsMember][model::kSettingsPrinters];
      for (const auto& [id, data] : printers.members()) check(data);
    }
  }

  // The part a value names where kept parts live, when it names one the source holds.
  const std::string* heldPart(const Json& value) const {
    const std::string* part = model::keptPartReferenced(value);
    return part != nullptr && source_->holds(*part) ? part : nullptr;
  }

  // Hands what is written on once a piece is full.
  void flush() {
    if (consumer_ != nullptr && out_.size() >= kPieceBytes) {
      (*consumer_)(out_);
      out_.clear();
    }
  }

  void newline(int level) {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(level) * static_cast<std::size_t>(indent_), ' ');
  }

  void colon() {
    if (indent_ < 0) {
      out_ += ':';
    } else {
      out_ += ": ";
    }
  }

  void key(std::string_view name, int level, bool first) {
    if (!first) out_ += ',';
    newline(level);
    string(name);
    colon();
  }

  void string(std::string_view text) {
    if (text.size() <= kPieceBytes) {
      core::appendJsonString(out_, text);
      return;
    }
    out_ += '"';
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
      core::appendJsonStringPiece(out_, text.substr(at, kPieceBytes));
      flush();
    }
    out_ += '"';
  }

  void number(double x) {
    char buffer[core::kNumberTextBytes];
    out_.append(buffer, core::writeNumberText(buffer, x));
  }

  // A value as the JSON writer dumps it.
  void value(const Json& value, int level) {
    const auto write = [&](auto&&... member) { this->value(member...); };
    switch (value.kind()) {
      case Json::Kind::Null: out_ += "null"; break;
      case Json::Kind::Bool: out_ += value.asBool(false) ? "true" : "false"; break;
      case Json::Kind::Number: number(value.asNumber(0.0)); break;
      case Json::Kind::String: string(value.stringValue()); break;
      case Json::Kind::Array: list(value, level, kEvery, write); break;
      case Json::Kind::Object:
        object(value, level, kEvery, [&](std::string_view, const Json& member, int at) { this->value(member, at); });
        break;
    }
  }

  // The elements of an array that `keep` keeps, each written by `write(element, level)`; with none, "[]".
  template <class Keep, class Write>
  void list(const Json& value, int level, Keep&& keep, Write&& write) {
    bool first = true;
    for (const Json& element : value.elements()) {
      if (!keep(element)) continue;
      out_ += first ? '[' : ',';
      first = false;
      newline(level + 1);
      write(element, level + 1);
      flush();
    }
    if (first) {
      out_ += "[]";
      return;
    }
    newline(level);
    out_ += ']';
  }

  // The members of an object that `keep(name, member)` keeps, each written by `write(name, member,
  // level)`; with none, "{}".
  template <class Keep, class Write>
  void object(const Json& value, int level, Keep&& keep, Write&& write) {
    bool first = true;
    for (const auto& [name, member] : value.members()) {
      if (!keep(name, member)) continue;
      if (first) out_ += '{';
      key(name, level + 1, first);
      first = false;
      write(name, member, level + 1);
      flush();
    }
    if (first) {
      out_ += "{}";
      return;
    }
    newline(level);
    out_ += '}';
  }

  // An object of the known members and then the model's extra ones that no known member names, as
  // appendMissingMembers joins them; a member `special` writes itself is not written again.
  template <class Special>
  void members(const Json& known, const Json& extra, int level, Special&& special) {
    out_ += '{';
    bool first = true;
    const auto write = [&](std::string_view name, const Json& member) {
      key(name, level + 1, first);
      first = false;
      if (!special(name, member, level + 1)) value(member, level + 1);
      flush();
    };
    for (const auto& [name, member] : known.members()) write(name, member);
    for (const auto& [name, member] : extra.members()) {
      if (known.find(name) == nullptr) write(name, member);
    }
    if (first) {
      out_ += '}';
      return;
    }
    newline(level);
    out_ += '}';
  }

  // The workbook's kept parts: each part with its bytes from the source, but those left out and the
  // relationships that reach them.
  void keptParts(const Json& kept, int level) {
    if (kept.kind() != Json::Kind::Object) return value(kept, level);
    object(kept, level, kEvery, [&](std::string_view name, const Json& member, int at) {
      if (name == "parts" && member.kind() == Json::Kind::Array) {
        list(member, at, [&](const Json& part) { return !unreadable_.contains(partNamed(part["data"])); },
             [&](const Json& part, int partLevel) {
               if (part.kind() != Json::Kind::Object) return value(part, partLevel);
               object(part, partLevel, kEvery, [&](std::string_view partName, const Json& data, int dataLevel) {
                 keptData(partName == "data" ? heldPart(data) : nullptr, data, dataLevel);
               });
             });
      } else if (name == "relationships" && member.kind() == Json::Kind::Array) {
        list(member, at, [&](const Json& rel) { return !unreadable_.contains(rel["target"].asString("")); },
             [&](const Json& rel, int relLevel) { value(rel, relLevel); });
      } else {
        value(member, at);
      }
    });
  }

  // A sheet's kept settings: each printer settings part with its bytes from the source, but those
  // left out.
  void sheetSettings(const Json& kept, int level) {
    if (kept.kind() != Json::Kind::Object) return value(kept, level);
    object(kept, level, kEvery, [&](std::string_view name, const Json& member, int at) {
      if (name != model::kSettingsPrinters || member.kind() != Json::Kind::Object) return value(member, at);
      object(member, at, [&](std::string_view, const Json& data) { return !unreadable_.contains(partNamed(data)); },
             [&](std::string_view, const Json& data, int dataLevel) { keptData(heldPart(data), data, dataLevel); });
    });
  }

  // The part a value names where kept parts live, or "" for none.
  std::string partNamed(const Json& data) const {
    const std::string* part = heldPart(data);
    return part != nullptr ? *part : std::string();
  }

  // Where a kept part lives: its bytes from the source when `part` names one there, else the value.
  void keptData(const std::string* part, const Json& data, int level) {
    if (part == nullptr) {
      value(data, level);
      return;
    }
    // Base64 needs no escapes.
    core::Base64Encoder encoder;
    out_ += '"';
    const bool whole = source_->pour(*part, [&](std::string_view piece) {
      encoder.append(piece, out_);
      flush();
    });
    encoder.finish(out_);
    out_ += '"';
    if (!whole) lostParts_.push_back(*part);
  }

  void sheets(const model::Workbook& workbook, int level) {
    if (workbook.sheetCount() == 0) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const model::Sheet* sheet : workbook.sheets()) {
      if (!first) out_ += ',';
      first = false;
      newline(level + 1);
      members(sheetToJsonWithoutCells(*sheet), sheet->extra, level + 1,
              [&](std::string_view name, const Json& member, int memberLevel) {
                if (name == "cells") {
                  cells(*sheet, memberLevel);
                } else if (name == "conditionalFormatting" || name == "dataValidations") {
                  static const Json kNone = Json::array();
                  const Json& list =
                      name == "conditionalFormatting" ? sheet->conditionalFormatting : sheet->dataValidations;
                  value(list.kind() == Json::Kind::Array ? list : kNone, memberLevel);
                } else if (name == model::kSheetSettingsMember && source_ != nullptr) {
                  sheetSettings(member, memberLevel);
                } else {
                  return false;
                }
                return true;
              });
    }
    newline(level);
    out_ += ']';
  }

  void cells(const model::Sheet& sheet, int level) {
    if (sheet.cellCount() == 0) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    sheet.peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      if (!first) out_ += ',';
      first = false;
      newline(level + 1);
      out_ += '"';
      out_ += core::columnLetters(col);
      char digits[12];
      out_.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
      out_ += '"';
      colon();
      this->cell(cell, level + 1);
      flush();
    });
    newline(level);
    out_ += '}';
  }

  // {"t", "v", "f", "s"}, as model::cellToJson builds it.
  void cell(const model::Cell& cell, int level) {
    out_ += '{';
    newline(level + 1);
    out_ += "\"t\"";
    colon();
    out_ += typeCode(cell.type);
    out_ += ',';
    newline(level + 1);
    out_ += "\"v\"";
    colon();
    switch (cell.value.index()) {
      case 1: out_ += std::get<bool>(cell.value) ? "true" : "false"; break;
      case 2: number(std::get<double>(cell.value)); break;
      case 3: string(std::get<std::string>(cell.value)); break;
      default: out_ += "null"; break;
    }
    out_ += ',';
    newline(level + 1);
    out_ += "\"f\"";
    colon();
    if (cell.formula) {
      string(*cell.formula);
    } else {
      out_ += "null";
    }
    out_ += ',';
    newline(level + 1);
    out_ += "\"s\"";
    colon();
    number(cell.styleIndex);
    newline(level);
    out_ += '}';
  }

  static std::string_view typeCode(model::CellType type) {
    switch (type) {
      case model::CellType::Empty: return "null";
      case model::CellType::Text: return "\"s\"";
      case model::CellType::Number: return "\"n\"";
      case model::CellType::Boolean: return "\"b\"";
      case model::CellType::Error: return "\"e\"";
      case model::CellType::Date: return "\"d\"";
    }
    return "\"\"";
  }

  int indent_;
  const Consumer* consumer_;
  std::string out_;
  const model::KeptPartSource* source_ = nullptr;
  std::unordered_set<std::string> unreadable_;  // parts left out, found damaged when read through
  std::vector<std::string> lostParts_;
  DocumentLeftOut leftOut_;
};

// The records and warnings of what the writer left out, to the caller's list when it gave one.
void handOver(DocumentWriter& writer, DocumentLeftOut* leftOut) {
  if (leftOut != nullptr) *leftOut = std::move(writer.leftOut());
}

}  // namespace

std::string writeWorkbookJson(const model::Workbook& workbook, int indent, DocumentLeftOut* leftOut) {
  DocumentWriter writer(indent);
  writer.document(workbook);
  handOver(writer, leftOut);
  return writer.finish();
}

core::Result<void> writeWorkbookJsonPieces(const model::Workbook& workbook, int indent,
                                           const std::function<void(std::string_view)>& consume,
                                           DocumentLeftOut* leftOut) {
  DocumentWriter writer(indent, &consume);
  writer.document(workbook);
  writer.finish();
  handOver(writer, leftOut);
  if (writer.lostParts().empty()) return core::Result<void>::success();
  return core::Result<void>::failure("No se pudo guardar el libro: " + model::keptPartLostReason(writer.lostParts().front()));
}

}  // namespace brivane::io
