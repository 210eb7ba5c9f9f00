#include "io/xlsx/package/zip_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file_fixture.h"
#include "io/xlsx/zip64_oracle.h"
#include "io/xlsx/zip_fixture.h"

namespace brivane::io {
namespace {

using fixture::buildZip;
using fixture::buildZipArchive;
using fixture::buildZipOfSize;
using fixture::FixtureArchive;
using fixture::FixtureEntry;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// An end record alone (signature and 18 zero bytes) followed by `commentBytes` of filler.
std::string endRecordWithTail(std::size_t commentBytes) {
  return std::string("PK\x05\x06", 4) + std::string(18, '\0') + std::string(commentBytes, 'x');
}

TEST(ZipPackageOpen, SignatureWindow) {
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
  };
  const Case cases[] = {
      {"21 bytes", std::string(21, '\0'), false},
      {"22 bytes, signature and zeros", endRecordWithTail(0), true},
      {"signature 65,557 bytes before the end", endRecordWithTail(65'535), true},
      {"signature 65,558 bytes before the end", endRecordWithTail(65'536), false},
      {"no signature", std::string(1000, 'P'), false},
      {"signature cut short at the end", std::string(100, 'x') + "PK\x05", false},
  };
  for (const Case& c : cases) {
    const auto package = ZipPackage::open(c.bytes, kXlsxImportZipLimits);
    EXPECT_EQ(package != nullptr, c.opens) << c.what;
    if (package) {
      EXPECT_TRUE(package->entryNames().empty()) << c.what;
      EXPECT_FALSE(package->read("xl/workbook.xml")) << c.what;
    }
  }
}

TEST(ZipPackageOpen, CopiesTheBytes) {
  std::string bytes = buildZip({{"a.xml", "<a/>"}});
  const auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  bytes.assign(bytes.size(), 'z');
  bytes.clear();
  bytes.shrink_to_fit();
  EXPECT_EQ(package->read("a.xml"), "<a/>");
}

// A package left in its file reads as the same bytes held in memory would, and is charged alike; a
// file that shrinks under it gives the entries it no longer holds as damaged, not cut short silently.
TEST(ZipPackageOpen, FromItsFile) {
  fixture::TempDir dir;
  const std::string sheet = fixture::pseudoText(700'000, 5);
  const std::string archive = buildZipArchive(FixtureArchive{
      {{"xl/worksheets/sheet1.xml", sheet}, {"guardada", std::string(300'000, 'g'), false}, {"Vacía", ""}},
      std::string(1'000, 'c'), {}, {}});
  fixture::writeBytes(dir / "libro.xlsx", archive);
  bool unreadable = true;
  const auto fromFile = ZipPackage::openFile(dir / "libro.xlsx", kXlsxImportZipLimits, unreadable);
  ASSERT_TRUE(fromFile);
  EXPECT_FALSE(unreadable);
  const auto inMemory = ZipPackage::open(archive, kXlsxImportZipLimits);
  EXPECT_EQ(fromFile->entryNames(), inMemory->entryNames());
  EXPECT_EQ(fromFile->archiveBytes(), archive.size());
  for (const char* name : {"xl/worksheets/sheet1.xml", "GUARDADA", "vacía", "ausente"}) {
    EXPECT_EQ(fromFile->read(name), inMemory->read(name)) << name;
    EXPECT_EQ(fromFile->consumedBytes(), inMemory->consumedBytes()) << name;
  }

  // Cut to its first quarter while open: the file stays open, and reads what is left.
  const auto cut = ZipPackage::openFile(dir / "libro.xlsx", kXlsxImportZipLimits, unreadable);
  ASSERT_TRUE(cut);
  std::filesystem::resize_file(dir / "libro.xlsx", archive.size() / 4);
  EXPECT_FALSE(cut->read("guardada"));
  EXPECT_FALSE(cut->lastReadOverBudget());
  EXPECT_FALSE(cut->read("xl/worksheets/sheet1.xml"));

  fixture::writeBytes(dir / "texto.xlsx", "no es un zip");
  EXPECT_FALSE(ZipPackage::openFile(dir / "texto.xlsx", kXlsxImportZipLimits, unreadable));
  EXPECT_FALSE(unreadable);
  EXPECT_FALSE(ZipPackage::openFile(dir / "falta.xlsx", kXlsxImportZipLimits, unreadable));
  EXPECT_TRUE(unreadable);
  EXPECT_FALSE(ZipPackage::openFile(dir.path(), kXlsxImportZipLimits, unreadable));
  EXPECT_TRUE(unreadable);
}

TEST(ZipPackageRead, StoredAndDeflatedEntries) {
  const std::string sheet = fixture::pseudoText(100'000);
  const auto package = ZipPackage::open(
      buildZip({{"xl/worksheets/sheet1.xml", sheet}, {"docProps/app.xml", "<Properties/>", false}, {"empty", ""}}),
      kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames(), (std::vector<std::string>{"xl/worksheets/sheet1.xml", "docProps/app.xml", "empty"}));
  EXPECT_EQ(package->consumedBytes(), 0u);

  EXPECT_EQ(package->read("xl/worksheets/sheet1.xml"), sheet);
  EXPECT_EQ(package->read("docProps/app.xml"), "<Properties/>");
  EXPECT_EQ(package->read("empty"), "");
  const auto bytes = package->readBytes("docProps/app.xml");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "<Properties/>");
  // Every read is charged again, a missing entry not at all.
  EXPECT_FALSE(package->read("xl/workbook.xml"));
  EXPECT_EQ(package->consumedBytes(), sheet.size() + 2 * 13);
}

// Zeros deflate to long matches whose output zlib may still owe after the last input byte
// (114,812 zeros at level 1 end that way).
TEST(ZipPackageRead, LongRunsOutlastTheInput) {
  for (const int level : {1, 6}) {
    for (const std::size_t size : {100'000u, 114'812u, 1'000'003u}) {
      const std::string zeros(size, '\0');
      const FixtureEntry entry{"z", zeros, true, std::nullopt, fixture::rawDeflate(zeros, level)};
      const auto package = ZipPackage::open(buildZip({entry}), kXlsxImportZipLimits);
      ASSERT_TRUE(package);
      EXPECT_EQ(package->read("z"), zeros) << size << " at level " << level;
    }
  }
}

TEST(ZipPackageRead, NameLookup) {
  struct Case {
    const char* what;
    std::vector<FixtureEntry> entries;
    std::string query;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"other case when no exact name", {{"xl/workbook.xml", "lower"}}, "XL/WORKBOOK.XML", "lower"},
      {"exact upper-case name", {{"xl/workbook.xml", "lower"}, {"XL/WORKBOOK.XML", "upper"}}, "XL/WORKBOOK.XML", "upper"},
      {"exact lower-case name", {{"XL/WORKBOOK.XML", "upper"}, {"xl/workbook.xml", "lower"}}, "xl/workbook.xml", "lower"},
      {"third case: first in directory order", {{"XL/WORKBOOK.XML", "upper"}, {"xl/workbook.xml", "lower"}},
       "Xl/Workbook.xml", "upper"},
      {"third case, lower-case name first", {{"xl/workbook.xml", "lower"}, {"XL/WORKBOOK.XML", "upper"}},
       "Xl/Workbook.xml", "lower"},
      {"third case among mixed names", {{"Xl/WorkBook.xml", "mixed"}, {"XL/WORKBOOK.XML", "upper"}},
       "xL/wORKBOOK.XML", "mixed"},
      {"one leading slash", {{"xl/workbook.xml", "lower"}}, "/xl/workbook.xml", "lower"},
      {"several leading slashes", {{"xl/workbook.xml", "lower"}}, "///xl/workbook.xml", "lower"},
      {"duplicate names: the first", {{"a.xml", "first"}, {"a.xml", "second"}}, "a.xml", "first"},
      {"non-ASCII letters compared as they are", {{"hoja_\xC3\x91.xml", "N"}}, "HOJA_\xC3\xB1.xml", std::nullopt},
      {"non-ASCII name found exactly", {{"hoja_\xC3\x91.xml", "N"}}, "HOJA_\xC3\x91.XML", "N"},
      {"no such entry", {{"xl/workbook.xml", "lower"}}, "xl/workbook.xm", std::nullopt},
      // Names are asked for decoded: a name stored with escapes answers to its decoded form, in any case.
      {"stored with an escape", {{"customXml/item%201.xml", "escaped"}}, "CUSTOMXML/Item 1.xml", "escaped"},
      {"an escaped name after the names as stored", {{"a%41.xml", "escaped"}, {"aA.xml", "plain"}}, "aa.xml", "plain"},
      {"a % that escapes nothing", {{"100%.xml", "percent"}}, "100%.XML", "percent"},
  };
  for (const Case& c : cases) {
    const auto package = ZipPackage::open(buildZip(c.entries), kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    EXPECT_EQ(package->read(c.query), c.expected) << c.what;
  }
}

// Part names are compared without ASCII case and leading "/", so these are one part named twice.
TEST(ZipPackageOpen, RepeatedNames) {
  struct Case {
    const char* what;
    std::vector<FixtureEntry> entries;
    std::optional<std::string> repeated;
  };
  const Case cases[] = {
      {"distinct names", {{"a.xml", "1"}, {"b.xml", "2"}, {"a.xml.rels", "3"}}, std::nullopt},
      {"the same name", {{"a.xml", "1"}, {"b.xml", "2"}, {"a.xml", "3"}}, "a.xml"},
      {"equal apart from case", {{"xl/workbook.xml", "1"}, {"XL/Workbook.xml", "2"}}, "XL/Workbook.xml"},
      {"equal apart from a leading slash", {{"xl/a.xml", "1"}, {"/xl/a.xml", "2"}}, "/xl/a.xml"},
      {"non-ASCII letters differ in case", {{"\xC3\x91.xml", "1"}, {"\xC3\xB1.xml", "2"}}, std::nullopt},
      {"folders listed twice", {{"xl/", ""}, {"xl/", ""}}, std::nullopt},
      {"the first repeat of several", {{"a", "1"}, {"b", "2"}, {"b", "3"}, {"a", "4"}}, "b"},
  };
  for (const Case& c : cases) {
    const auto package = ZipPackage::open(buildZip(c.entries), kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    EXPECT_EQ(package->repeatedName(), c.repeated) << c.what;
  }
}

TEST(ZipPackageRead, OddNamesDoNotBreakTheReader) {
  const auto package = ZipPackage::open(
      buildZip({{"", "empty name"}, {"/", "slash"}, {"..", "dots"}, {"bad\xFF\xFE", "not UTF-8"}, {"ok.xml", "ok"}}),
      kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames().size(), 5u);
  EXPECT_EQ(package->read(".."), "dots");
  EXPECT_EQ(package->read("ok.xml"), "ok");
  for (const std::string& name : package->entryNames()) package->read(name);
}

TEST(ZipPackageBudget, ImportLimits) {
  struct Case {
    std::uint64_t archiveBytes;
    std::uint64_t total;  // what all reads together may inflate
  };
  // The floor for small archives, 1000 times the archive above it, and never more than 1 GiB.
  const Case cases[] = {{22, 16'777'216}, {10'000, 16'777'216}, {16'778, 16'778'000},
                        {1'048'576, 1'048'576'000}, {2'000'000, 1'073'741'824}};
  for (const Case& c : cases) {
    const auto package = ZipPackage::open(buildZipOfSize({}, c.archiveBytes), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->archiveBytes(), c.archiveBytes);
    EXPECT_EQ(package->remainingBudget(), std::min<std::uint64_t>(c.total, 268'435'456)) << c.archiveBytes;
  }
}

TEST(ZipPackageBudget, RatioArithmeticSaturates) {
  const std::string archive = buildZip({{"a", "abc"}});
  const auto huge = ZipPackage::open(archive, ZipLimits{kMax, kMax, kMax, 0});
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->remainingBudget(), kMax);
  const auto off = ZipPackage::open(archive, ZipLimits{kMax, 5000, 0, 0});
  ASSERT_TRUE(off);
  EXPECT_EQ(off->remainingBudget(), 5000u);
}

// A 10,000-byte archive may inflate 16 MiB in all: sixteen reads of a 1 MiB entry pass, then even a
// one-byte entry is refused, while an empty one still reads.
TEST(ZipPackageBudget, TotalUsedUp) {
  const std::string mebibyte(1 << 20, '\0');
  const auto package = ZipPackage::open(
      buildZipOfSize({{"big", mebibyte}, {"one", "1"}, {"empty", ""}}, 10'000), kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(package->read("big")->size(), mebibyte.size()) << i;
  EXPECT_EQ(package->consumedBytes(), 16'777'216u);
  EXPECT_FALSE(package->read("big"));
  EXPECT_FALSE(package->read("one"));
  EXPECT_FALSE(package->readBytes("one"));
  EXPECT_EQ(package->read("empty"), "");
  EXPECT_EQ(package->consumedBytes(), 16'777'216u);
}

TEST(ZipPackageBudget, DeclaredSizeOverTheBudgetChargesNothing) {
  const std::string content(100'000, 'a');
  struct Case {
    const char* what;
    std::uint32_t declared;
    bool reads;
  };
  const Case cases[] = {
      {"declared at the budget", 100'000, true},
      {"declared one byte over", 100'001, false},
      {"declared 0xFFFFFFFF", 0xFFFF'FFFFu, false},
  };
  for (const Case& c : cases) {
    for (const bool deflate : {true, false}) {
      FixtureEntry entry{"e", content, deflate, c.declared};
      const auto package = ZipPackage::open(buildZip({entry}), ZipLimits{100'000, 1'000'000, 0, 0});
      ASSERT_TRUE(package);
      EXPECT_EQ(package->read("e").has_value(), c.reads) << c.what;
      EXPECT_EQ(package->lastReadOverBudget(), !c.reads) << c.what;
      EXPECT_EQ(package->consumedBytes(), c.reads ? content.size() : 0u) << c.what;
    }
  }
  // 0xFFFFFFFF is over every budget of the import, too.
  FixtureEntry lying{"e", "small", true, 0xFFFF'FFFFu};
  const auto package = ZipPackage::open(buildZip({lying}), kXlsxImportZipLimits);
  EXPECT_FALSE(package->read("e"));
  EXPECT_EQ(package->consumedBytes(), 0u);
}

// An entry kept to be copied later is charged its declared size as a read would be: reservations and
// reads share the caps, and one past what is left is refused without a charge.
TEST(ZipPackageBudget, ReservedEntriesCountWithReads) {
  const std::string part(30'000, 'k');
  const auto package = ZipPackage::open(buildZip({{"a", part}, {"b", part}, {"c", part}, {"lying", "x", true, 0xFFFF'FFFFu}}),
                                        ZipLimits{40'000, 70'000, 0, 0});
  ASSERT_TRUE(package);
  const std::optional<ZipEntryRef> a = package->reserveEntry("/A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->size, part.size());
  EXPECT_EQ(a->crc, crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size())));
  EXPECT_EQ(package->consumedBytes(), 30'000u);
  EXPECT_EQ(package->read("b"), part);
  EXPECT_EQ(package->consumedBytes(), 60'000u);
  EXPECT_FALSE(package->reserveEntry("c"));
  EXPECT_TRUE(package->lastReadOverBudget());
  EXPECT_FALSE(package->reserveEntry("lying"));
  EXPECT_FALSE(package->reserveEntry("absent"));
  EXPECT_FALSE(package->lastReadOverBudget());
  EXPECT_EQ(package->consumedBytes(), 60'000u);
  ASSERT_EQ(package->reservedEntries().size(), 1u);
  EXPECT_EQ(package->reservedEntries()[0].name, "a");
  EXPECT_EQ(package->entrySize("c"), part.size());
  EXPECT_EQ(package->entrySize("absent"), std::nullopt);
}

// What the headers tell without inflating: an entry whose local header says of its data something
// other than the directory (method, CRC-32, sizes), or stored data whose size is not their length, can
// never be copied as it came, and is not kept; a local header that leaves its CRC-32 and sizes to a
// descriptor after the data, or a ZIP64 one that saturates its sizes, says nothing against it.
TEST(ZipPackageBudget, EntriesKeptAreThoseTheirHeadersLetBeCopied) {
  const std::string content = fixture::pseudoText(5'000);
  // Little-endian fields of the local header: flags at 6, method at 8, CRC-32 at 14, sizes at 18 and 22.
  const auto patched = [](std::string zip, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return zip;
  };
  const std::string deflated = buildZip({{"e", content}});
  const std::string stored = buildZip({{"e", content, false}});
  const struct {
    const char* what;
    std::string zip;
    bool kept;
  } cases[] = {
      {"headers that agree", deflated, true},
      {"another CRC-32 in the local header", patched(deflated, 14, 0x1234'5678u, 4), false},
      {"another stored size in the local header", patched(deflated, 18, 7u, 4), false},
      {"another size in the local header", patched(deflated, 22, 7u, 4), false},
      {"another method in the local header", patched(deflated, 8, 0u, 2), false},
      {"CRC-32 and sizes left to a descriptor",
       patched(patched(patched(patched(deflated, 6, 0x0808u, 2), 14, 0u, 4), 18, 0u, 4), 22, 0u, 4), true},
      {"saturated ZIP64 sizes", patched(patched(deflated, 18, 0xFFFF'FFFFu, 4), 22, 0xFFFF'FFFFu, 4), true},
      {"stored data and headers that agree", stored, true},
      {"stored data shorter than their size",
       buildZip({FixtureEntry("e", content, false, std::nullopt, content.substr(0, 4'000))}), false},
  };
  for (const auto& c : cases) {
    const auto package = ZipPackage::open(c.zip, kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    EXPECT_EQ(package->reserveEntry("e").has_value(), c.kept) << c.what;
  }
}

// A declared size below the real one passes the first test; the read loop then stops at the budget
// and charges the 16 KiB chunks it had accepted.
TEST(ZipPackageBudget, StreamPastTheBudget) {
  const std::string content = fixture::pseudoText(100'000);
  for (const bool deflate : {true, false}) {
    for (const std::uint32_t declared : {0u, 10u}) {
      FixtureEntry entry{"e", content, deflate, declared};
      const auto package = ZipPackage::open(buildZip({entry}), ZipLimits{40'000, 1'000'000, 0, 0});
      ASSERT_TRUE(package);
      EXPECT_FALSE(package->read("e")) << deflate << declared;
      EXPECT_TRUE(package->lastReadOverBudget()) << deflate << declared;
      EXPECT_EQ(package->consumedBytes(), 32'768u) << deflate << declared;
    }
    // Within the budget a lying size is accepted with what the stream yields.
    FixtureEntry entry{"e", content, deflate, 0u};
    const auto package = ZipPackage::open(buildZip({entry}), kXlsxImportZipLimits);
    EXPECT_EQ(package->read("e"), content);
    EXPECT_EQ(package->consumedBytes(), content.size());
  }
}

// An entry read through its reader, in windows of any size, gives what a whole read gives and is
// charged the same: within the budget, past it (a lying size) and with damaged data.
TEST(ZipPackageBudget, ReadersInWindowsMatchWholeReads) {
  const std::string content = fixture::pseudoText(100'000);
  const std::string corrupt = fixture::deflateFailingAfter(content, 70'000);
  const struct {
    const char* what;
    FixtureEntry entry;
    ZipLimits limits;
    bool damaged;
  } cases[] = {
      {"deflated", {"e", content}, kXlsxImportZipLimits, false},
      {"stored", {"e", content, false}, kXlsxImportZipLimits, false},
      {"lying size past the budget", {"e", content, true, 10u}, ZipLimits{40'000, 1'000'000, 0, 0}, false},
      {"stored past the budget", {"e", content, false, 0u}, ZipLimits{40'000, 1'000'000, 0, 0}, false},
      {"damaged", {"e", content, true, {}, corrupt}, kXlsxImportZipLimits, true},
  };
  for (const auto& c : cases) {
    const std::string archive = buildZip({c.entry});
    const auto whole = ZipPackage::open(archive, c.limits);
    ASSERT_TRUE(whole) << c.what;
    const std::optional<std::string> read = whole->read("e");
    for (const std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{16'384}, std::size_t{50'000}}) {
      const auto package = ZipPackage::open(archive, c.limits);
      std::unique_ptr<ZipEntryReader> reader = package->openEntry("e");
      ASSERT_NE(reader, nullptr) << c.what;
      std::string streamed;
      std::string buffer(window, '\0');
      for (std::size_t got; (got = reader->read(buffer.data(), window)) > 0;) streamed.append(buffer, 0, got);
      EXPECT_EQ(reader->overBudget() || reader->damaged(), !read.has_value()) << c.what << " " << window;
      EXPECT_EQ(reader->damaged(), c.damaged) << c.what << " " << window;
      EXPECT_EQ(package->lastReadOverBudget(), whole->lastReadOverBudget()) << c.what << " " << window;
      EXPECT_EQ(package->consumedBytes(), whole->consumedBytes()) << c.what << " " << window;
      if (read) {
        EXPECT_EQ(streamed, *read) << c.what << " " << window;
      }
    }
  }
  // Where a whole read gives nothing before inflating, there is no reader either.
  FixtureEntry declaredTooLarge{"e", "small", true, 0xFFFF'FFFFu};
  const auto package = ZipPackage::open(buildZip({declaredTooLarge}), kXlsxImportZipLimits);
  EXPECT_EQ(package->openEntry("e"), nullptr);
  EXPECT_TRUE(package->lastReadOverBudget());
  EXPECT_EQ(package->openEntry("absent"), nullptr);
  EXPECT_FALSE(package->lastReadOverBudget());
}

// A bomb: about a thousand bytes of zeros per byte of archive, where the limits allow a hundred.
TEST(ZipPackageBudget, ExpansionBombIsStopped) {
  const std::string zeros(16u << 20, '\0');
  const ZipLimits limits{kMax, kMax, 100, 0};
  {
    const auto package = ZipPackage::open(buildZip({{"honest", zeros}}), limits);
    ASSERT_TRUE(package);
    EXPECT_FALSE(package->read("honest"));
    EXPECT_EQ(package->consumedBytes(), 0u);
  }
  const std::string archive = buildZip({{"bomb", zeros, true, 0u}});
  const auto package = ZipPackage::open(archive, limits);
  ASSERT_TRUE(package);
  EXPECT_FALSE(package->read("bomb"));
  EXPECT_TRUE(package->lastReadOverBudget());
  // Whole 16 KiB chunks up to the budget of 100 times the archive.
  const std::uint64_t charged = 100 * archive.size() / 16'384 * 16'384;
  EXPECT_EQ(package->consumedBytes(), charged);
  // What is left is less than one chunk: the next read stops at its first chunk, charging nothing.
  EXPECT_FALSE(package->read("bomb"));
  EXPECT_EQ(package->consumedBytes(), charged);
}

TEST(ZipPackageRead, CorruptAndTruncatedData) {
  const std::string content = fixture::pseudoText(400'000, 7);
  const std::string deflated = fixture::rawDeflate(content);
  const std::string corrupt = fixture::deflateFailingAfter(content, 300'000);
  const std::string truncated = deflated.substr(0, deflated.size() / 2);
  for (const std::string& data : {corrupt, truncated}) {
    FixtureEntry entry{"e", content, true, {}, data};
    const auto package = ZipPackage::open(buildZip({entry}), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    // Part of an entry is not the entry: the read gives nothing, and is not taken for one too large.
    EXPECT_FALSE(package->read("e"));
    EXPECT_FALSE(package->lastReadOverBudget());
    // A reader hands out the bytes inflated before the fault, charged as such, and then says so.
    const std::uint64_t charged = package->consumedBytes();
    const auto reader = package->openEntry("e");
    ASSERT_NE(reader, nullptr);
    std::string streamed(content.size() + 100, '\0');
    std::size_t total = 0;
    for (std::size_t got; (got = reader->read(streamed.data() + total, 16'384)) > 0;) total += got;
    streamed.resize(total);
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, data == corrupt ? 300'000u : content.size() - 1);
    EXPECT_EQ(streamed, content.substr(0, total));
    EXPECT_EQ(package->consumedBytes() - charged, total);
    EXPECT_EQ(charged, total);
    EXPECT_TRUE(reader->damaged());
    EXPECT_FALSE(reader->overBudget());
  }
  FixtureEntry garbage{"e", content, true, {}, std::string(5000, '\xFF')};
  const auto package = ZipPackage::open(buildZip({garbage}), kXlsxImportZipLimits);
  const auto read = package->read("e");
  EXPECT_TRUE(!read || read->empty());
  // Damaged or missing is not too large.
  EXPECT_FALSE(package->lastReadOverBudget());
  EXPECT_FALSE(package->read("absent"));
  EXPECT_FALSE(package->lastReadOverBudget());
}

// Bytes that are not the stored ones (one changed byte in a stored entry, deflate data of another
// text) do not match the directory's CRC-32: the entry reads as nothing, not as too large, and the
// other entries are not touched. A reader hands the bytes out and then says they are damaged.
TEST(ZipPackageRead, ACrcThatDoesNotMatchMakesTheEntryUnreadable) {
  const struct {
    const char* what;
    FixtureEntry entry;
  } cases[] = {
      {"stored, one byte changed", {"e", "<v>1</v>", false, {}, std::string("<v>7</v>")}},
      {"deflated from another text", {"e", "<v>1</v>", true, {}, fixture::rawDeflate("<v>7</v>")}},
  };
  for (const auto& c : cases) {
    const auto package = ZipPackage::open(buildZip({c.entry, {"bien", "<v>2</v>"}}), kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    EXPECT_FALSE(package->read("e")) << c.what;
    EXPECT_FALSE(package->lastReadOverBudget()) << c.what;
    EXPECT_EQ(package->read("bien"), "<v>2</v>") << c.what;
    const auto reader = package->openEntry("e");
    ASSERT_NE(reader, nullptr) << c.what;
    char buffer[64];
    EXPECT_EQ(std::string(buffer, reader->read(buffer, sizeof buffer)), "<v>7</v>") << c.what;
    EXPECT_FALSE(reader->damaged()) << c.what;  // not known before the end
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 0u) << c.what;
    EXPECT_TRUE(reader->damaged()) << c.what;
  }
  // The same bytes under their own CRC read well, an empty entry included.
  const auto package = ZipPackage::open(buildZip({{"e", "<v>7</v>", false}, {"vacía", ""}, {"vacía2", "", false}}),
                                        kXlsxImportZipLimits);
  EXPECT_EQ(package->read("e"), "<v>7</v>");
  EXPECT_EQ(package->read("vacía"), "");
  EXPECT_EQ(package->read("vacía2"), "");
}

// The ZIP64 records a streaming writer leaves (Python's zipfile, see zip64_oracle.h): the end record's
// ZIP64 form and its locator, sizes and offsets in each directory header's extra field, local headers
// with ZIP64 fields and data descriptors. Every entry reads as it was written.
TEST(ZipPackageOpen, Zip64RecordsAsPythonWritesThem) {
  if (!fixture::havePython3()) GTEST_SKIP() << "python3 not installed";
  const std::string sheet = fixture::pseudoText(200'000, 3);
  const std::vector<FixtureEntry> entries = {
      {"[Content_Types].xml", "<Types/>"}, {"xl/worksheets/sheet1.xml", sheet}, {"vacía", "", false}, {"guardada", "abc", false}};
  const std::optional<std::string> archive = fixture::rewrittenAsZip64(buildZip(entries));
  ASSERT_TRUE(archive);
  const auto package = ZipPackage::open(*archive, kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames(),
            (std::vector<std::string>{"[Content_Types].xml", "xl/worksheets/sheet1.xml", "vacía", "guardada"}));
  for (const FixtureEntry& entry : entries) {
    EXPECT_EQ(package->read(entry.name), entry.content) << entry.name;
    EXPECT_FALSE(package->lastReadOverBudget()) << entry.name;
  }
  // A locator that points anywhere but at a ZIP64 end record is no such record: the small one holds.
  std::string bent = *archive;
  const std::size_t locator = bent.rfind(std::string("PK\x06\x07", 4));
  ASSERT_NE(locator, std::string::npos);
  for (int i = 0; i < 8; ++i) bent[locator + 8 + static_cast<std::size_t>(i)] = '\x7F';
  const auto pointedAway = ZipPackage::open(bent, kXlsxImportZipLimits);
  ASSERT_TRUE(pointedAway);
  EXPECT_EQ(pointedAway->read("guardada"), "abc");
}

TEST(ZipPackageOpen, BrokenDirectories) {
  const std::vector<FixtureEntry> two = {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}};
  {
    // The directory offset points past the end: the package opens with no entries.
    const auto package = ZipPackage::open(buildZipArchive(FixtureArchive{two, {}, {}, 0x7FFF'0000u}), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->entryNames().empty());
    EXPECT_FALSE(package->read("a.xml"));
  }
  {
    // The end record claims more entries than the directory holds.
    const auto package = ZipPackage::open(buildZipArchive(FixtureArchive{two, {}, 65'535, {}}), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entryNames(), (std::vector<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(package->read("b.xml"), "<b/>");
  }
  {
    // A local header offset outside the file: the entry yields nothing.
    std::vector<FixtureEntry> entries = two;
    entries[0].localHeaderOffset = 0xFFFF'FFF0u;
    const auto package = ZipPackage::open(buildZip(entries), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    const auto read = package->read("a.xml");
    EXPECT_TRUE(!read || read->empty());
    EXPECT_EQ(package->read("b.xml"), "<b/>");
  }
  {
    // Truncated in the middle of the directory: no end record, no package.
    const std::string whole = buildZip(two);
    EXPECT_FALSE(ZipPackage::open(std::string_view(whole).substr(0, whole.size() - 30), kXlsxImportZipLimits));
  }
}

// What a read of each entry gives: "ok", "name" (its local header names another entry), "overlap" (its
// bytes run into another entry's or the directory) or "other" (no bytes for any other reason).
std::vector<std::string> readOutcomes(const std::string& archive) {
  std::vector<std::string> outcomes;
  const auto listing = ZipPackage::open(archive, kXlsxImportZipLimits);
  for (const std::string& name : listing->entryNames()) {
    const auto package = ZipPackage::open(archive, kXlsxImportZipLimits);  // a fresh one: the first refusal is kept
    const bool read = package->read(name).has_value();
    const auto& forged = package->forgedEntry();
    EXPECT_TRUE(!read || !forged) << name;
    EXPECT_TRUE(!forged || forged->name == name) << name;
    outcomes.push_back(read ? "ok" : !forged ? "other" : forged->nameDiffers ? "name" : "overlap");
  }
  return outcomes;
}

// The same outcomes as Python's zipfile gives them, opening each directory entry in turn; no value
// without the system's python3, or with a zipfile that does not look for overlapping entries.
std::optional<std::vector<std::string>> pythonOutcomes(const std::string& archive) {
  if (std::system("/usr/bin/python3 -c 'import inspect, sys, zipfile; "
                  "sys.exit(0 if \"Overlapped\" in inspect.getsource(zipfile) else 1)' >/dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  fixture::TempDir dir;
  fixture::writeBytes(dir / "in.zip", archive);
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for info in z.infolist():\n"
      "    try:\n"
      "        z.open(info).read(); print('ok')\n"
      "    except zipfile.BadZipFile as e:\n"
      "        print('name' if 'differ' in str(e) else 'overlap' if 'Overlapped' in str(e) else 'other')\n";
  fixture::writeBytes(dir / "outcomes.py", script);
  const std::string command = "/usr/bin/python3 '" + (dir / "outcomes.py").string() + "' '" + (dir / "in.zip").string() +
                              "' > '" + (dir / "out.txt").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "python3 zipfile: " << fixture::readBytes(dir / "out.txt");
    return std::nullopt;
  }
  std::vector<std::string> outcomes;
  const std::string text = fixture::readBytes(dir / "out.txt");
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    outcomes.push_back(text.substr(at, end - at));
  }
  return outcomes;
}

// A directory that points entries at bytes another entry holds makes a few bytes read as many parts
// (a small package as millions of cells): each such entry is refused, as Python's zipfile refuses it,
// and the package names it; the entries it does not lie about read as before.
TEST(ZipPackageRead, EntriesTheDirectoryLiesAboutAreRefused) {
  const std::string sheet = fixture::pseudoText(3'000, 5);
  std::vector<FixtureEntry> fair = {{"s1", sheet, false}, {"s2", "dos", false}, {"s3", "tres", false}};
  std::vector<FixtureEntry> shared = fair;
  shared[1].localHeaderOffset = 0;  // both at the first entry's header, which names s1
  shared[2].localHeaderOffset = 0;
  std::vector<FixtureEntry> runsIntoNext = fair;
  runsIntoNext[0].compressedSize = static_cast<std::uint32_t>(sheet.size() + 10);
  std::vector<FixtureEntry> runsIntoDirectory = fair;
  runsIntoDirectory[2].compressedSize = 40;
  const struct {
    const char* what;
    std::string archive;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"every entry where it says", buildZip(fair), {"ok", "ok", "ok"}},
      {"three directory entries at one local header", buildZip(shared), {"ok", "name", "name"}},
      {"data that run into the next entry", buildZip(runsIntoNext), {"overlap", "ok", "ok"}},
      {"data that run into the directory", buildZip(runsIntoDirectory), {"ok", "ok", "overlap"}},
  };
  for (const auto& c : cases) {
    const auto package = ZipPackage::open(c.archive, kXlsxImportZipLimits);
    ASSERT_TRUE(package) << c.what;
    EXPECT_EQ(readOutcomes(c.archive), c.outcomes) << c.what;
    if (const auto python = pythonOutcomes(c.archive)) {
      EXPECT_EQ(*python, c.outcomes) << c.what;
    }
  }
}

TEST(ZipPackageOpen, ManyEntries) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 65'535; ++i) entries.push_back({"p" + std::to_string(i), "", false});
  entries[40'000].content = "x";
  const auto package = ZipPackage::open(buildZip(entries), kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames().size(), 65'535u);
  EXPECT_EQ(package->read("P40000"), "x");
  EXPECT_EQ(package->read("p65534"), "");
}

}  // namespace
}  // namespace brivane::io
