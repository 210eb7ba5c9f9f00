// A built template, both as the book its builder filled and as the recalculated workbook it becomes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "edit/session.h"
#include "sheet_fixture.h"
#include "model/a1.h"
#include "templates/template_book.h"
#include "templates/template_catalogue.h"

namespace brivane::templates::testing {

// Builds one template twice from the same date: the builder fills a book directly, and the
// catalogue turns the id into a workbook that a session holds. Stored cells and styles are read
// from the book, calculated results from the session, so the builder and the id passed in must
// belong to the same template.
class BuiltTemplate {
 public:
  BuiltTemplate(void (*build)(TemplateBook&), const char* id, TemplateDate date) : book(date) {
    build(book);
    auto workbook = workbookFromTemplate(id, date, "2025-03-15T10:00:00.000Z");
    // A constructor cannot return a failure, so throwing is what keeps a test from running without
    // a session.
    if (!workbook.ok()) throw std::runtime_error(workbook.message());
    session = std::make_unique<edit::Session>(std::move(workbook).value(), std::string());
  }

  TemplateSheet& sheet() { return book.sheets.front(); }
  const TemplateCell& cell(const char* address) { return cellAt(sheet(), address); }
  std::int32_t preset(const char* name) { return sheet().styleId(name); }

  // The recalculated value of a cell of the first sheet.
  model::CellValue value(const char* address) {
    const auto ref = core::tryParseCellRef(address);
    if (!ref) throw std::logic_error(std::string("bad address ") + address);
    return session->workbook().sheetAt(0)->valueAt(ref->row, ref->col);
  }
  double number(const char* address) {
    const model::CellValue v = value(address);
    // A cell without a number gives a value no expectation comes near, so the check fails instead
    // of throwing.
    return std::holds_alternative<double>(v) ? std::get<double>(v) : -1e300;
  }
  std::string text(const char* address) {
    const model::CellValue v = value(address);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<not text>";
  }

  TemplateBook book;
  std::unique_ptr<edit::Session> session;
};

}  // namespace brivane::templates::testing
