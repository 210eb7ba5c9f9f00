/*
 * Lays out small sheets for printing, renders them to PDF and reads the saved file back to check
 * the page count, page size and page content. Each case takes one path: a sheet and its page setup
 * go through buildPrintModel, PrintRenderer and PdfDocument into r.pdf, which checkPdf turns into
 * a JSON report. The cases share one font cache and one temporary directory, so each must save
 * before it reads.
 */
#include "render/print_renderer.h"

#include <gtest/gtest.h>

#include "io/file_fixture.h"
#include "layout/font_cache.h"
#include "model/json_fixture.h"
#include "model/sheet.h"
#include "render/pdf/pdf_document.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::render {
namespace {

using core::Json;

TEST(PrintRendererPages, OnePdfPagePerPrintedPage) {
  struct Case {
    const char* setup;
    std::int32_t lastRow;  // 0: nothing on the sheet
    std::size_t pages;
    const char* mediaBox;
    const char* flip;
  };
  // The page size goes through single precision: A4 is 793.7008 x 1122.5197 page pixels.
  const Case cases[] = {
      {"null", 0, 1, "[0,0,595.2756,841.8897]", "0.75 0 0 -0.75 0 841.8897 cm\n"},
      {"null", 100, 3, "[0,0,595.2756,841.8897]", "0.75 0 0 -0.75 0 841.8897 cm\n"},
      {R"({"paperSize":"letter","orientation":"landscape"})", 1, 1, "[0,0,792,612]", "0.75 0 0 -0.75 0 612 cm\n"},
      {R"({"paperSize":"A5"})", 1, 1, "[0,0,419.5275,595.2756]", "0.75 0 0 -0.75 0 595.2756 cm\n"},
  };
  io::fixture::TempDir dir;
  layout::FontCache fonts({}, "Liberation Sans");
  for (const auto& c : cases) {
    model::Sheet sheet("s1", "Hoja1");
    sheet.pageSetup = model::parse(c.setup);
    if (c.lastRow > 0) {
      sheet.setCell(1, 1, model::Cell::number(1));
      // With lastRow 1 this writes A1 again; with 100 the two cells stretch the used rows over
      // three pages.
      sheet.setCell(c.lastRow, 1, model::Cell::number(1));
    }
    const layout::PrintModel printModel = layout::buildPrintModel(sheet, nullptr, Json::object());
    PrintRenderer renderer(fonts, printModel, sheet, nullptr, nullptr, PrintRenderOptions{});
    // An empty sheet gives the renderer no pages, yet its PDF is still expected to hold one.
    EXPECT_EQ(renderer.pages.size(), c.lastRow == 0 ? 0u : c.pages) << c.setup;

    PdfDocument document(true);
    renderer.renderPdf(document);
    ASSERT_TRUE(document.save(dir / "r.pdf", PdfMetadata{}).ok());
    const Json report = testing::checkPdf(dir / "r.pdf");
    ASSERT_EQ(report["pages"].size(), c.pages) << c.setup;
    for (const Json& page : report["pages"].elements()) {
      EXPECT_EQ(page["mediaBox"].dump(-1), c.mediaBox) << c.setup;
      // The whole content is compared, so any operator after the flip fails the case. On A4 the
      // flip sends y 0 to 841.8897, the top edge.
      EXPECT_EQ(page["content"].stringValue(), c.flip) << c.setup;
    }
  }
}

}  // namespace
}  // namespace brivane::render
