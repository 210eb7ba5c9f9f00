// A kept entry copied out of its archive later: its bytes, inflated or as stored, come only when they
// are still the entry the directory listed when it was kept, whole and with its size and CRC-32.
#include "io/xlsx/package/entry_copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/zip_fixture.h"

namespace brivane::io {
namespace {

using fixture::buildZip;
using fixture::FixtureEntry;

// The verdict stands apart from the bytes because it comes only when the call returns, after any
// pieces have already been handed over.
struct Poured {
  bool whole = false;
  std::string bytes;
};

// Appends each piece inside the callback, in order of arrival, so no view has to outlive its call.
Poured pour(const ZipStorage& storage, const ZipEntryRef& entry, bool stored) {
  Poured out;
  out.whole = pourZipEntry(storage, entry, stored, [&](std::string_view piece) { out.bytes.append(piece); });
  return out;
}

TEST(ZipEntryCopy, GivesTheEntryInflatedOrAsStored) {
  const std::string content = fixture::pseudoText(200'000);
  for (const bool deflate : {true, false}) {
    const auto package = ZipPackage::open(buildZip({{"uno.xml", content, deflate}}), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    const std::optional<ZipEntryRef> entry = package->reserveEntry("uno.xml");
    ASSERT_TRUE(entry);
    const Poured inflated = pour(*package->storage(), *entry, false);
    EXPECT_TRUE(inflated.whole);
    EXPECT_EQ(inflated.bytes, content);
    const Poured stored = pour(*package->storage(), *entry, true);
    EXPECT_TRUE(stored.whole);
    // For a deflated entry the stored form is the bare deflate stream, without ZIP headers; for an
    // undeflated one both forms are the content itself.
    EXPECT_EQ(stored.bytes, deflate ? fixture::rawDeflate(content) : content);
  }
}

TEST(ZipEntryCopy, RefusesWhatIsNoLongerTheEntryKept) {
  const std::string content = fixture::pseudoText(50'000);
  std::string other = content;
  // Changes one byte and keeps the length, so only the CRC-32 can tell the two texts apart. The
  // condition guarantees a real change: 'a' becomes 'b', anything else becomes 'a'.
  other[100] = other[100] == 'a' ? 'b' : 'a';
  const struct Case {
    const char* what;
    FixtureEntry entry;
  } cases[] = {
      {"data that break off", {"e", content, true, std::nullopt, fixture::deflateFailingAfter(content, 20'000)}},
      {"data of other bytes (CRC-32)", {"e", content, true, std::nullopt, fixture::rawDeflate(other)}},
      {"data past the declared size", {"e", content, true, 40'000u}},
      {"data short of the declared size", {"e", content, true, 60'000u}},
      {"stored data of other bytes", {"e", content, false, std::nullopt, other}},
  };
  for (const Case& c : cases) {
    const auto package = ZipPackage::open(buildZip({c.entry}), kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    const std::optional<ZipEntryRef> entry = package->reserveEntry("e");
    // Keeping succeeds in every case, so the refusal has to come from the pour, once the data are
    // gone through.
    ASSERT_TRUE(entry) << c.what;
    EXPECT_FALSE(pour(*package->storage(), *entry, false).whole) << c.what;
    // The stored form is refused too: 50,000 bytes declared as 40,000 or 60,000 fail although
    // their deflate data are intact.
    EXPECT_FALSE(pour(*package->storage(), *entry, true).whole) << c.what;
  }
  // A reference that no longer matches the directory (another size, checksum, name or place).
  const auto package = ZipPackage::open(buildZip({{"e", content}, {"f", content}}), kXlsxImportZipLimits);
  const ZipEntryRef kept = *package->reserveEntry("e");
  // One field is bent at a time. Both entries hold the same content, so with the name "f" the size
  // and CRC-32 still fit and only name and place disagree; index 7 lies past the two entries.
  const std::function<void(ZipEntryRef&)> changes[] = {
      [](ZipEntryRef& e) { e.size += 1; }, [](ZipEntryRef& e) { e.crc ^= 1; },
      [](ZipEntryRef& e) { e.name = "f"; }, [](ZipEntryRef& e) { e.index = 7; }};
  for (const auto& change : changes) {
    ZipEntryRef changed = kept;
    change(changed);
    EXPECT_FALSE(pour(*package->storage(), changed, false).whole) << changed.name << " " << changed.index;
  }
  // The untouched reference still pours, so the refusals above come from the changed fields alone.
  EXPECT_TRUE(pour(*package->storage(), kept, false).whole);
}

}  // namespace
}  // namespace brivane::io
