// The streaming XML import: a first pass samples the document's structure and fixes the tables, a
// second pass reads every record element whole, flattens it with what the elements around it pass
// on, and writes it as the next row of its table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/result.h"
#include "io/common/byte_source.h"
#include "io/common/file_formats.h"
#include "io/common/import_helpers.h"
#include "io/common/kept_once.h"
#include "io/xmldata/records.h"
#include "io/xmldata/sampled_paths.h"
#include "model/cell.h"
#include "model/sheet.h"

namespace brivane::io {

// What the first pass keeps of the document: under each element, this many children of one name.
inline constexpr int kXmlSampleChildrenPerName = 3;
inline constexpr std::uint64_t kXmlSampleBudget = 2'097'152;
// Descendant elements of a side branch read into a record's inherited fields.
inline constexpr std::uint64_t kXmlSideBranchMaxElements = 64;
inline constexpr std::size_t kXmlHeadBytes = 65'536;

struct StreamedTable {
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  std::string name;
  std::vector<std::vector<std::string>> paths;
  std::vector<std::pair<std::string, std::string>> headerRenames;
  std::optional<XmlRecord> fixedContext;
  std::unique_ptr<model::Sheet> sheet;
  std::optional<ImportStyles> styles;  // of the sheet
  std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>> columns;  // identity to column
  std::vector<std::string> headers;
  std::vector<std::int32_t> widths;
  std::int32_t rows = 0;
  std::int64_t cells = 0;
  bool full = false;
  bool columnsDropped = false;
};

class XmlStreamImporter {
 public:
  XmlStreamImporter(ByteSource& source, const DataImportLimits& limits);

  core::Result<ImportedWorkbook> run(std::string_view name);

  std::optional<std::string> prepareTables();
  core::Result<std::unique_ptr<XmlNode>> sampleDocument();
  std::optional<std::string> streamRecords();
  void writeRecord(StreamedTable& table, const XmlRecord& fields);
  ImportedWorkbook finish(std::string_view name);

 private:
  // Counts what the source delivers, so that the work spent copying inherited fields stays
  // proportional to the bytes read.
  class CountingSource final : public ByteSource {
   public:
    explicit CountingSource(ByteSource& inner) : inner_(inner) {}
    std::size_t read(char* buffer, std::size_t n) override {
      const std::size_t got = inner_.read(buffer, n);
      delivered += got;
      return got;
    }
    bool rewind() override { return inner_.rewind(); }
    std::uint64_t delivered = 0;

   private:
    ByteSource& inner_;
  };

  // A copy of inherited fields for a record or an enclosing element, or an empty record once the
  // copies have cost too much for the bytes read.
  XmlRecord inheritedCopy(const XmlRecord& fields);

  // A field of the record being written: its header, its identity (the header without "[1]") and
  // its typed value; kept between records to spare allocations.
  struct PendingCell {
    std::string_view header;
    std::string identity;
    std::optional<ImportedValue> value;
  };

  CountingSource source_;
  const DataImportLimits& limits_;
  XmlImportWarnings flattening_;  // of the records read, said after the others
  std::unordered_set<std::string> usedSheetNames_;
  WarningsOnce warnings_;
  LeftOutOnce leftOut_;  // what the import left out, beside its warnings
  std::vector<StreamedTable> tables_;
  bool fixedContext_ = false;
  XmlSampledPaths sampledPaths_;  // what the first pass saw, for the second
  bool sampleCut_ = false;  // the first pass stopped at its budget, before the document's end
  std::uint64_t inheritedFieldsCopied_ = 0;
  std::vector<PendingCell> pendingCells_;
};

}  // namespace brivane::io
