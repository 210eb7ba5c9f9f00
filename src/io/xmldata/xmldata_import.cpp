// The entry of the XML data import and its whole-document driver.
#include "io/xmldata/xmldata_import.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "io/common/import_helpers.h"
#include "io/common/kept_once.h"
#include "io/xmldata/import_document.h"
#include "io/xmldata/import_stream.h"
#include "io/xmldata/record_lists.h"
#include "io/xmldata/table_sheets.h"

namespace brivane::io {
namespace {

using ImportResult = core::Result<ImportedWorkbook>;

// Fields the rows of one import may hold at most, whatever the enclosing elements repeat into every
// record; a document may raise it by its own size.
constexpr std::int64_t kRowFieldBudget = 4'194'304;

}  // namespace

// Imports XML data into a workbook along two routes: a whole text parsed into a tree, or a scan of
// a stream. importXml chooses by file size, and importXmlText still turns to the scanner when the
// text exceeds the tree parser's limits. On the tree route, record lists are detected, converted
// to rows and built into sheets, while warnings gather in separate lists that are joined in a
// fixed order at the end.
std::string xmlReadFailure(std::string_view name) { return "No se pudo leer el archivo: " + std::string(name); }

std::string readAllBytes(ByteSource& source) {
  std::string all;
  std::string buffer(kXmlHeadBytes, '\0');
  for (;;) {
    const std::size_t got = source.read(buffer.data(), buffer.size());
    if (got == 0) return all;
    // Only the `got` bytes just read are taken; the rest of the reused buffer may hold bytes of an
    // earlier read.
    all.append(buffer, 0, got);
  }
}

ImportResult importXmlText(std::string_view text, std::string_view name, const DataImportLimits& limits) {
  // Declared at function level because `text` views it after a conversion and is read until the
  // end.
  std::string fromUtf16;
  std::uint64_t replaced = 0;
  if (hasUtf16ByteOrderMark(text)) {
    fromUtf16 = utf16XmlToUtf8(text, replaced);
    text = fromUtf16;
  }
  // Both the scanner's result and the tree's pass through here, so the count of replaced
  // characters is reported on either route; a failure passes unchanged.
  const auto withUtf16Warning = [&](ImportResult result) {
    if (result.ok() && replaced > 0) appendUnique(result.value().warnings, invalidUtf16Warning(replaced));
    return result;
  };
  bool beyondTree = false;
  auto loaded = parseXmlDocument(text, &beyondTree);
  if (!loaded.ok()) {
    // Only the tree parser's own limits refused it: the scanner reads it as a larger file would be.
    if (!beyondTree) return ImportResult::failure(std::move(loaded).message());
    MemorySource source(text);
    XmlStreamImporter importer(source, limits);
    return withUtf16Warning(importer.run(name));
  }
  const std::unique_ptr<XmlNode> root = std::move(loaded).value();

  XmlImportWarnings detection;
  std::vector<XmlRecordList> lists = collectElementPaths(detection, *root);
  std::vector<std::string> ownWarnings;
  std::vector<LeftOut> leftOut;
  if (static_cast<std::int64_t>(lists.size()) > limits.maxTables) {
    appendUnique(ownWarnings, tooManyTablesWarning(limits.maxTables));
    appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Tables, {}));
    // The max keeps a negative maxTables from becoming a huge size in the unsigned conversion.
    lists.resize(static_cast<std::size_t>(std::max(limits.maxTables, 0)));
  }

  model::Workbook workbook{std::string(name)};
  std::unordered_set<std::string> usedNames;
  std::vector<std::unique_ptr<model::Sheet>> sheets;
  // A text of 1,000,000 bytes gets the fixed 4,194,304 fields, one of 10,000,000 bytes gets
  // 10,000,000.
  std::int64_t fieldBudget = std::max<std::int64_t>(kRowFieldBudget, static_cast<std::int64_t>(text.size()));
  for (std::size_t k = 0; k < lists.size(); ++k) {
    bool cut = false;
    // `cut` starts false for each list and goes on as rowsCut, so a list shortened here is
    // reported under its own sheet name.
    const std::vector<XmlRecord> rows = convertXmlRecords(detection, lists[k], fieldBudget, cut);
    sheets.push_back(buildXmlTableSheet(xmlSheetId(k + 1), uniqueSheetName(usedNames, lists[k].name), rows,
                                        limits, ownWarnings, leftOut, cut));
  }
  // Without any list the workbook still gets one sheet, named after the root element, with the id
  // a first list would have had.
  if (lists.empty()) sheets.push_back(makeXmlImportSheet("s1", uniqueSheetName(usedNames, root->localName)));
  adoptImportedSheets(workbook, sheets);

  WarningsOnce warnings;
  for (std::string& text : detection.merged()) {
    // Structure warnings that flattening also raised are held back here, so the final order is
    // structure, then limits, then flattening.
    if (std::find(detection.flattening.begin(), detection.flattening.end(), text) == detection.flattening.end()) {
      appendUnique(warnings, std::move(text));
    }
  }
  for (std::string& text : ownWarnings) appendUnique(warnings, std::move(text));
  for (const std::string& text : detection.flattening) appendUnique(warnings, text);
  for (LeftOut& item : detection.leftOut) appendUnique(leftOut, std::move(item));
  return withUtf16Warning(
      ImportResult::success(ImportedWorkbook{std::move(workbook), warnings.take(), std::move(leftOut)}));
}

ImportResult importXmlStream(std::istream& stream, std::string_view name, const DataImportLimits& limits) {
  StreamSource source(stream);
  XmlStreamImporter importer(source, limits);
  return importer.run(name);
}

ImportResult importXml(const std::filesystem::path& path, const DataImportLimits& limits,
                       std::uint64_t wholeFileMaxBytes) {
  const std::string name = pathText(path.filename());
  std::ifstream stream(path, std::ios::binary);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The size is used only after this check, since file_size returns the largest possible value on
  // an error.
  if (!stream.is_open() || ec) return ImportResult::failure(xmlReadFailure(name));
  // A file of exactly wholeFileMaxBytes is still read whole. Nothing has been read yet, so the
  // stream starts at its first byte.
  if (size > wholeFileMaxBytes) return importXmlStream(stream, name, limits);
  std::string text(static_cast<std::size_t>(size), '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  // If fewer bytes arrive than the size promised, the text is shortened to them, so that no
  // padding zeros reach the parser.
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0)));
  return importXmlText(text, name, limits);
}

}  // namespace brivane::io
