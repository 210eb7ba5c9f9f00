// A one-sheet workbook read from its Json members, printed as the render command prints it, and the
// slots of its printed pages, for the tests of the print model and of the pages it finds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/engine.h"
#include "io/native/workbook_json.h"
#include "layout/print_model.h"
#include "model/json_fixture.h"
#include "model/workbook.h"

namespace brivane::layout::testing {

struct PrintedBook {
  explicit PrintedBook(const std::string& members, const std::string& charts = "[]") {
    auto read = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" + members +
                                     R"(}],"charts":)" + charts + "}");
    EXPECT_TRUE(read.ok()) << read.message();
    book = std::make_unique<model::Workbook>(std::move(read).value());
    engine = std::make_unique<formula::Engine>(*book);
    engine->recalculateAll();
  }
  PrintModel model(const char* options = "{}", const MergedTextInk& ink = {}) const {
    return buildPrintModel(*book->sheets().at(0), engine.get(), model::parse(options), {}, ink);
  }
  std::unique_ptr<model::Workbook> book;
  std::unique_ptr<formula::Engine> engine;
};

// The pages' (column band, row band) in print order.
inline std::string slots(const PrintModel& m) {
  std::string out;
  for (const PrintPage& page : m.pages()) {
    out += "(" + std::to_string(page.columnBandIndex) + "," + std::to_string(page.rowBandIndex) + ")";
  }
  return out;
}

}  // namespace brivane::layout::testing
