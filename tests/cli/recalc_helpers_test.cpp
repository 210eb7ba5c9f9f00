// The recalc command's helpers: sheet-qualified addresses that read back, and the refusal to save over
// an input whose import left content out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/recalc_command.h"
#include "cli/workbook_files.h"

namespace brivane::cli {
namespace {

// Checks when a sheet name goes bare before the "!" and when it needs quotes. Letters, a leading
// underscore, a dot, digits after a letter and the accented "Año" stand bare. A space, a name of
// digits alone, the empty name and a byte that is not valid UTF-8 bring the quotes. Thus "Hoja1"
// gives Hoja1!A1, while "2024" gives '2024'!A1.
TEST(QualifiedCellRef, QuotesNamesThatCannotStandBare) {
  struct Case {
    const char* sheet;
    const char* expected;
  };
  // In the last row the quote after \xFF also ends the escape: a hex escape takes in every hex
  // digit that follows it, so a letter from A to F placed there would become part of the byte.
  const Case cases[] = {
      {"Hoja1", "Hoja1!A1"},       {"_datos.2024", "_datos.2024!A1"}, {"Año", "Año!A1"},
      {"Mi hoja", "'Mi hoja'!A1"}, {"2024", "'2024'!A1"},             {"O'Brien", "'O'Brien'!A1"},
      {"''", "''''!A1"},           {"", "''!A1"},                     {"a\xFF", "'a\xFF'!A1"},
  };
  // The sheet name is streamed into the message because the loop has a single check, and a failure
  // would otherwise not point to its row.
  for (const Case& c : cases) EXPECT_EQ(qualifiedCellRef(c.sheet, "A1"), c.expected) << c.sheet;
}

// Whatever kind of content the import left out keeps the save off the input, and the refusal names it;
// the warnings play no part.
TEST(UnsafeTarget, EveryKindLeftOutKeepsTheSaveOffTheInput) {
  using Kind = io::LeftOut::Kind;
  // The second member holds only the middle of the refusal, verb included, since the check adds
  // the file's name before it and "left out" with the advice after it. A single sheet or part
  // takes "was"; the other kinds are worded in the plural and take "were" even for one item.
  struct Case {
    io::LeftOut item;
    const char* named;
  };
  // An item's place follows its words: a sheet as "in sheet 'Hoja1'", a part in brackets, and
  // nothing when the sheet is empty. Items with both are built with braces, sheet before part, and
  // print in that order, as the table links do. Nothing here walks the enumeration, so a new kind
  // is tested only once a row is added by hand.
  const Case cases[] = {
      {io::LeftOut::sheet("Gráfico1"), "its sheet 'Gráfico1' was"},
      {io::LeftOut::part("xl/styles.xml"), "its part xl/styles.xml was"},
      {io::LeftOut::inSheet(Kind::Rows, "datos"), "its rows past the limits in sheet 'datos' were"},
      {io::LeftOut::inSheet(Kind::Columns, "datos"), "its columns past the limit in sheet 'datos' were"},
      {io::LeftOut::inSheet(Kind::Tables, {}), "its tables past the limit were"},
      {io::LeftOut::inSheet(Kind::DeepBranches, {}), "its elements nested too deep were"},
      {io::LeftOut::inSheet(Kind::Repeats, {}), "its repeated elements past the limit were"},
      {io::LeftOut::inSheet(Kind::SideBranch, {}), "its large branches beside the tables were"},
      {io::LeftOut::inSheet(Kind::LateLists, {}), "its lists past the sampled start were"},
      {io::LeftOut::inSheet(Kind::InheritedFields, {}), "its fields inherited by later rows were"},
      {io::LeftOut::inSheet(Kind::Attributes, {}), "its attributes past the limit were"},
      {io::LeftOut::inSheet(Kind::ConditionalFormats, "Hoja1"), "its conditional formats in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::Validations, "Hoja1"), "its data validations in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::OffGridCells, "Hoja1"), "its cells past the grid in sheet 'Hoja1' were"},
      {io::LeftOut::inPart(Kind::Drawings, "xl/drawings/drawing1.xml"), "its drawings (xl/drawings/drawing1.xml) were"},
      {io::LeftOut::inPart(Kind::Images, "xl/media/image1.png"), "its images (xl/media/image1.png) were"},
      {io::LeftOut::inPart(Kind::Charts, "xl/charts/chart1.xml"), "its charts (xl/charts/chart1.xml) were"},
      {io::LeftOut::inSheet(Kind::Hyperlinks, "Hoja1"), "its hyperlinks in sheet 'Hoja1' were"},
      {io::LeftOut::inPart(Kind::Macros, "xl/vbaProject.bin"), "its macros (xl/vbaProject.bin) were"},
      {io::LeftOut::inPart(Kind::PivotTables, "xl/pivotTables/pivotTable1.xml"),
       "its pivot tables (xl/pivotTables/pivotTable1.xml) were"},
      {io::LeftOut::inPart(Kind::ThreadedComments, "xl/threadedComments/threadedComment1.xml"),
       "its threaded comments (xl/threadedComments/threadedComment1.xml) were"},
      {io::LeftOut::inSheet(Kind::ExternalLinks, {}), "its links to other workbooks were"},
      {io::LeftOut::inSheet(Kind::SheetElements, "Hoja1"), "its sheet elements past the limit in sheet 'Hoja1' were"},
      {io::LeftOut{Kind::TableLinks, "Hoja1", "xl/tables/table1.xml"},
       "its table links to queries or XML maps in sheet 'Hoja1' (xl/tables/table1.xml) were"},
      {io::LeftOut{Kind::TableDetails, "Hoja1", "xl/tables/table1.xml"},
       "its table totals and extension data in sheet 'Hoja1' (xl/tables/table1.xml) were"},
      {io::LeftOut::inSheet(Kind::Sparklines, "Hoja1"), "its sparklines in sheet 'Hoja1' were"},
      {io::LeftOut{Kind::Slicers, "Hoja1", "xl/slicers/slicer1.xml"},
       "its slicers and timelines in sheet 'Hoja1' (xl/slicers/slicer1.xml) were"},
      {io::LeftOut::inSheet(Kind::Scenarios, "Hoja1"), "its scenarios in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::DataTables, "Hoja1"), "its what-if data tables in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::SharedFormulas, "Hoja1"),
       "its shared formulas without their master in sheet 'Hoja1' were"},
      {io::LeftOut{Kind::Controls, "Hoja1", "xl/ctrlProps/ctrlProp1.xml"},
       "its form controls in sheet 'Hoja1' (xl/ctrlProps/ctrlProp1.xml) were"},
      {io::LeftOut{Kind::EmbeddedObjects, "Hoja1", "xl/embeddings/oleObject1.bin"},
       "its embedded objects in sheet 'Hoja1' (xl/embeddings/oleObject1.bin) were"},
      {io::LeftOut::inPart(Kind::Connections, "xl/connections.xml"),
       "its data connections and query tables (xl/connections.xml) were"},
      {io::LeftOut::inPart(Kind::CustomXml, "customXml/item1.xml"), "its custom XML data (customXml/item1.xml) were"},
      {io::LeftOut::inPart(Kind::CustomProperties, "docProps/custom.xml"),
       "its custom document properties (docProps/custom.xml) were"},
      {io::LeftOut::inSheet(Kind::ProtectedRanges, "Hoja1"), "its protected ranges in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::OtherContent, "Hoja1"), "its content of kinds not read in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::LongTexts, "Hoja1"), "its text ends past 32,767 characters in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::Characters, "Hoja1"), "its characters the format cannot hold in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::DefinedNames, {}), "its defined names the format cannot hold were"},
      {io::LeftOut::inSheet(Kind::UnwrittenTables, "Hoja1"), "its tables the format cannot hold in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::TableHeaders, "Hoja1"), "its table header values in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::RenamedTables, "Hoja1"), "its INDIRECT texts naming a renamed table in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::MergedRanges, "Hoja1"), "its overlapping merged ranges in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::IndirectTexts, "Ventas 1/2"),
       "its INDIRECT texts naming a renamed sheet in sheet 'Ventas 1/2' were"},
      {io::LeftOut::inSheet(Kind::Formulas, "Hoja1"), "its formulas in sheet 'Hoja1' were"},
      {io::LeftOut::inSheet(Kind::UnreadCells, {}), "its cells not read as written were"},
      {io::LeftOut::inPart(Kind::DocumentMembers, "charts"), "its members not read (charts) were"},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps its refusal down to one item; a shared one could carry
    // state from one row to the next.
    OpenedFile opened;
    opened.leftOut = {c.item};
    // The same name given twice means saving over the input, which must be refused. An empty
    // optional never equals a string, so a missing refusal fails here too. The std::string around
    // the phrase is needed, as two character pointers cannot be joined with +.
    EXPECT_EQ(unsafeTarget(opened, "libro.xlsx", "libro.xlsx", "use --out"),
              "'libro.xlsx' was not loaded whole: " + std::string(c.named) + " left out; use --out")
        << c.named;
    // The same loss with another file as the target gives no refusal: it is losing content and
    // writing over the input together that stop the save.
    EXPECT_EQ(unsafeTarget(opened, "libro.xlsx", "otro.xlsx", "use --out"), std::nullopt) << c.named;
  }
  // Warnings alone, however they read, keep nothing off the input.
  OpenedFile warned;
  // The text tells of dropped columns, much as an item of kind Columns would, but nothing is put
  // in leftOut, and that list is what decides.
  warned.warnings = {"El archivo tiene más de 1024 columnas: las sobrantes se han descartado"};
  EXPECT_EQ(unsafeTarget(warned, "libro.xlsx", "libro.xlsx", "use --out"), std::nullopt);
}

// Kinds come in their own order, each with the sheets or parts it was in; a group names ten and counts
// the rest, so that a file that lost thousands of things gives one line.
TEST(UnsafeTarget, TheRefusalGroupsWhatWasLeftOutByKind) {
  using Kind = io::LeftOut::Kind;
  OpenedFile opened;
  // The kinds are mixed on purpose, hyperlinks first and sheets last, so that the expected order
  // cannot come from the order of insertion. Within a kind that order does stay: 'Uno' before
  // 'Dos'. The tab in the last name must come out as a space, which keeps the refusal on one line.
  opened.leftOut = {io::LeftOut::inSheet(Kind::Hyperlinks, "Uno"), io::LeftOut::part("xl/styles.xml"),
                    io::LeftOut::inSheet(Kind::Hyperlinks, "Dos"), io::LeftOut::sheet("Rota"),
                    io::LeftOut::part("xl/theme/theme1.xml"), io::LeftOut::sheet("Mal\tnombre")};
  // Twelve images are two more than a group names, so i1 to i10 are written out and i11 and i12
  // become "and 2 more".
  for (int i = 1; i <= 12; ++i) {
    opened.leftOut.push_back(io::LeftOut::inPart(Kind::Images, "xl/media/i" + std::to_string(i) + ".png"));
  }
  // Groups are parted by commas, with "and" before the last, and one "were left out" serves them
  // all. Two sheets or parts turn the wording plural, as in "its sheets" and "in sheets". The
  // count of unnamed images stays inside their brackets, so it cannot be read as counting other
  // kinds.
  EXPECT_EQ(unsafeTarget(opened, "a.xlsx", "a.xlsx", "choose another output file"),
            "'a.xlsx' was not loaded whole: its sheets 'Rota', 'Mal nombre', its parts xl/styles.xml, "
            "xl/theme/theme1.xml, its images (xl/media/i1.png, xl/media/i2.png, xl/media/i3.png, xl/media/i4.png, "
            "xl/media/i5.png, xl/media/i6.png, xl/media/i7.png, xl/media/i8.png, xl/media/i9.png, xl/media/i10.png "
            "and 2 more) and its hyperlinks in sheets 'Uno', 'Dos' were left out; choose another output file");
}

// What a writer would leave out is named in the same words, as what the save would lose.
TEST(UnsafeTarget, TheWritersLossesAreNamedAsWhatTheSaveWouldLose) {
  using Kind = io::LeftOut::Kind;
  // This takes the list itself, with no opened file or second name to compare. The two long-text
  // items, apart in the input, join into one group naming 'Uno' and 'Dos', and the data
  // validations come first although they were given second. The verb is "would be", since nothing
  // has been lost yet.
  EXPECT_EQ(unsavedContent({io::LeftOut::inSheet(Kind::LongTexts, "Uno"), io::LeftOut::inSheet(Kind::Validations, "Dos"),
                            io::LeftOut::inSheet(Kind::LongTexts, "Dos")},
                           "a.xlsx", "use --out"),
            "'a.xlsx' would not be saved whole: its data validations in sheet 'Dos' and its text ends past 32,767 "
            "characters in sheets 'Uno', 'Dos' would be left out; use --out");
}

}  // namespace
}  // namespace brivane::cli
