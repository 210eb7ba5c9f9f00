// Opening packages whose workbook-wide lists are long: defined names, the distinct unknown functions of
// one formula, cell formats, and sheets. Each is timed at four sizes, doubling, and fitted by Google Benchmark's
// complexity report: the time per item should stay flat (an N fit), as a search of the list for each
// new item would make it grow with N. The formats also report the heap the import peaks at per format.
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define BRIVANE_BENCH_COUNT_HEAP
#include "bench_memory.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/read/workbook.h"

namespace {

using namespace brivane::io;
namespace bench = brivane::bench;

// The default namespace of the workbook, worksheet and styles parts.
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used twice over: as the namespace of the r:id attribute, and as the stem of relationship types,
// to which /worksheet or /styles is added.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A package of one sheet with the given rows, workbook members after its sheets, and styles part.
std::string package(const std::string& rows, const std::string& workbookExtra, const std::string& styles) {
  std::vector<XlsxPart> parts;
  parts.push_back({"[Content_Types].xml",
                   "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"});
  // The sheet's r:id must match the Id in the relationships part below, which leads to the
  // worksheet. The extra members go after the sheets element, where the schema expects
  // definedNames.
  parts.push_back({"xl/workbook.xml", "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + std::string(kRel) +
                                          "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                                          workbookExtra + "</workbook>"});
  parts.push_back({"xl/_rels/workbook.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"" + std::string(kRel) + "/styles\" Target=\"styles.xml\"/></Relationships>"});
  parts.push_back({"xl/worksheets/sheet1.xml",
                   "<worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData>" + rows + "</sheetData></worksheet>"});
  // An empty string leaves the part out, as the names and functions packages do; their cells carry
  // no style index.
  if (!styles.empty()) parts.push_back({"xl/styles.xml", styles});
  ZipWriteResult zip = writeZipPackage(std::move(parts), 6);
  if (!zip.bytes) throw std::runtime_error("the benchmark package was not written");
  // The bytes are moved out of the result, which is safe to dereference only after the check
  // above.
  return std::move(*zip.bytes);
}

// The package of one kind and size, built on first use.
const std::string& packageOfSize(std::string_view kind, std::int64_t count, std::string (*build)(std::int64_t)) {
  // Google Benchmark may call a benchmark function several times while it settles the iteration
  // count, so the package is kept between calls. Callers hold the returned reference through their
  // loops, and a std::map keeps it valid when other sizes are added.
  static std::map<std::pair<std::string, std::int64_t>, std::string> built;
  std::string& bytes = built[{std::string(kind), count}];
  // Empty means not built yet. If the builder throws, the entry stays empty and the next call
  // tries again.
  if (bytes.empty()) bytes = build(count);
  return bytes;
}

// The names are all distinct, while their targets repeat every 1,000 rows: nombre0 and nombre1000
// both point to $A$1. What grows with count is the list of names, since the sheet stays at one
// cell.
std::string namesPackage(std::int64_t count) {
  std::string names = "<definedNames>";
  for (std::int64_t i = 0; i < count; ++i) {
    names += "<definedName name=\"nombre" + std::to_string(i) + "\">Hoja1!$A$" + std::to_string(i % 1000 + 1) +
             "</definedName>";
  }
  return package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", names + "</definedNames>", "");
}

// Puts all the calls into the formula of a single cell, each with a different name. A count of 3
// gives FUNCX0(1)+FUNCX1(1)+FUNCX2(1), so the text of the formula grows along with the list.
std::string unknownFunctionsPackage(std::int64_t count) {
  std::string formula;
  for (std::int64_t i = 0; i < count; ++i) formula += (i > 0 ? "+FUNCX" : "FUNCX") + std::to_string(i) + "(1)";
  return package("<row r=\"1\"><c r=\"A1\"><f>" + formula + "</f><v>0</v></c></row>", "", "");
}

// The xf entries are identical, so the formats differ only in their index. The sheet keeps 20 rows
// at any count, which leaves the length of cellXfs as what changes between sizes. The count must
// be at least 1, as it is used as a divisor.
std::string formatsPackage(std::int64_t count) {
  std::string xfs;
  for (std::int64_t i = 0; i < count; ++i) xfs += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
  std::string rows;
  for (std::int64_t r = 1; r <= 20; ++r) {
    // The remainder keeps the style index inside cellXfs. From 75,000 formats up it changes
    // nothing, as the last row asks for 20 * 997 = 19,940; with 1,000 formats that row would use
    // 940.
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"" +
            std::to_string(r * 997 % count) + "\"><v>1</v></c></row>";
  }
  // One font, one fill and one border are enough, because every xf refers to index 0 of each.
  return package(rows, "",
                 "<styleSheet xmlns=\"" + std::string(kMain) + "\"><fonts><font/></fonts><fills><fill/></fills>"
                 "<borders><border/></borders><cellXfs>" + xfs + "</cellXfs></styleSheet>");
}

// Sheets of two cells each (a number and a formula), as many as a package may hold.
std::string sheetsPackage(std::int64_t count) {
  std::vector<XlsxPart> parts;
  std::string sheets;
  std::string rels;
  for (std::int64_t i = 1; i <= count; ++i) {
    // One number ties the sheet's pieces together: for 3 they are the name H3, sheetId 3,
    // relationship rId3 and the part sheet3.xml. A mismatch between the relationship ids would
    // leave the sheet without its worksheet.
    const std::string n = std::to_string(i);
    sheets += "<sheet name=\"H" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(kRel) + "/worksheet\" Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    // The formula in B1 is written without a cached value, unlike the one in
    // unknownFunctionsPackage().
    parts.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet xmlns=\"" + std::string(kMain) +
                                                             "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>" + n +
                                                             "</v></c><c r=\"B1\"><f>A1*2</f></c></row></sheetData></worksheet>"});
  }
  parts.push_back({"[Content_Types].xml",
                   "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"});
  // Added after the loop, when the list of sheets is complete; the same holds for the
  // relationships.
  parts.push_back({"xl/workbook.xml", "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + std::string(kRel) +
                                          "\"><sheets>" + sheets + "</sheets></workbook>"});
  parts.push_back({"xl/_rels/workbook.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                       "</Relationships>"});
  // At 65,000 sheets the package has 65,003 parts with the three added here, below the 65,535
  // entries that a zip archive can count without its 64-bit extension.
  ZipWriteResult zip = writeZipPackage(std::move(parts), 1);
  if (!zip.bytes) throw std::runtime_error("the benchmark package was not written");
  return std::move(*zip.bytes);
}

// Opens the archive and imports it, so the time covers both, and also freeing the result, which is
// destroyed on return. A failed import marks the benchmark as skipped with the reader's message.
void importOnce(benchmark::State& state, const std::string& bytes) {
  auto opened = ZipPackage::open(bytes, kXlsxImportZipLimits);
  auto result = readWorkbookPackage(*opened, XlsxImportOptions{0, "bench.xlsx"});
  if (!result.ok()) state.SkipWithError(result.message().c_str());
  benchmark::DoNotOptimize(result);
}

void BM_DefinedNames(benchmark::State& state) {
  // Built or fetched before the loop, so that writing the package is never timed.
  const std::string& bytes = packageOfSize("names", state.range(0), namesPackage);
  for (auto _ : state) importOnce(state, bytes);
  // Tells the library which N this run stands for; the fit asked for by Complexity() is made over
  // these values.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DefinedNames)->RangeMultiplier(2)->Range(12'500, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_UnknownFunctions(benchmark::State& state) {
  const std::string& bytes = packageOfSize("functions", state.range(0), unknownFunctionsPackage);
  for (auto _ : state) importOnce(state, bytes);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnknownFunctions)->RangeMultiplier(2)->Range(12'500, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

// Besides the time, this reports the import's heap peak divided by the number of formats. Costs
// that do not depend on the formats are in that figure too, and weigh less as the count grows.
void BM_CellFormats(benchmark::State& state) {
  const std::string& bytes = packageOfSize("formats", state.range(0), formatsPackage);
  std::int64_t peak = 0;
  for (auto _ : state) {
    // The package is already in memory here, so building it is outside the tracked stretch. Each
    // iteration tracks one import, and the counter keeps the peak of the last.
    bench::startHeapTracking();
    importOnce(state, bytes);
    bench::stopHeapTracking();
    peak = bench::heapCount.peak;
  }
  state.SetComplexityN(state.range(0));
  state.counters["heap_bytes_per_format"] = static_cast<double>(peak) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_CellFormats)->RangeMultiplier(2)->Range(75'000, 600'000)->Unit(benchmark::kMillisecond)->Complexity();

// The workbook of 65,000 sheets at the top: each sheet's import should cost the same however many came
// before it.
void BM_ManySheets(benchmark::State& state) {
  const std::string& bytes = packageOfSize("sheets", state.range(0), sheetsPackage);
  for (auto _ : state) importOnce(state, bytes);
  state.SetComplexityN(state.range(0));
}
// The sizes are listed one by one, each double the one before, to end exactly at 65,000: 8,125 *
// 8.
BENCHMARK(BM_ManySheets)->Arg(8'125)->Arg(16'250)->Arg(32'500)->Arg(65'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
