// The document text written into one reserved buffer, or handed on in pieces. The cells, which are nearly
// all of a large document, are written straight from the model; every other member is built as a small
// JSON value and dumped in place. The bytes are those of workbookToJson(workbook).dump(indent): the same
// member order, number texts and escapes (strings are written by the JSON writer's own routine), but for
// the kept parts that the workbook's source holds: the document holds their bytes in base64 where the
// workbook names them, read from the source as they are written.
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base64.h"
#include "io/native/workbook_json.h"
#include "io/native/workbook_json_sheets.h"
#include "model/a1.h"
#include "model/kept_part_source.h"

namespace brivane::io {
namespace {

using core::Json;

// Pieces handed on are about this long (a cell's text may make one longer).
constexpr std::size_t kPieceBytes = 1'048'576;

class DocumentWriter {
 public:
  using Consumer = std::function<void(std::string_view)>;

  // With a consumer the text goes to it piece by piece, in order, instead of into one string.
  explicit DocumentWriter(int indent, const Consumer* consumer = nullptr) : indent_(indent), consumer_(consumer) {}

  std::string finish() {
    if (consumer_ != nullptr && !out_.empty()) (*consumer_)(out_);
    return std::move(out_);
  }

  // The parts the source did not give as they were kept; the text holds no bytes for them.
  const std::vector<std::string>& lostParts() const { return lostParts_; }

  void document(const model::Workbook& workbook) {
    source_ = workbook.keptSource.get();
    out_.reserve(consumer_ != nullptr ? kPieceBytes + 65'536 : estimate(workbook));
    const Json skeleton = workbookToJsonWithoutSheets(workbook);
    object(skeleton, 0, [&](std::string_view key, int level) {
      if (key != "sheets") return false;
      sheets(workbook, level);
      return true;
    });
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

  void string(std::string_view text) { core::appendJsonString(out_, text); }

  void number(double x) {
    char buffer[core::kNumberTextBytes];
    out_.append(buffer, core::writeNumberText(buffer, x));
  }

  // A value written by the JSON writer, its lines moved to this nesting level.
  void dumped(const Json& value, int level) {
    const std::string text = value.dump(indent_);
    if (indent_ < 0 || level == 0) {
      out_ += text;
      return;
    }
    const std::size_t shift = static_cast<std::size_t>(level) * static_cast<std::size_t>(indent_);
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
      out_.append(text, start, lf + 1 - start);
      out_.append(shift, ' ');
      start = lf + 1;
    }
    out_.append(text, start, std::string::npos);
  }

  // An object whose members are written, except those that `special` writes itself.
  template <class Special>
  void object(const Json& value, int level, Special&& special) {
    if (value.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [name, member] : value.members()) {
      key(name, level + 1, first);
      first = false;
      if (!special(name, level + 1)) this->value(member, level + 1);
    }
    newline(level);
    out_ += '}';
  }

  // A value as the JSON writer dumps it, but that a kept part the source holds is written as the text
  // of its bytes.
  void value(const Json& value, int level) {
    if (source_ == nullptr || !namesKeptPart(value)) {
      dumped(value, level);
    } else if (const std::string* part = model::keptPartReferenced(value); part != nullptr && source_->holds(*part)) {
      keptPart(*part);
    } else if (value.kind() == Json::Kind::Object) {
      object(value, level, [](std::string_view, int) { return false; });
    } else {
      out_ += '[';
      bool first = true;
      for (const Json& element : value.elements()) {
        if (!first) out_ += ',';
        first = false;
        newline(level + 1);
        this->value(element, level + 1);
      }
      newline(level);
      out_ += ']';
    }
  }

  bool namesKeptPart(const Json& value) const {
    if (const std::string* part = model::keptPartReferenced(value)) return source_->holds(*part);
    if (value.kind() == Json::Kind::Object) {
      for (const auto& [name, member] : value.members()) {
        if (namesKeptPart(member)) return true;
      }
    } else if (value.kind() == Json::Kind::Array) {
      for (const Json& element : value.elements()) {
        if (namesKeptPart(element)) return true;
      }
    }
    return false;
  }

  // The part's bytes in base64, as a JSON string (base64 needs no escapes), handed on in pieces as
  // they come from the source.
  void keptPart(const std::string& part) {
    core::Base64Encoder encoder;
    out_ += '"';
    const bool whole = source_->pour(part, [&](std::string_view piece) {
      encoder.append(piece, out_);
      if (consumer_ != nullptr && out_.size() >= kPieceBytes) {
        (*consumer_)(out_);
        out_.clear();
      }
    });
    encoder.finish(out_);
    out_ += '"';
    if (!whole) lostParts_.push_back(part);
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
      const Json skeleton = sheetToJsonWithoutCells(*sheet);
      object(skeleton, level + 1, [&](std::string_view name, int memberLevel) {
        if (name == "cells") {
          cells(*sheet, memberLevel);
        } else if (name == "conditionalFormatting" || name == "dataValidations") {
          static const Json kNone = Json::array();
          const Json& list = name == "conditionalFormatting" ? sheet->conditionalFormatting : sheet->dataValidations;
          dumped(list.kind() == Json::Kind::Array ? list : kNone, memberLevel);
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
      if (consumer_ != nullptr && out_.size() >= kPieceBytes) {
        (*consumer_)(out_);
        out_.clear();
      }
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
  std::vector<std::string> lostParts_;
};

}  // namespace

std::string writeWorkbookJson(const model::Workbook& workbook, int indent) {
  DocumentWriter writer(indent);
  writer.document(workbook);
  return writer.finish();
}

core::Result<void> writeWorkbookJsonPieces(const model::Workbook& workbook, int indent,
                                           const std::function<void(std::string_view)>& consume) {
  DocumentWriter writer(indent, &consume);
  writer.document(workbook);
  writer.finish();
  if (writer.lostParts().empty()) return core::Result<void>::success();
  return core::Result<void>::failure("No se pudo guardar el libro: " + model::keptPartLostReason(writer.lostParts().front()));
}

}  // namespace brivane::io
