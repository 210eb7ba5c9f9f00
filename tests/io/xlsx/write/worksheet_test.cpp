/*
 * Checks the XML that XlsxSheetWriter makes for one sheet: view, columns, rows, typed cells,
 * protection and merged ranges. Most tests fill the model sheet of a SheetFixture, write it, and
 * look for exact fragments, so the order of attributes and elements is part of what they fix.
 * Styles, shared strings and warnings live in the fixture outside the writer, which lets a test
 * read them after writing. The last test compares streamed output with the text written in one go.
 */
#include "io/xlsx/write/worksheet.h"
#include "io/xlsx/export_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace brivane::io {
namespace {

using test::contains;

// Everything one sheet of an export shares, and the writer's output for the sheet.
struct SheetFixture {
  model::Sheet sheet{"s1", "Hoja1"};
  // The styles, strings and warnings are the same objects for every write on a fixture, so a test
  // that checks their contents writes its sheet once.
  XlsxStyles styles;
  XlsxSharedStrings strings;
  XlsxWarningList warnings;
  XlsxExportOptions options;
  XlsxSheetParts parts;

  std::string write(bool active = false) {
    XlsxSheetWriter writer(sheet, active, styles, strings, &warnings, options, parts);
    return writer.writeSheet();
  }
  // The content of sheetData.
  std::string data() {
    const std::string xml = write();
    // 11 is the length of the opening tag. The tag must be there without attributes, which holds
    // even for a sheet with no cells.
    const std::size_t start = xml.find("<sheetData>") + 11;
    return xml.substr(start, xml.find("</sheetData>") - start);
  }
};

TEST(XlsxSheetWriter, EmptySheetWithDefaults) {
  SheetFixture f;
  // The whole text is compared here, which fixes the order of the parts that later tests look at
  // in fragments. A sheet without cells still gets a dimension of A1 and an empty sheetData.
  EXPECT_EQ(f.write(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\">"
            "<selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
            "<sheetFormatPr defaultColWidth=\"8.43\" defaultRowHeight=\"15\"/><sheetData></sheetData>"
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
            "</worksheet>");
  EXPECT_TRUE(contains(f.write(true), "<sheetView tabSelected=\"1\" workbookViewId=\"0\">"));
}

TEST(XlsxSheetWriter, ViewsAndPanes) {
  // The zoom is written as a whole percentage held between 10 and 400: 0.05 would be 5 and becomes
  // 10, and 5 would be 500 and becomes 400. A value that rounds to 100 needs no attribute, and
  // neither 0 nor NaN gets one.
  const struct {
    double zoom;
    const char* attribute;  // empty: none
  } zooms[] = {{1.5, "zoomScale=\"150\""}, {0.05, "zoomScale=\"10\""}, {5, "zoomScale=\"400\""},
               {1.0000000001, ""},        {0, ""},                     {std::nan(""), ""}};
  for (const auto& z : zooms) {
    SheetFixture f;
    f.sheet.zoom = z.zoom;
    const std::string xml = f.write();
    if (*z.attribute != 0) {
      EXPECT_TRUE(contains(xml, z.attribute)) << z.zoom;
    } else {
      EXPECT_FALSE(contains(xml, "zoomScale")) << z.zoom;
    }
  }

  SheetFixture f;
  // Rows come first, then columns: two frozen rows and three frozen columns put the first free
  // cell at D3.
  f.sheet.freeze = {2, 3};
  f.sheet.gridlines = false;
  f.sheet.activeCell = "d3";
  f.sheet.selections = {"d3:e4", "b2"};
  EXPECT_TRUE(contains(f.write(true),
                       "<sheetView showGridLines=\"0\" tabSelected=\"1\" workbookViewId=\"0\">"
                       "<pane xSplit=\"3\" ySplit=\"2\" topLeftCell=\"D3\" activePane=\"bottomRight\" state=\"frozen\"/>"
                       "<selection pane=\"bottomRight\" activeCell=\"D3\" sqref=\"D3:E4 B2\"/>"));
  // With rows alone there is no xSplit and the active pane is the lower left one.
  f.sheet.freeze = {1, 0};
  // Without selections the selected range falls back to the active cell.
  f.sheet.selections.clear();
  EXPECT_TRUE(contains(f.write(), "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                                  "<selection pane=\"bottomLeft\" activeCell=\"D3\" sqref=\"D3\"/>"));
  f.sheet.freeze = {0, 1};
  // Text that names no cell is replaced by A1 instead of reaching the file.
  f.sheet.activeCell = "not a cell";
  EXPECT_TRUE(contains(f.write(), "activePane=\"topRight\""));
  EXPECT_TRUE(contains(f.write(), "activeCell=\"A1\" sqref=\"A1\""));
}

TEST(XlsxSheetWriter, DimensionColumnsAndRows) {
  SheetFixture f;
  // The arguments are row, then column, so these cells are B3 and D2. The dimension is the box
  // around them, B2:D3, although neither of its corners holds a cell, and the empty cell counts
  // too.
  f.sheet.setCell(3, 2, model::Cell::number(1));
  f.sheet.setCell(2, 4, model::Cell::empty());
  EXPECT_TRUE(contains(f.write(), "<dimension ref=\"B2:D3\"/>"));
  SheetFixture single;
  single.sheet.setCell(7, 3, model::Cell::number(1));
  EXPECT_TRUE(contains(single.write(), "<dimension ref=\"C7\"/>"));

  SheetFixture g;
  // Of these keys "b" alone names a column: AAAA and XFE lie past XFD, and A1 is a cell.
  for (const char* key : {"b", "AAAA", "A1", "XFE"}) g.sheet.colWidths[key] = 64;
  // The expected widths follow (pixels - 5) / 7, taken up to the next hundredth: 7 gives 0.2857
  // and is written 0.29, and the 64 above gives 8.43.
  g.sheet.colWidths["C"] = 7;
  // Column 3 has a width as well, column 5 is just hidden and gets the default width without
  // customWidth, and 20000 is past the last column, 16384, so it is dropped.
  g.sheet.hiddenCols = {3, 5, 20000};
  // The key is read by its leading number, here 12, with the blank before it and the unit after it
  // ignored. "px" has no number and is skipped. Heights go from pixels to points, so 40 becomes
  // 30.
  g.sheet.rowHeights[" 12px"] = 40;
  g.sheet.rowHeights["px"] = 40;
  // A hidden row without cells still needs a row element of its own, or it would show again in the
  // file.
  g.sheet.hiddenRows = {5};
  g.sheet.setCell(12, 1, model::Cell::number(2));
  const std::string xml = g.write();
  EXPECT_TRUE(contains(xml, "<cols><col min=\"2\" max=\"2\" width=\"8.43\" customWidth=\"1\"/>"
                            "<col min=\"3\" max=\"3\" width=\"0.29\" customWidth=\"1\" hidden=\"1\"/>"
                            "<col min=\"5\" max=\"5\" width=\"8.43\" hidden=\"1\"/></cols>"));
  EXPECT_TRUE(contains(xml, "<sheetData><row r=\"5\" hidden=\"1\"/><row r=\"12\" ht=\"30\" customHeight=\"1\">"
                            "<c r=\"A12\"><v>2</v></c></row></sheetData>"));
  EXPECT_EQ(columnWidthChars(0), 0);
  EXPECT_EQ(columnWidthChars(std::numeric_limits<double>::infinity()), 0);
}

// A width or height of 0 in the file hides its column or row: a stored 0, which stands for the default,
// is written as no size, and a column narrower than the file's smallest width keeps the smallest.
TEST(XlsxSheetWriter, SizesOfZeroAreNotWrittenAsZero) {
  SheetFixture f;
  f.sheet.colWidths["B"] = 0;
  // Three pixels are fewer than the five taken off for padding, so the formula would go below
  // zero. The smallest width, 0.01, is written instead.
  f.sheet.colWidths["C"] = 3;
  f.sheet.colWidths["D"] = std::nan("");
  // A zero size on a hidden column must not lose the hiding: the element stays, with the default
  // width. Row 4 below is the same case for rows.
  f.sheet.colWidths["E"] = 0;
  f.sheet.hiddenCols = {5};
  f.sheet.rowHeights["2"] = 0;
  f.sheet.rowHeights["3"] = std::nan("");
  f.sheet.rowHeights["4"] = 0;
  f.sheet.hiddenRows = {4};
  f.sheet.setCell(6, 1, model::Cell::number(1));
  const std::string xml = f.write();
  EXPECT_TRUE(contains(xml, "<cols><col min=\"3\" max=\"3\" width=\"0.01\" customWidth=\"1\"/>"
                            "<col min=\"5\" max=\"5\" width=\"8.43\" hidden=\"1\"/></cols>"));
  EXPECT_TRUE(contains(xml, "<sheetData><row r=\"4\" hidden=\"1\"/><row r=\"6\"><c r=\"A6\"><v>1</v></c></row>"
                            "</sheetData>"));
}

// Neighbouring columns of the same width and visibility are one element; a change of either, or a gap,
// starts another.
TEST(XlsxSheetWriter, AlikeNeighbouringColumnsAreOneElement) {
  SheetFixture f;
  // 145 pixels make a width of exactly 20, since (145 - 5) / 7 leaves no remainder.
  for (std::int32_t col = 1; col <= 3; ++col) f.sheet.colWidths[core::columnLetters(col)] = 145;
  f.sheet.colWidths["D"] = 75;
  f.sheet.colWidths["F"] = 145;
  for (std::int32_t col = 7; col <= core::kMaxColumns; ++col) {
    // (69 - 5) / 7 is 9.1428, written 9.15 because widths are taken up, not to the nearest
    // hundredth.
    f.sheet.colWidths[core::columnLetters(col)] = 69;
    f.sheet.hiddenCols.insert(col);
  }
  // The last column differs from its neighbours in width alone, which is enough to end the run at
  // 16383.
  f.sheet.colWidths["XFD"] = 70;
  // Column E has no stored width and sits between D and F, so it becomes an element of its own
  // with the default width.
  f.sheet.hiddenCols.insert(5);
  EXPECT_TRUE(contains(f.write(), "<cols><col min=\"1\" max=\"3\" width=\"20\" customWidth=\"1\"/>"
                                  "<col min=\"4\" max=\"4\" width=\"10\" customWidth=\"1\"/>"
                                  "<col min=\"5\" max=\"5\" width=\"8.43\" hidden=\"1\"/>"
                                  "<col min=\"6\" max=\"6\" width=\"20\" customWidth=\"1\"/>"
                                  "<col min=\"7\" max=\"16383\" width=\"9.15\" customWidth=\"1\" hidden=\"1\"/>"
                                  "<col min=\"16384\" max=\"16384\" width=\"9.29\" customWidth=\"1\" hidden=\"1\"/></cols>"));
}

// Right-to-left, hidden zeros and the sheet's protection come from the sheet's extra members; what the
// file form cannot hold of the protection is named, the rest written.
TEST(XlsxSheetWriter, ViewSettingsAndProtection) {
  SheetFixture f;
  // The password is written in capitals and a false permission as 0. The negative spinCount is
  // left out and named in the warning, while the unknown member "other" is ignored silently.
  f.sheet.extra = core::Json::parse(R"({"rightToLeft":true,"showZeros":false,"protection":{"sheet":true,)"
                                    R"("password":"cc3d","formatCells":false,"spinCount":-1,"other":1}})").value();
  const std::string xml = f.write(true);
  EXPECT_TRUE(contains(xml, "<sheetView showZeros=\"0\" rightToLeft=\"1\" tabSelected=\"1\" workbookViewId=\"0\">"));
  EXPECT_TRUE(contains(xml, "</sheetData><sheetProtection password=\"CC3D\" sheet=\"1\" formatCells=\"0\"/><pageMargins"));
  EXPECT_EQ(f.warnings.texts(),
            std::vector<std::string>{"La protección de la hoja \"Hoja1\" no se exporta entera: spinCount no es válido"});

  SheetFixture plain;
  // A 0 counts as false, zeros are shown by default, and an empty protection object protects
  // nothing, so none of the three leaves a trace in the XML.
  plain.sheet.extra = core::Json::parse(R"({"rightToLeft":0,"showZeros":true,"protection":{}})").value();
  const std::string defaults = plain.write();
  EXPECT_TRUE(contains(defaults, "<sheetView workbookViewId=\"0\">"));
  EXPECT_FALSE(contains(defaults, "sheetProtection"));
}

TEST(XlsxSheetWriter, TypedCells) {
  SheetFixture f;
  f.sheet.setCell(1, 1, model::Cell::number(1e6));
  f.sheet.setCell(1, 2, model::Cell::number(-0.0));
  // NaN has no number text, so the cell becomes an error cell.
  f.sheet.setCell(1, 3, model::Cell::number(std::nan("")));
  // The text result of a formula is written in the cell itself as t="str" and takes no place among
  // the shared strings, which is why "hola" gets index 0.
  model::Cell formulaText = model::Cell::text("x<y");
  formulaText.formula = "=A1";
  f.sheet.setCell(1, 4, std::move(formulaText));
  f.sheet.setCell(1, 5, model::Cell::text("hola"));
  // Empty text is still a value and takes a shared string, unlike the cell without a value in
  // column K, which is written with no content.
  f.sheet.setCell(1, 6, model::Cell::text(""));
  f.sheet.setCell(1, 7, model::Cell::boolean(true));
  model::Cell sum = model::Cell::number(6);
  sum.formula = "=SUMA(A1;B1)";
  f.sheet.setCell(1, 8, std::move(sum));
  // A date is stored as a plain serial number, so it needs a style with a date format to be shown
  // as one: s="1", although the cell names no style.
  f.sheet.setCell(1, 9, model::Cell::date(45000));
  // The value decides here, not the declared type: a number cell that holds text is written as a
  // shared string.
  model::Cell textInNumber = model::Cell::number(0);
  textInNumber.value = std::string("abc");
  f.sheet.setCell(1, 10, std::move(textInNumber));
  f.sheet.setCell(1, 11, model::Cell{model::CellType::Text, {}, {}, 0});  // no value: a blank
  EXPECT_EQ(f.data(),
            "<row r=\"1\"><c r=\"A1\"><v>1e+06</v></c><c r=\"B1\"><v>0</v></c><c r=\"C1\" t=\"e\"><v>#NUM!</v></c>"
            "<c r=\"D1\" t=\"str\"><f>A1</f><v>x&lt;y</v></c><c r=\"E1\" t=\"s\"><v>0</v></c>"
            "<c r=\"F1\" t=\"s\"><v>1</v></c>"
            "<c r=\"G1\" t=\"b\"><v>1</v></c><c r=\"H1\"><f>SUM(A1,B1)</f><v>6</v></c>"
            "<c r=\"I1\" s=\"1\"><v>45000</v></c><c r=\"J1\" t=\"s\"><v>2</v></c><c r=\"K1\"/></row>");
  EXPECT_EQ(f.strings.strings(), (std::deque<std::string>{"hola", "", "abc"}));
}

TEST(XlsxSheetWriter, ErrorCells) {
  SheetFixture f;
  // The file has no error code for a circular reference. With a formula the cell keeps just the
  // formula, with no stored result; without one, as in B1, the text goes out as an ordinary
  // string.
  model::Cell cycle{model::CellType::Error, std::string("#¡CIRCULAR!"), "=B1", 0};
  f.sheet.setCell(1, 1, std::move(cycle));
  f.sheet.setCell(1, 2, model::Cell{model::CellType::Error, std::string("#¡CIRCULAR!"), {}, 0});
  f.sheet.setCell(1, 3, model::Cell{model::CellType::Error, std::string("#N/A"), {}, 0});
  // An error cell without a value needs some code to be readable, and gets #VALUE!.
  f.sheet.setCell(1, 4, model::Cell{model::CellType::Error, {}, {}, 0});
  model::Cell divide{model::CellType::Error, std::string("#DIV/0!"), "=1/0", 0};
  f.sheet.setCell(1, 5, std::move(divide));
  EXPECT_EQ(f.data(),
            "<row r=\"1\"><c r=\"A1\"><f>B1</f></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
            "<c r=\"C1\" t=\"e\"><v>#N/A</v></c><c r=\"D1\" t=\"e\"><v>#VALUE!</v></c>"
            "<c r=\"E1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>");
  EXPECT_EQ(f.strings.strings().at(0), "#¡CIRCULAR!");
}

// A number with no number text (shown as #¡NUM!) keeps its value as the file's #NUM! error.
TEST(XlsxSheetWriter, NumbersThatAreNotFinite) {
  SheetFixture f;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  f.sheet.setCell(1, 1, model::Cell::number(kInf));
  // The formula is kept beside the error, so the cell can still be calculated again.
  model::Cell formula = model::Cell::number(-kInf);
  formula.formula = "=-1E308*10";
  f.sheet.setCell(1, 2, std::move(formula));
  // The date style stays on the cell even though its value turns into an error.
  f.sheet.setCell(1, 3, model::Cell::date(std::nan("")));
  EXPECT_EQ(f.data(),
            "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#NUM!</v></c>"
            "<c r=\"B1\" t=\"e\"><f>-1E308*10</f><v>#NUM!</v></c>"
            "<c r=\"C1\" s=\"1\" t=\"e\"><v>#NUM!</v></c></row>");
}

// The file form holds at most 32,767 UTF-16 units in a cell; longer texts are cut there, never
// inside a character, and counted for the export's one warning.
TEST(XlsxSheetWriter, LongTextsAreCut) {
  SheetFixture f;
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units
  std::string pairs;
  // 16,384 characters of two units make 32,768, one over the limit. Cutting at 32,767 would split
  // the last one, so 16,383 remain, or 32,766 units.
  for (int i = 0; i < 16'384; ++i) pairs += emoji;
  std::string accents;
  for (int i = 0; i < 32'767; ++i) accents += "\xC3\xA9";
  f.sheet.setCell(1, 1, model::Cell::text(std::string(40'000, 'x')));
  f.sheet.setCell(2, 1, model::Cell::text(pairs));
  f.sheet.setCell(3, 1, model::Cell::text(accents));  // 65,534 bytes but 32,767 units: kept whole
  // The limit holds for formula results too, though they are written in the cell and not among the
  // shared strings.
  model::Cell formula = model::Cell::text(std::string(32'768, 'z'));
  formula.formula = "=A1";
  f.sheet.setCell(4, 1, std::move(formula));
  // Made by hand instead of through write() because the count of cut texts is asked of the writer
  // afterwards.
  XlsxSheetWriter writer(f.sheet, false, f.styles, f.strings, &f.warnings, f.options, f.parts);
  const std::string xml = writer.writeSheet();
  // The x text, the pairs and the formula result are cut. The accents fit exactly and are not
  // counted.
  EXPECT_EQ(writer.cutTexts(), 3u);
  ASSERT_EQ(f.strings.strings().size(), 3u);
  EXPECT_EQ(f.strings.strings().at(0), std::string(32'767, 'x'));
  EXPECT_EQ(f.strings.strings().at(1), pairs.substr(0, 16'383 * emoji.size()));
  EXPECT_EQ(f.strings.strings().at(2), accents);
  EXPECT_TRUE(contains(xml, "<f>A1</f><v>" + std::string(32'767, 'z') + "</v>"));
}

// Array formulas go back as arrays with their range; an entry that names no cell, no range or one that
// does not start at its cell leaves an ordinary formula.
TEST(XlsxSheetWriter, ArrayFormulas) {
  SheetFixture f;
  // Five cells with the same formula, so any difference in the output comes from the array entries
  // alone.
  for (std::int32_t col = 1; col <= 5; ++col) {
    model::Cell cell = model::Cell::number(1);
    cell.formula = "=SUMA(A2:A5*B2:B5)";
    f.sheet.setCell(2, col, std::move(cell));
  }
  // Keys and ranges are read without regard to case or outer blanks, so B2 is an array of one
  // cell. C2 has a range starting elsewhere, D2 a number instead of text, E2 text that is no
  // range, and zz names no cell.
  f.sheet.arrayFormulas =
      test::parse(R"j({"A2":"A2:A3","b2":" b2 ","C2":"D2:D3","D2":7,"zz":"E2","E2":"x"})j");
  const std::string data = f.data();
  EXPECT_TRUE(contains(data, "<c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">SUM(A2:A5*B2:B5)</f>")) << data;
  EXPECT_TRUE(contains(data, "<c r=\"B2\"><f t=\"array\" ref=\"B2\">SUM(A2:A5*B2:B5)</f>")) << data;
  for (const char* col : {"C", "D", "E"}) {
    EXPECT_TRUE(contains(data, std::string("<c r=\"") + col + "2\"><f>SUM(A2:A5*B2:B5)</f>")) << col;
  }
}

TEST(XlsxSheetWriter, FormatsAreAskedOncePerStyleAndDateFlag) {
  SheetFixture f;
  // The table already has a first style at index 0, so this one gets index 1, which the cells
  // below use.
  f.sheet.styles.intern(core::Json{{"font", core::Json{{"bold", true}}}});
  for (int row = 1; row <= 3; ++row) f.sheet.setCell(row, 1, model::Cell::number(row, 1));
  f.sheet.setCell(4, 1, model::Cell::number(4, 99));  // past the table: its first style
  const std::string data = f.data();
  EXPECT_TRUE(contains(data, "<c r=\"A3\" s=\"1\"><v>3</v></c>"));
  EXPECT_TRUE(contains(data, "<c r=\"A4\"><v>4</v></c>"));
  // Two formats in total: the default and one shared by the three bold cells, not one for each
  // cell.
  EXPECT_TRUE(contains(f.styles.toXml(), "<cellXfs count=\"2\">"));
}

TEST(XlsxSheetWriter, MergedRanges) {
  SheetFixture f;
  // B2:C3 shares the cell B2 with the first range, so it is dropped with a warning, once although
  // it is listed twice. Repeats, single cells and unreadable text are dropped silently. Whole
  // columns are written out to the last row, 1048576.
  f.sheet.merged = {"a1:b2", "A1:B2", "B2:C3", "?", "D4", "G:H", "B2:C3"};
  const std::string xml = f.write();
  EXPECT_TRUE(contains(xml, "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"G1:H1048576\"/></mergeCells>"));
  EXPECT_EQ(f.warnings.texts(), std::vector<std::string>{"Un rango combinado se superpone a otro y no se exporta"});

  SheetFixture quiet;
  quiet.sheet.merged = {"A1", "A1:B2", "a1:B2", "zz"};
  EXPECT_TRUE(contains(quiet.write(), "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>"));
  EXPECT_EQ(quiet.warnings.size(), 0u);

  SheetFixture none;
  // When nothing mergeable is left the element is omitted, not written with a count of 0.
  none.sheet.merged = {"A1", "x"};
  EXPECT_FALSE(contains(none.write(), "mergeCells"));
}

TEST(XlsxSheetWriter, ManyMergesAndOneOverlappingThemAll) {
  SheetFixture f;
  for (int i = 0; i < 100000; ++i) {
    // Odd rows from 1 to 199999, so no two of these ranges touch. Comparing every pair would take
    // about five billion checks, so the search for overlaps has to do better than that.
    const std::string row = std::to_string(i * 2 + 1);
    f.sheet.merged.push_back("A" + row + ":C" + row);
  }
  // Listed last, so it is the one to go: the earlier ranges stay, and crossing 100,000 of them
  // still gives one warning.
  f.sheet.merged.push_back("B1:B200001");  // overlaps them all
  const std::string xml = f.write();
  EXPECT_TRUE(contains(xml, "<mergeCells count=\"100000\">"));
  EXPECT_EQ(f.warnings.size(), 1u);
}

// A value with no closing quote gives empty text, not the part read so far.
TEST(XlsxSheetWriter, RefAttribute) {
  EXPECT_EQ(refAttributeValue("<autoFilter ref=\"A1:C10\"/>"), "A1:C10");
  EXPECT_EQ(refAttributeValue("ref="), "");
  EXPECT_EQ(refAttributeValue("<a ref=\"A1"), "");
  EXPECT_EQ(refAttributeValue("<a x=\"1\"/>"), "");
}

// Streamed, a large sheet arrives in pieces of about 64 KiB that make up the very text written whole,
// and the shared strings it adds are the same.
TEST(XlsxSheetWriter, StreamedPiecesMakeUpTheWholeText) {
  const auto fill = [](model::Sheet& sheet) {
    for (std::int32_t row = 1; row <= 3'000; ++row) {
      sheet.setCell(row, 1, model::Cell::number(row * 1.5));
      // 97 different texts repeat over 3,000 rows, so the streamed writer has to reuse the shared
      // string numbers just as the other one does.
      sheet.setCell(row, 2, model::Cell::text("texto " + std::to_string(row % 97)));
      model::Cell product = model::Cell::number(0);
      product.formula = "=A" + std::to_string(row) + "*2";
      sheet.setCell(row, 3, std::move(product));
    }
    sheet.merged.push_back("D1:E2");
  };
  SheetFixture whole;
  fill(whole.sheet);
  const std::string expected = whole.write();

  SheetFixture streamed;
  fill(streamed.sheet);
  // The second sheet has its own styles and strings, so equal results cannot come from tables the
  // first write had already filled.
  XlsxSheetWriter writer(streamed.sheet, false, streamed.styles, streamed.strings, &streamed.warnings,
                         streamed.options, streamed.parts);
  std::vector<std::string> pieces;
  // Each piece arrives as a view that owns nothing, so it is copied before the callback returns.
  writer.writeSheet([&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : pieces) {
    // 70,000 leaves some room above 64 KiB, which is 65,536 bytes, so the test does not fix where
    // exactly a piece ends.
    EXPECT_LT(piece.size(), 70'000u);
    joined += piece;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(streamed.strings.strings(), whole.strings.strings());
}

}  // namespace
}  // namespace brivane::io
