// The two passes of the streaming XML import and the assembly of its workbook.
#include "io/xmldata/import_stream.h"

#include <algorithm>

#include "io/common/import_helpers.h"
#include "io/xml/scanner.h"
#include "io/xmldata/import_document.h"
#include "io/xmldata/record_lists.h"
#include "io/xmldata/table_sheets.h"
#include "io/xmldata/xmldata_import.h"

namespace brivane::io {
namespace {

constexpr std::string_view kListLeftOutWarning =
    "El XML es demasiado grande para analizar toda su estructura: las tablas se han detectado en su "
    "comienzo y las listas de elementos que solo aparecen más adelante no se importan";
constexpr std::string_view kInheritedCutWarning =
    "Los elementos que rodean a las filas repiten demasiados campos heredados: las filas siguientes se "
    "han importado sin ellos";
constexpr std::string_view kNoRoot = "no se encontró el elemento raíz";

// Distinct names remembered under one parent while looking for a repeated element the sample missed.
constexpr std::size_t kUnsampledNamesPerParent = 4096;

// Copies of inherited fields allowed before any byte is read, and per byte read.
constexpr std::uint64_t kInheritedCopiesBase = 4'194'304;
constexpr std::uint64_t kInheritedCopiesPerByte = 1;

std::string sideBranchWarning(std::string_view name) {
  return "Se ha omitido una rama grande fuera de las tablas detectadas (<" + std::string(name) + ">)";
}

// Has to build the same text as pathText in streamRecords, with '/' between segments and none in
// front, because the two are compared as strings: {"a", "b"} gives "a/b".
std::string joinPath(const std::vector<std::string>& path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) text += '/';
    text += path[i];
  }
  return text;
}

bool hasDoctypeAt(std::string_view view) { return containsIgnoringAsciiCase(view, "<!doctype"); }

}  // namespace

XmlStreamImporter::XmlStreamImporter(ByteSource& source, const DataImportLimits& limits)
    : source_(source), limits_(limits) {}

// Copies the record whole or returns an empty one, never a part. The allowance grows with the
// bytes delivered: after 1,000,000 bytes it is 4,194,304 + 1,000,000 = 5,194,304 fields over the
// whole import. This bounds the work when a few large ancestors surround very many small rows.
XmlRecord XmlStreamImporter::inheritedCopy(const XmlRecord& fields) {
  if (fields.empty()) return {};
  const std::uint64_t allowed = kInheritedCopiesBase + kInheritedCopiesPerByte * source_.delivered;
  if (inheritedFieldsCopied_ + fields.size() > allowed) {
    appendUnique(warnings_, std::string(kInheritedCutWarning));
    appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::InheritedFields, {}));
    return {};
  }
  inheritedFieldsCopied_ += fields.size();
  return fields;
}

// Builds a reduced tree from the start of the document for table detection. The open stack holds
// the ancestors of the current position; elements beyond the per-name limit under one parent are
// passed over with all they contain. Reading ends when the root closes, when the budget is spent
// or when the document ends, and what has been built by then is returned.
core::Result<std::unique_ptr<XmlNode>> XmlStreamImporter::sampleDocument() {
  using SampleResult = core::Result<std::unique_ptr<XmlNode>>;
  XmlPullScanner scanner(source_);
  scanner.maxAttributes = kXmlMaxAttributes;
  scanner.start();
  std::unique_ptr<XmlNode> root;
  std::vector<XmlNode*> open;
  std::vector<std::unordered_map<std::string, int>> counters(1);
  std::uint64_t skipDepth = 0;
  std::uint64_t budget = 0;
  bool rootComplete = false;
  const auto stopNow = [&] {
    // Tested before the budget, so a document whose last event exceeds the budget still counts as
    // completely sampled and sampleCut_ stays false.
    if (rootComplete) return true;
    if (budget > kXmlSampleBudget) {
      sampleCut_ = true;
      return true;
    }
    return false;
  };
  for (;;) {
    const XmlPullEvent event = scanner.next();
    if (event == XmlPullEvent::EndOfDocument) break;
    if (event == XmlPullEvent::Error) return SampleResult::failure(scanner.error);
    if (event == XmlPullEvent::StartElement) {
      if (skipDepth > 0) {
        if (!scanner.selfClosing) ++skipDepth;
        continue;
      }
      // counters[n] counts names under the element open at stack size n. The slot is cleared
      // whenever a new element opens there, so each parent starts counting from zero.
      const int count = ++counters[open.size()][scanner.localName];
      if (count > kXmlSampleChildrenPerName) {
        // The skipped element itself counts as 1, nested starts add one and ends take one away:
        // for <a><b></b></a> the value goes 1, 2, 1, 0. A self-closing tag changes nothing, as no
        // end is expected for it.
        if (!scanner.selfClosing) skipDepth = 1;
        continue;
      }
      XmlNode node = makeElementNode(scanner, true);
      XmlNode* placed = nullptr;
      if (open.empty()) {
        root = std::make_unique<XmlNode>(std::move(node));
        placed = root.get();
      } else {
        open.back()->childNodes.push_back(std::move(node));
        // The pointer stays good while it is on the stack: only the innermost open element gains
        // children, so the childNodes holding an open element does not grow until that element has
        // been popped.
        placed = &open.back()->childNodes.back();
      }
      // Each kept element costs a flat 16 plus its name, so one called item adds 20 and a document
      // of empty elements also reaches the budget.
      budget += 16 + scanner.localName.size();
      if (scanner.selfClosing) {
        if (placed == root.get()) rootComplete = true;
      } else {
        open.push_back(placed);
        if (counters.size() < open.size() + 1) counters.resize(open.size() + 1);
        counters[open.size()].clear();
      }
      if (stopNow()) break;
    } else if (event == XmlPullEvent::EndElement) {
      if (skipDepth > 0) {
        --skipDepth;
        continue;
      }
      if (open.empty()) continue;
      open.pop_back();
      if (open.empty()) rootComplete = true;
      if (stopNow()) break;
    } else if (event == XmlPullEvent::Text) {
      // Text in skipped elements is charged too, so a long list whose later items are all passed
      // over can still end the sample. The size is taken before the text is moved away below.
      budget += scanner.text.size();
      if (skipDepth == 0 && !open.empty()) open.back()->childNodes.push_back(makeTextNode(std::move(scanner.text)));
      if (stopNow()) break;
    }
  }
  if (!root) return SampleResult::failure(std::string(kXmlNotWellFormed) + std::string(kNoRoot));
  return SampleResult::success(std::move(root));
}

// Turns the sample into one StreamedTable per detected list, with its sheet, paths and header
// renames, and returns a message only on failure. The list items point into root, so root has to
// live until the loop over the lists is done.
std::optional<std::string> XmlStreamImporter::prepareTables() {
  auto sampled = sampleDocument();
  if (!sampled.ok()) return std::move(sampled).message();
  const std::unique_ptr<XmlNode> root = std::move(sampled).value();

  XmlImportWarnings detection;
  std::vector<XmlRecordList> lists = collectElementPaths(detection, *root);
  if (sampleCut_) {
    // Lists may well follow where the sample stopped: the sample lacking one says nothing of the document.
    std::erase(detection.structure, std::string(kXmlNoListWarning));
  }
  for (std::string& text : detection.merged()) appendUnique(warnings_, std::move(text));
  for (LeftOut& item : detection.leftOut) appendUnique(leftOut_, std::move(item));
  if (static_cast<std::int64_t>(lists.size()) > limits_.maxTables) {
    appendUnique(warnings_, tooManyTablesWarning(limits_.maxTables));
    appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::Tables, {}));
    // Keeps the first lists found. The max turns a negative limit into zero before the cast, which
    // would otherwise make it a huge size.
    lists.resize(static_cast<std::size_t>(std::max(limits_.maxTables, 0)));
  }

  sampledPaths_ = XmlSampledPaths(*root);
  // Stays true unless some group of the root's children has more than one element and a compound
  // one among them. While it is true, every row of a table gets the same inherited fields,
  // computed once below from the table's first sampled item, and streamRecords tracks no context.
  fixedContext_ = true;
  for (const XmlChildGroup& group : groupChildElements(*root)) {
    if (group.elements.size() > 1 && anyCompound(group.elements)) fixedContext_ = false;
  }

  tables_.reserve(lists.size());
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const XmlRecordList& list = lists[k];
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    // Flattens the sampled items exactly as streamRecords flattens the real ones, context first,
    // so the renames are keyed by the names writeRecord will meet. Keys are kept in order of first
    // appearance, without duplicates.
    for (const XmlRecordItem& item : list.items) {
      XmlRecord fields = contextFields(item.context);
      flattenXmlRecord(flattening_, *item.element, "", fields, 0);
      for (const XmlRecord::Field& field : fields.fields()) {
        if (seen.insert(field.first).second) keys.push_back(field.first);
      }
    }
    StreamedTable table;
    table.name = list.name;
    table.paths = list.paths;
    table.headerRenames = xmlColumnHeaders(keys, list.name);
    if (fixedContext_) {
      table.fixedContext = list.items.empty() ? XmlRecord() : contextFields(list.items.front().context);
    }
    // Sheet ids count from 1. The sheet is held by pointer, so moving the table into tables_ does
    // not move the sheet.
    table.sheet = makeXmlImportSheet(xmlSheetId(k + 1), uniqueSheetName(usedSheetNames_, list.name));
    table.styles.emplace(table.sheet->styles);
    tables_.push_back(std::move(table));
  }
  return std::nullopt;
}

// Works in two passes. The first infers the values and counts cells and new columns without
// touching the table; only if the whole record fits does the second create columns and write
// cells. Both passes must apply the same column rules, or the counts checked in between would not
// match what is written.
void XmlStreamImporter::writeRecord(StreamedTable& table, const XmlRecord& fields) {
  if (table.full) return;
  std::vector<PendingCell>& pending = pendingCells_;
  pending.clear();
  // Reserved whole: newIdentities views the identities, which must not move while it lives.
  pending.reserve(fields.size());
  std::int64_t cellsToWrite = 0;
  std::size_t newColumns = 0;
  std::unordered_set<std::string_view> newIdentities;
  for (const XmlRecord::Field& field : fields.fields()) {
    // Added even for a field that turns out to have no value, so that pending[i] always belongs to
    // fields.fields()[i], as the width update at the end relies on.
    PendingCell& item = pending.emplace_back();
    item.value = inferCellValue(field.second, LongNumbers::WrittenShortest);
    if (!item.value) continue;
    item.header = field.first;
    for (const auto& [from, to] : table.headerRenames) {
      if (from == item.header) {
        item.header = to;
        break;
      }
    }
    // The identity is what selects the column. Headers that differ only by the index
    // stripFirstIndex removes share one column, so a field first seen alone and later as the first
    // of several does not split in two.
    item.identity = item.header.find("[1]") == std::string_view::npos ? std::string(item.header) : stripFirstIndex(item.header);
    // An identity that occurs twice in one record adds two cells but only one new column. A field
    // beyond the column limit is counted nowhere, since the second pass drops it as well.
    if (table.columns.contains(item.identity) || newIdentities.contains(item.identity)) {
      ++cellsToWrite;
    } else if (static_cast<std::int64_t>(table.columns.size() + newColumns) < limits_.maxColumns) {
      newIdentities.insert(item.identity);
      ++newColumns;
      ++cellsToWrite;
    }
  }
  // A record goes in whole or not at all, so that the cells never pass the limit; the header row's
  // cells, written at the end (one at least), count with them.
  const std::int32_t rowCap = std::min(limits_.maxRows, kXmlTableMaxRows);
  const auto headerCells = std::max<std::int64_t>(1, static_cast<std::int64_t>(table.columns.size() + newColumns));
  // With maxCells 10, two columns and three rows written, a fourth row gives 6 + 2 + 2 = 10 and is
  // accepted; a fifth gives 8 + 2 + 2 = 12 and closes the table. From then on every record is
  // turned away at the top, even a smaller one that would fit.
  if (table.rows >= rowCap || table.cells + cellsToWrite + headerCells > limits_.maxCells) {
    table.full = true;
    appendUnique(warnings_, tableRowLimitWarning(table.sheet->name, table.rows));
    appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::Rows, table.sheet->name));
    return;
  }
  ++table.rows;
  // Row 1 is left free for the headers that finish writes, so the first record goes to row 2.
  const std::int32_t sheetRow = table.rows + 1;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    PendingCell& item = pending[i];
    if (!item.value) continue;
    std::int32_t column = 0;
    if (const auto found = table.columns.find(item.identity); found != table.columns.end()) {
      column = found->second;
    } else {
      // The limit drops just this field; the record's fields with known columns are still written.
      // The flag keeps the report to once per table.
      if (static_cast<std::int64_t>(table.columns.size()) >= limits_.maxColumns) {
        if (!table.columnsDropped) {
          table.columnsDropped = true;
          appendUnique(warnings_, tooManyColumnsWarning(limits_.maxColumns));
          appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::Columns, table.sheet->name));
        }
        continue;
      }
      table.headers.emplace_back(item.header);
      table.widths.push_back(autoColumnWidth(decodeOoxmlEscapes(std::string(item.header))));
      column = static_cast<std::int32_t>(table.headers.size());
      table.columns.emplace(item.identity, column);
    }
    // A longer header means an index was stripped from it, and the column then shows the indexed
    // form even if it was created under the plain one. Columns count from 1, hence the - 1.
    if (item.header.size() != item.identity.size()) table.headers[static_cast<std::size_t>(column - 1)] = item.header;
    table.sheet->setCell(sheetRow, column, table.styles->styled(std::move(*item.value)));
    ++table.cells;
    std::int32_t& width = table.widths[static_cast<std::size_t>(column - 1)];
    width = std::max(width, autoColumnWidth(fields.fields()[i].second));
  }
}

// Reads the document again and sorts each start tag by its path: a table row is read whole and
// written, an ancestor of rows opens a new context, and anything else is a side branch whose
// fields may be inherited or an element to ignore. Returns the scanner's error, or nothing at the
// end of the document.
std::optional<std::string> XmlStreamImporter::streamRecords() {
  std::unordered_map<std::string, StreamedTable*> tablePaths;
  std::unordered_set<std::string> ancestorPaths;
  for (StreamedTable& table : tables_) {
    for (const std::vector<std::string>& path : table.paths) {
      tablePaths.emplace(joinPath(path), &table);
      // Only proper prefixes are stored: the path r/g/i gives r and r/g, while r/g/i itself is
      // found in tablePaths.
      for (std::size_t length = 1; length < path.size(); ++length) {
        ancestorPaths.insert(joinPath(std::vector<std::string>(path.begin(), path.begin() + length)));
      }
    }
  }

  XmlPullScanner scanner(source_);
  scanner.maxAttributes = kXmlMaxAttributes;
  scanner.start();
  std::string pathText;
  std::vector<std::size_t> segmentEnds;  // end of the path text after each depth's segment
  std::vector<std::optional<XmlRecord>> context;
  std::vector<std::string> prefix;
  std::vector<std::unordered_map<std::string, int>> counts;
  std::string key;
  // Elements the sample never held a path for are not imported. Once two of one name stand under one
  // parent, a list of elements was left out (a single element never makes a list), and that is said.
  std::vector<std::int32_t> sampled;  // per depth, the sampled path of the open element
  std::vector<std::unordered_set<std::string>> unsampledNames;  // per depth, under the open parent
  bool listLeftOut = false;
  const auto noteIgnored = [&](std::size_t depth, const std::string& name) {
    if (listLeftOut || sampled[depth] != XmlSampledPaths::kUnsampled) return;
    if (unsampledNames.size() <= depth) unsampledNames.resize(depth + 1);
    std::unordered_set<std::string>& names = unsampledNames[depth];
    // The first element of a name is merely remembered, and the second under the same parent
    // triggers the warning. Once the set is full, further names go unrecorded, which bounds its
    // memory; names already in it are still recognised.
    if (names.contains(name)) {
      listLeftOut = true;
      appendUnique(warnings_, std::string(kListLeftOutWarning));
      appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::LateLists, {}));
    } else if (names.size() < kUnsampledNamesPerParent) {
      names.insert(name);
    }
  };
  // Whether attributes were left out of what was read since the last look: of the start tag just read,
  // or of the elements an imported element held.
  const auto attributesLeftOut = [&scanner] {
    const bool leftOut = scanner.attributesLeftOut > 0;
    scanner.attributesLeftOut = 0;
    return leftOut;
  };
  const auto noteAttributesLeftOut = [&] {
    appendUnique(flattening_.flattening, tooManyAttributesWarning());
    appendUnique(flattening_.leftOut, LeftOut::inSheet(LeftOut::Kind::Attributes, {}));
  };
  for (;;) {
    const XmlPullEvent event = scanner.next();
    // Taken for every event and before readElement runs, so the count of this tag is kept apart
    // from what the element's content adds.
    const bool tagLeftOut = attributesLeftOut();
    if (event == XmlPullEvent::EndOfDocument) return std::nullopt;
    if (event == XmlPullEvent::Error) return scanner.error;
    if (event != XmlPullEvent::StartElement) continue;

    const auto d = static_cast<std::size_t>(scanner.depth);
    // Slot d holds what the parent prepared for elements at depth d, and an ancestor at depth d
    // fills slot d + 1 for its children, hence two more than d.
    if (context.size() < d + 2) {
      context.resize(d + 2);
      prefix.resize(d + 2);
      counts.resize(d + 2);
    }
    // Cuts the path back to the parent before adding the name. After r/g/i with ends 1, 3 and 5,
    // an element h at depth 1 leaves the ends at {1} and the text at r, and the path becomes r/h.
    segmentEnds.resize(d);
    pathText.resize(d == 0 ? 0 : segmentEnds.back());
    if (d > 0) pathText += '/';
    pathText += scanner.localName;
    segmentEnds.push_back(pathText.size());
    // A copy, because readElement moves the same scanner on before the name is used again.
    const std::string name = scanner.localName;
    sampled.resize(d + 1);
    sampled[d] = d == 0 ? sampledPaths_.root(name) : sampledPaths_.child(sampled[d - 1], name);
    // The set at d + 1 belongs to the children of the element now opening, so names left by an
    // earlier sibling must go or they would look like repeats.
    if (unsampledNames.size() > d + 1 && !unsampledNames[d + 1].empty()) unsampledNames[d + 1] = {};

    if (const auto found = tablePaths.find(pathText); found != tablePaths.end()) {
      StreamedTable& table = *found->second;
      XmlNode element;
      bool truncated = false;
      if (!scanner.readElement(element, std::numeric_limits<std::uint64_t>::max(), truncated)) return scanner.error;
      // attributesLeftOut() stands first because it also resets the counter; after a true
      // tagLeftOut the || would skip it and the count would leak into the next tag.
      if (attributesLeftOut() || tagLeftOut) noteAttributesLeftOut();
      XmlRecord fields;
      fields.reserve(table.headers.size() + 4);
      // A full table writes nothing more; its records are still flattened for their warnings.
      if (!table.full) {
        // The inherited fields go in before the record's own, so they take the leftmost new
        // columns. A full table copies none and so uses up none of the shared allowance.
        if (table.fixedContext) {
          fields = inheritedCopy(*table.fixedContext);
        } else if (context[d]) {
          fields = inheritedCopy(*context[d]);
        }
      }
      flattenXmlRecord(flattening_, element, "", fields, 0);
      writeRecord(table, fields);
      continue;
    }
    if (fixedContext_) {
      noteIgnored(d, name);
      continue;
    }
    const bool ancestor = ancestorPaths.contains(pathText);
    if (d == 0 && ancestor) {
      // The root gives its children an empty context and an empty prefix: its attributes are not
      // inherited, and the empty prefix keeps its side branches from being read as inherited
      // fields.
      context[1] = XmlRecord();
      prefix[1].clear();
      counts[1].clear();
      continue;
    }
    if (!ancestor) {
      // A branch beside the rows adds fields to the context of its parent: <g><n>X</n> sets g/n to
      // X, and a second n sets g/n[2]. Rows read before the branch were written without it. A
      // compound branch is flattened under the key g/n/ instead.
      if (d > 0 && context[d] && !prefix[d].empty()) {
        XmlNode branch;
        bool truncated = false;
        if (!scanner.readElement(branch, kXmlSideBranchMaxElements, truncated)) return scanner.error;
        if ((attributesLeftOut() || tagLeftOut) && !truncated) noteAttributesLeftOut();
        if (truncated) {
          appendUnique(warnings_, sideBranchWarning(name));
          appendUnique(leftOut_, LeftOut::inSheet(LeftOut::Kind::SideBranch, {}));
          continue;
        }
        // Counted after the truncation check, so an omitted branch does not take up an index.
        const int count = ++counts[d][name];
        key = prefix[d];
        key += name;
        if (count > 1) key += "[" + std::to_string(count) + "]";
        if (isCompound(branch)) {
          key += '/';
          flattenXmlRecord(flattening_, branch, key, *context[d], 1);
        } else {
          context[d]->set(key, ownText(branch));
        }
      } else {
        noteIgnored(d, name);
        // Without a context the children of this element also end up here, instead of picking up
        // one left in the slot by an earlier sibling.
        context[d + 1].reset();
      }
      continue;
    }
    // The copy keeps groups apart: what is added under one ancestor does not reach its siblings.
    // Its own attributes follow as fields such as g/@id.
    XmlRecord inherited = context[d] ? inheritedCopy(*context[d]) : XmlRecord();
    if (tagLeftOut) noteAttributesLeftOut();
    for (const XmlAttribute& attribute : scanner.attributes) {
      if (isNamespaceDeclaration(attribute)) continue;
      inherited.set(name + "/@" + attribute.localName, attribute.value);
    }
    context[d + 1] = std::move(inherited);
    prefix[d + 1] = name + "/";
    counts[d + 1].clear();
  }
}

// Writes the header row last because columns keep appearing while records stream in. The sheets,
// warnings and left-out items are moved out of the importer, so it can be called only once.
ImportedWorkbook XmlStreamImporter::finish(std::string_view name) {
  model::Workbook workbook{std::string(name)};
  std::vector<std::unique_ptr<model::Sheet>> sheets;
  sheets.reserve(tables_.size());
  for (StreamedTable& table : tables_) {
    // A table that got no column still gets one header, matching the minimum of one header cell
    // that writeRecord reserves.
    if (table.headers.empty()) {
      table.headers.emplace_back("valor");
      table.widths.push_back(64);
    }
    for (std::size_t i = 0; i < table.headers.size(); ++i) {
      table.sheet->setCell(1, static_cast<std::int32_t>(i + 1),
                           model::Cell::text(decodeOoxmlEscapes(table.headers[i]), kImportHeaderStyle));
    }
    applyColumnWidths(*table.sheet, table.widths);
    sheets.push_back(std::move(table.sheet));
  }
  adoptImportedSheets(workbook, sheets);
  for (const std::string& text : flattening_.flattening) appendUnique(warnings_, text);
  for (LeftOut& item : flattening_.leftOut) appendUnique(leftOut_, std::move(item));
  return ImportedWorkbook{std::move(workbook), warnings_.take(), leftOut_.take()};
}

// Checks the head of the source, then reads it twice from the start: once to sample and set up the
// tables, once to stream the records. Each pass needs its own rewind, and a source that cannot go
// back fails the import.
core::Result<ImportedWorkbook> XmlStreamImporter::run(std::string_view name) {
  using ImportResult = core::Result<ImportedWorkbook>;
  std::string head(kXmlHeadBytes, '\0');
  std::size_t filled = 0;
  while (filled < head.size()) {
    // A read may return fewer bytes than asked for, so only 0 is taken as the end.
    const std::size_t got = source_.read(head.data() + filled, head.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  head.resize(filled);
  if (head.size() >= 2 && (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))) {
    if (!source_.rewind()) return ImportResult::failure(xmlReadFailure(name));
    // UTF-16 takes the whole-file route, with everything read into memory.
    return importXmlText(readAllBytes(source_), name, limits_);
  }
  std::string_view view = head;
  if (view.size() >= 3 && view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  if (isXmlBlank(view)) {
    // A blank head only says the file is empty when nothing follows it; elements may still come.
    bool blankToTheEnd = head.size() < kXmlHeadBytes;
    if (!blankToTheEnd) {
      std::string chunk(kXmlHeadBytes, '\0');
      for (;;) {
        const std::size_t got = source_.read(chunk.data(), chunk.size());
        if (got == 0) {
          blankToTheEnd = true;
          break;
        }
        if (!isXmlBlank(std::string_view(chunk).substr(0, got))) break;
      }
    }
    if (blankToTheEnd) return ImportResult::failure(std::string(kXmlEmptyFile));
  }
  if (hasDoctypeAt(view)) return ImportResult::failure(std::string(kXmlDoctypeRefused));
  // Frees the buffer before the passes begin; view points into it and must not be used from here
  // on.
  head = std::string();

  if (!source_.rewind()) return ImportResult::failure(xmlReadFailure(name));
  if (auto error = prepareTables()) return ImportResult::failure(std::move(*error));
  if (!source_.rewind()) return ImportResult::failure(xmlReadFailure(name));
  // The allowance for inherited copies is measured against the bytes of the second pass alone, so
  // what the checks and the sample read must not count.
  source_.delivered = 0;
  if (auto error = streamRecords()) return ImportResult::failure(std::move(*error));
  return ImportResult::success(finish(name));
}

}  // namespace brivane::io
