// The sheet rules import at volume: a workbook whose worksheet holds 40,000 conditional formats (half
// of them of distinct unsupported types, so each raises its own warning) and 40,000 data validations,
// opened whole through importXlsx, and the same at twice the count to show the time stays linear.
// Items are rules (formats + validations).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/read/workbook.h"

namespace {

using namespace brivane::io;

// Generates a complete workbook package as text, writes it to a temporary file and times its
// import from disk. The worksheet text comes from seeded rule and validation snippets, and the
// remaining parts are the least needed to reach that sheet and its one differential format. After
// each import the counts of kept rules and warnings are checked against bounds, so a pass that
// silently dropped the rules could not be mistaken for a fast one.
constexpr std::int64_t kRules = 40'000;

// Gives a single-letter column from A to Z and a row from 1 to 100,000, e.g. draws of 27 and 41
// for column and row give B42.
std::string cell(std::mt19937_64& random) {
  return std::string(1, static_cast<char>('A' + random() % 26)) + std::to_string(1 + random() % 100'000);
}

// Picks one of eight shapes with equal weight. Only the expression rule draws again for its
// content; the others are constant text, so two of the same shape in one block are exact copies of
// each other.
std::string supportedRule(std::mt19937_64& random) {
  switch (random() % 8) {
    case 0: return R"(<cfRule type="cellIs" operator="between" dxfId="0"><formula>1.5</formula><formula>10</formula></cfRule>)";
    // The raw string ends at its first closing parenthesis followed by a quote, so the opening
    // parenthesis of AND belongs to the text and the drawn cell follows it: K5 yields
    // AND(K5&gt;0,ISNUMBER(A1)). The comparison sign is escaped because the formula is XML text.
    case 1: return R"(<cfRule type="expression" dxfId="0"><formula>AND()" + cell(random) + R"(&gt;0,ISNUMBER(A1))</formula></cfRule>)";
    case 2: return R"(<cfRule type="containsText" operator="containsText" text="abc"><formula>NOT(ISERROR(SEARCH("abc",A1)))</formula></cfRule>)";
    case 3: return R"(<cfRule type="top10" rank="5" percent="1"/>)";
    case 4: return R"(<cfRule type="dataBar"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule>)";
    case 5:
      return R"(<cfRule type="colorScale"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)"
             R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)";
    case 6:
      return R"(<cfRule type="iconSet"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="33"/>)"
             R"(<cfvo type="percent" val="67"/></iconSet></cfRule>)";
    default: return R"(<cfRule type="timePeriod" timePeriod="last7Days"/>)";
  }
}

// The range is drawn before the kind, and apart from it each of the five kinds is constant text.
// That is why as few as five different validations may remain once those alike over other cells
// are merged.
std::string validation(std::mt19937_64& random) {
  const std::string range = cell(random);
  switch (random() % 5) {
    case 0: return R"(<dataValidation type="list" sqref=")" + range + R"("><formula1>"a,b,c"</formula1></dataValidation>)";
    case 1:
      // No operator attribute is written here; the format then takes the two formulas as the
      // bounds of a "between" test.
      return R"(<dataValidation type="whole" sqref=")" + range +
             R"(" allowBlank="1" showErrorMessage="1" error="Fuera de rango"><formula1>1</formula1><formula2>10</formula2></dataValidation>)";
    case 2: return R"(<dataValidation type="decimal" operator="greaterThan" sqref=")" + range + R"("><formula1>0.5</formula1></dataValidation>)";
    case 3: return R"(<dataValidation type="custom" sqref=")" + range + R"("><formula1>LEN(A1)&lt;10</formula1></dataValidation>)";
    default: return R"(<dataValidation type="list" sqref=")" + range + R"("><formula1>$Z$1:$Z$9</formula1></dataValidation>)";
  }
}

// `count` formats in blocks of ten (every other one of a new unsupported type) and `count` validations.
std::string worksheet(std::int64_t count) {
  std::mt19937_64 random(24);
  std::string xml = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                    R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)";
  // Each outer step opens one block of ten rules under a shared range. The inner test against
  // count cuts the last block short when count is not a multiple of ten.
  for (std::int64_t i = 0; i < count; i += 10) {
    // The two corners are drawn independently, so the second may lie above or to the left of the
    // first, as in K500:C20.
    xml += R"(<conditionalFormatting sqref=")" + cell(random) + ":" + cell(random) + R"(">)";
    for (std::int64_t j = i; j < i + 10 && j < count; ++j) {
      // Even positions put j into the type name (unsupported0, unsupported2, ...), so no name
      // repeats and each must raise its own warning. A count of 40,000 yields 20,000 of these and
      // 20,000 supported rules.
      xml += j % 2 == 0 ? R"(<cfRule type="unsupported)" + std::to_string(j) + R"("/>)" : supportedRule(random);
    }
    xml += "</conditionalFormatting>";
  }
  xml += "<dataValidations>";
  for (std::int64_t i = 0; i < count; ++i) xml += validation(random);
  return xml + "</dataValidations></worksheet>";
}

// The package of one such worksheet with a bold differential format, written to a file.
std::filesystem::path writePackage(std::int64_t count) {
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The parts are tied by name and id: rId1 in the workbook resolves through the relationships
  // part to worksheets/sheet1.xml, and rId2 leads to styles.xml. The single dxf there is the one
  // that dxfId="0" in the generated rules points at, so removing it would leave those rules
  // without a format.
  std::vector<XlsxPart> parts = {
      {"[Content_Types].xml",
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" )"
       R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)"},
      {"xl/workbook.xml", R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" + rels +
                              R"("><sheets><sheet name="Reglas" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type=")" + rels + R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type=")" + rels + R"(/styles" Target="styles.xml"/></Relationships>)"},
      {"xl/styles.xml", R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                        R"(<dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>)"},
      {"xl/worksheets/sheet1.xml", worksheet(count)},
  };
  const ZipWriteResult zip = writeZipPackage(std::move(parts), 6);
  if (!zip.bytes) throw std::runtime_error("package not written");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("bench_sheet_rules_" + std::to_string(count) + ".xlsx");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the path is returned and imported. The count in the file name keeps the two
  // sizes apart.
  std::ofstream(path, std::ios::binary).write(zip.bytes->data(), static_cast<std::streamsize>(zip.bytes->size()));
  return path;
}

void BM_SheetRules(benchmark::State& state) {
  // The argument is 1 or 2, giving 40,000 or 80,000 formats and as many validations; the package
  // is written before timing starts.
  const std::int64_t count = kRules * state.range(0);
  const std::filesystem::path path = writePackage(count);
  for (auto _ : state) {
    auto imported = importXlsx(path, XlsxImportOptions{});
    if (!imported.ok()) throw std::runtime_error("the generated package does not import");
    const brivane::model::Sheet& sheet = *imported.value().workbook.sheets().front();
    // Copies are kept once (a rule repeated in its block, validations alike over other cells): at most
    // every supported rule and every validation, and one warning per unsupported type.
    const auto formats = static_cast<std::int64_t>(sheet.conditionalFormatting.size());
    const auto validations = static_cast<std::int64_t>(sheet.dataValidations.size());
    // With a count of 40,000 this accepts 2,000 to 20,000 formats, 5 to 40,000 validations and at
    // least 20,000 warnings. The lower format bound leaves room for merging: there are 4,000
    // blocks with five supported rules each, so even one kept per block would pass.
    if (formats < count / 20 || formats > count / 2 || validations < 5 || validations > count ||
        static_cast<std::int64_t>(imported.value().warnings.size()) < count / 2) {
      throw std::runtime_error("unexpected rule or warning count");
    }
    benchmark::DoNotOptimize(imported.value().warnings.data());
  }
  std::filesystem::remove(path);
  // The factor 2 counts formats and validations together, so one pass at argument 1 is 80,000
  // items.
  state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_SheetRules)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
