// What an import left out of a file, or a writer out of the file it writes, as typed records: the guard
// that keeps a save off its input decides from them, never from the warnings' words.
#pragma once

#include <string>
#include <vector>

namespace brivane::io {

// Content a file holds that its import left out of the workbook, so that saving the workbook over the
// file would lose it. The importer that leaves it out adds the record beside the warning that says so;
// settings and looks it does not keep (style names, outline groups, view and print settings, the
// formatting of rich-text runs) are only named in warnings, since a save loses nothing a reader reads.
// A writer adds a record beside the warning of what it cuts or leaves out, so that a save over its input
// can refuse before the file is replaced.
// A new kind of loss takes a new value here and its words in the command line's refusal.
struct LeftOut {
  enum class Kind {
    Sheet,             // a whole sheet: a chart sheet, a damaged, missing or too large worksheet
    Part,              // a package part that holds workbook content and could not be used
    Rows,              // rows past a row or cell limit (CSV, TSV, an XML table)
    Columns,           // columns past the column limit
    Tables,            // XML record lists past the table limit
    DeepBranches,      // XML elements nested past the depth a record is flattened to
    Repeats,           // XML elements repeated within a record past the repeats kept
    SideBranch,        // a large XML branch beside the tables, not read into the records around it
    LateLists,         // XML record lists the sampled start of a large file did not show
    InheritedFields,   // fields XML rows inherit from their enclosing elements, past the copies allowed
    Attributes,        // XML attributes of one element past the number kept
    ConditionalFormats,  // conditional-format rules: past a sheet's limits, of a kind not read, in an extension
    Validations,       // data validations, likewise
    OffGridCells,      // cells whose address lies past the grid or is no address
    Drawings,          // drawings: pictures, shapes and text boxes placed on a sheet
    Images,            // the images such drawings show
    Charts,            // embedded charts
    Hyperlinks,        // cell hyperlinks
    Macros,            // a macro project
    PivotTables,       // pivot tables and their caches
    ThreadedComments,  // threaded comments
    ExternalLinks,     // links to other workbooks, and the formulas and names that use them
    SheetElements,     // a worksheet's column, view, break and page elements past the limit of those kept
    TableLinks,        // a table's link to a query or an XML map
    TableDetails,      // what else a table holds past its columns, totals and options: a totals function not read, extensions
    Sparklines,        // sparkline groups of a sheet's extension list
    Slicers,           // slicers and timelines, with their caches
    Scenarios,         // what-if scenarios
    DataTables,        // what-if data tables (their cells keep only their values)
    SharedFormulas,    // cells sharing a formula whose master is not before them (they keep only their values)
    Controls,          // form controls: in <controls>, their properties parts, or shapes of a VML drawing
    EmbeddedObjects,   // OLE objects and embedded packages
    Connections,       // data connections and query tables
    CustomXml,         // custom XML data parts
    CustomProperties,  // custom document properties
    ProtectedRanges,   // ranges a sheet lets be edited under protection
    OtherContent,      // an element, extension or relationship of a kind not read, set or shown
    // What a writer cuts or leaves out of the file it writes (the kinds above serve it too: conditional
    // formats, validations, charts, sheets):
    LongTexts,         // the ends of cell texts past the format's longest text
    Characters,        // characters the format cannot hold
    DefinedNames,      // defined names the format cannot hold
    UnwrittenTables,   // tables the format cannot hold (no valid range, overlapping another)
    TableHeaders,      // header cells of tables that did not hold their column's name, written with it
    RenamedTables,     // INDIRECT texts, which do not follow a table saved under another name
    MergedRanges,      // merged ranges overlapping another
    IndirectTexts,     // INDIRECT texts, which do not follow a sheet saved under another name
    Formulas,          // formulas, saved as their values by a format that holds none
    // What the workbook JSON reader does not read as the document wrote it (with OffGridCells, Characters):
    UnreadCells,       // cells, values, types or formulas of a kind a cell does not hold
    DocumentMembers,   // members of the document or its sheets of the wrong type, and list elements dropped
  };
  Kind kind = Kind::Sheet;
  std::string sheetName;  // the sheet it belongs to, as the file names it; empty when not one sheet's
  std::string partPath;   // the package part that holds it, when one does

  static LeftOut sheet(std::string name) { return {Kind::Sheet, std::move(name), {}}; }
  static LeftOut part(std::string path) { return {Kind::Part, {}, std::move(path)}; }
  static LeftOut inSheet(Kind kind, std::string name) { return {kind, std::move(name), {}}; }
  static LeftOut inPart(Kind kind, std::string path) { return {kind, {}, std::move(path)}; }
  bool operator==(const LeftOut&) const = default;
};

// Appends the record unless an equal one is listed (for the short lists of the data importers).
void appendUnique(std::vector<LeftOut>& list, LeftOut item);

}  // namespace brivane::io
