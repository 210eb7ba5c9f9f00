// Fuzzes the zip package reader under the import's caps: open, list, read every entry and a few
// fixed names. Properties: the charges never pass the caps, nothing read is larger than the budget it
// was read under, and what reads back rewrites to an archive that reads back the same.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"

namespace {

using namespace brivane::io;
using brivane::fuzz::require;

constexpr std::uint64_t kRoundTripBytes = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  if (!package) return 0;

  const std::uint64_t ceiling =
      std::min<std::uint64_t>(kXlsxImportZipLimits.maxTotalBytes, std::max<std::uint64_t>(1000 * size, 16u << 20));
  std::vector<std::string> names = package->entryNames();
  for (const char* fixed : {"[Content_Types].xml", "xl/workbook.xml", "XL/WORKBOOK.XML", "/xl/styles.xml", "", "/"}) {
    names.push_back(fixed);
  }
  std::map<std::string, std::string> firstReads;
  std::uint64_t readBytes = 0;
  for (const std::string& name : names) {
    const std::uint64_t budget = package->remainingBudget();
    const std::uint64_t before = package->consumedBytes();
    const std::optional<std::string> text = package->read(name);
    require(package->consumedBytes() >= before, "the charge went down");
    require(package->consumedBytes() - before <= budget, "charged more than the budget");
    require(package->consumedBytes() <= ceiling, "charged past the caps");
    if (!text) continue;
    require(text->size() <= budget, "read more than the budget");
    require(package->consumedBytes() - before == text->size(), "charge differs from the bytes read");
    readBytes += text->size();
    firstReads.emplace(name, *text);
  }

  // Entries read back, written again and reopened, give the same bytes (names kept as listed; the
  // writer takes names as text, which cannot hold a NUL).
  if (readBytes > kRoundTripBytes) return 0;
  std::vector<XlsxPart> parts;
  for (const std::string& name : package->entryNames()) {
    const auto found = firstReads.find(name);
    const bool writable = !name.empty() && name.front() != '/' && name.find('\0') == std::string::npos;
    if (found != firstReads.end() && writable) parts.push_back({name, found->second});
  }
  const ZipWriteResult written = writeZipPackage(parts, 1);
  require(written.bytes.has_value(), "rewriting failed");
  const auto reopened = ZipPackage::open(*written.bytes, kXlsxImportZipLimits);
  require(reopened != nullptr, "the rewritten archive does not open");
  for (const XlsxPart& part : parts) {
    require(reopened->read(part.name) == firstReads.at(part.name), "the rewritten entry reads differently");
  }
  return 0;
}
