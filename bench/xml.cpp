// XML throughput on seeded documents: the pull scanner over a 16 MB data file (events only, and whole
// records as the streaming import reads them), parseXml over a 4 MB data file (the largest read whole)
// and a 10 MB worksheet-shaped part, and the XML data export of a sheet of 100,000 rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "generated_text.h"
#include "io/common/byte_source.h"
#include "io/xml/node.h"
#include "io/xml/parse.h"
#include "io/xml/scanner.h"
#include "io/xmldata/xmldata_export.h"
#include "model/workbook.h"

namespace {

using namespace brivane::io;

// Records of eight fields with numbers, dates, Spanish text, an attribute and a few references.
std::string dataDocument(std::size_t targetBytes) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> number(0, 999999);
  const char* words[] = {"pan", "leche", "café", "azúcar", "niño & niña", "camión", "\"cita\"", "año"};
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pedidos>\n";
  // The size is tested before each record, so the document passes the target by at most one record
  // plus the closing tag.
  for (int id = 1; doc.size() < targetBytes; ++id) {
    doc += "  <pedido id=\"" + std::to_string(id) + "\" estado=\"abierto\">\n";
    // Some words hold an ampersand or quotes; without escaping, "niño & niña" would make the
    // document malformed.
    doc += "    <cliente>" + xmlEscape(words[number(random) % 8], true) + "</cliente>\n";
    // The fixed digits around the draws give months 01 to 09 and days 10 to 19, so each date is
    // valid and has two-digit parts.
    doc += "    <fecha>2024-0" + std::to_string(1 + number(random) % 9) + "-1" + std::to_string(number(random) % 10) + "</fecha>\n";
    doc += "    <importe>" + std::to_string(number(random)) + "." + std::to_string(number(random) % 100) + "</importe>\n";
    doc += "    <producto>" + xmlEscape(words[number(random) % 8], true) + "</producto>\n";
    doc += "    <cantidad>" + std::to_string(number(random) % 50) + "</cantidad>\n";
    // The CDATA section carries a bare "<" that must reach the reader as text and not as a tag.
    // This is one of the eight child elements that BM_ScannerRecords counts on.
    doc += "    <nota><![CDATA[sin <prisa>]]></nota>\n";
    doc += "    <ciudad>Sevilla</ciudad>\n    <pagado>true</pagado>\n  </pedido>\n";
  }
  return doc + "</pedidos>\n";
}

// The document is built on first use and shared by both scanner benchmarks, so the two throughputs
// refer to the same 16 MiB of input.
const std::string& data16() {
  static const std::string doc = dataDocument(16u << 20);
  return doc;
}

// Walks the whole document without building nodes, which gives the cost of scanning alone;
// BM_ScannerRecords adds the building of one tree per record.
void BM_ScannerEvents(benchmark::State& state) {
  const std::string& doc = data16();
  std::uint64_t expected = 0;
  for (auto _ : state) {
    MemorySource source(doc);
    XmlPullScanner scanner(source);
    scanner.start();
    std::uint64_t events = 0;
    XmlPullEvent event;
    while ((event = scanner.next()) != XmlPullEvent::EndOfDocument) {
      // An error is an event of its own and does not end the loop condition, so it has to be
      // caught here.
      if (event == XmlPullEvent::Error) throw std::runtime_error(scanner.error);
      ++events;
    }
    // The first pass sets the reference count, and each later pass over the same text must reach
    // it exactly.
    if (expected == 0) expected = events;
    if (events != expected) throw std::runtime_error("event count changed");
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
  state.counters["events"] = static_cast<double>(expected);
}
BENCHMARK(BM_ScannerEvents)->Unit(benchmark::kMillisecond);

void BM_ScannerRecords(benchmark::State& state) {
  const std::string& doc = data16();
  for (auto _ : state) {
    MemorySource source(doc);
    XmlPullScanner scanner(source);
    scanner.start();
    std::uint64_t fields = 0;
    XmlPullEvent event;
    while ((event = scanner.next()) != XmlPullEvent::EndOfDocument) {
      if (event == XmlPullEvent::Error) throw std::runtime_error(scanner.error);
      // Depth 1 selects the pedido elements directly under the root. Reading from there consumes
      // the record with its fields, so the outer loop goes on with what follows it.
      if (event == XmlPullEvent::StartElement && scanner.depth == 1) {
        // Declared inside the loop, so the tree of one record is released before the next is read
        // and memory does not grow with the document.
        XmlNode record;
        bool truncated = false;
        // The limit is the largest 64-bit value, so truncation plays no part here and the flag is
        // not looked at afterwards.
        if (!scanner.readElement(record, UINT64_MAX, truncated)) throw std::runtime_error(scanner.error);
        fields += record.childElements().size();
      }
    }
    // Each record has eight child elements, so a lost or extra field shows as a remainder. Zero is
    // tested separately because it divides evenly as well.
    if (fields % 8 != 0 || fields == 0) throw std::runtime_error("unexpected field count");
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ScannerRecords)->Unit(benchmark::kMillisecond);

// The caller supplies the child count from a parse of its own, and each timed parse must match it.
// The result lives inside the loop, so freeing the tree is part of the measured time.
void parseBenchmark(benchmark::State& state, const std::string& doc, bool protect, std::size_t expectedChildren) {
  for (auto _ : state) {
    XmlParseResult result = parseXml(doc, XmlParseLimits{512, protect});
    if (!result.root) throw std::runtime_error(result.message);
    // A worksheet has its rows under sheetData; the data document has no such element, so there
    // the children of the root are counted instead.
    const XmlNode* holder = result.root->firstChild("sheetData");
    const std::size_t children = (holder ? holder : result.root.get())->childElements().size();
    if (children != expectedChildren) throw std::runtime_error("unexpected child count");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_ParseXmlData4MB(benchmark::State& state) {
  static const std::string doc = dataDocument(4u << 20);
  // This reference parse uses the default limits and runs once, outside the timed loop.
  static const std::size_t records = parseXml(doc, {}).root->childElements().size();
  parseBenchmark(state, doc, false, records);
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ParseXmlData4MB)->Unit(benchmark::kMillisecond);

void BM_ParseXmlWorksheet10MB(benchmark::State& state) {
  static const std::string doc = brivane::bench::worksheetDocument(10u << 20);
  // Counts the rows under sheetData, the same element parseBenchmark looks for, and uses the same
  // limits as the timed parse.
  static const std::size_t rows = parseXml(doc, {512, true}).root->firstChild("sheetData")->childElements().size();
  parseBenchmark(state, doc, true, rows);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ParseXmlWorksheet10MB)->Unit(benchmark::kMillisecond);

// A header row and 100,000 rows of six columns: texts that need escaping, numbers, dates and booleans.
const brivane::model::Workbook& exportWorkbook() {
  using brivane::model::Cell;
  // The workbook is built once and owned by this static pointer, so the reference returned below
  // stays valid until the program exits.
  static const std::unique_ptr<brivane::model::Workbook> workbook = [] {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> number(0, 999999);
    const char* words[] = {"pan", "leche", "café", "azúcar", "niño & niña", "camión", "\"cita\"", "a<b"};
    auto book = std::make_unique<brivane::model::Workbook>("pedidos.xlsx");
    brivane::model::Sheet& sheet = *book->addSheet("Pedidos").value();
    const char* headers[] = {"Cliente", "Importe", "Fecha", "Producto", "Cantidad", "Pagado"};
    // Columns start at 1 while the header array starts at 0, hence the shift.
    for (int col = 1; col <= 6; ++col) sheet.setCell(1, col, Cell::text(headers[col - 1]));
    // Row 1 holds the headers, so rows 2 to 100,001 make 100,000 data rows.
    for (int row = 2; row <= 100'001; ++row) {
      sheet.setCell(row, 1, Cell::text(words[number(random) % 8]));
      // Dividing by 100.0 rather than 100 keeps the cents: 123456 becomes 1234.56, within a range
      // of 0 to 9999.99.
      sheet.setCell(row, 2, Cell::number(number(random) / 100.0));
      sheet.setCell(row, 3, Cell::date(45000 + number(random) % 1000));
      sheet.setCell(row, 4, Cell::text(words[number(random) % 8]));
      sheet.setCell(row, 5, Cell::number(number(random) % 50));
      sheet.setCell(row, 6, Cell::boolean(number(random) % 2 == 0));
    }
    return book;
  }();
  return *workbook;
}

void BM_ExportXml100kRows(benchmark::State& state) {
  const brivane::model::Workbook& workbook = exportWorkbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const XmlExport result = exportXml(workbook);
    if (bytes == 0) bytes = result.xml.size();
    // The size of the first export is the reference for the rest, and a single warning fails the
    // run as well.
    if (result.xml.size() != bytes || !result.warnings.empty()) throw std::runtime_error("export changed");
    benchmark::DoNotOptimize(result.xml.data());
  }
  // Throughput is counted in bytes of XML produced, as the input is a workbook in memory.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportXml100kRows)->Unit(benchmark::kMillisecond);

}  // namespace
