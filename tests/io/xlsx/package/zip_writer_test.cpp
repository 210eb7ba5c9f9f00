/*
 * Checks the zip archives made from a list of parts: the order of entries, their contents, the
 * compression level, the fixed dates and the failures reported. Most tests build an archive
 * through `written`, then reopen it with `ZipPackage` or compare it byte for byte with another
 * archive. Python's zipfile serves as an independent reader; where the interpreter is absent,
 * those checks are skipped after the others have run. Later tests send the same parts through
 * other routes, packed ahead, poured, copied or written to a sink, and hold the results against
 * the plain in-memory archive or an expected failure.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/common/atomic_write.h"
#include "io/file_fixture.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/zip_fixture.h"

namespace brivane::io {
namespace {

// The rank of a name with no fixed place. The highest sheet rank that stays distinct from it is
// one less.
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

// Derives each part's bytes from its name ("a.xml" holds "<a.xml/>"), so a test that reads entries
// back notices contents attached to the wrong name.
std::vector<XlsxPart> namedParts(const std::vector<std::string>& names) {
  std::vector<XlsxPart> parts;
  for (const std::string& name : names) parts.push_back({name, "<" + name + "/>"});
  return parts;
}

// Takes the parts by value because the writer consumes them, leaving the caller's list usable for
// another write. A failure is recorded without stopping the test: gtest's ASSERT macros cannot be
// used in a function that returns a value, so an empty string is handed back instead.
std::string written(std::vector<XlsxPart> parts, int level = 6) {
  ZipWriteResult result = writeZipPackage(std::move(parts), level);
  EXPECT_EQ(result.failure, ZipWriteFailure::None);
  return result.bytes.value_or("");
}

// Sets the machine's time zone for the life of the object.
class ScopedZone {
 public:
  // The old value is copied into a string before setenv runs, since the pointer from getenv refers
  // to the environment and may not survive the change. tzset then makes the C library reread TZ.
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // A variable that was unset before must be removed again, not set to an empty string, because
  // the two can select different zones.
  ~ScopedZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all; an engaged but empty string means it was set to nothing.
  std::optional<std::string> saved_;
};

// Looks the command up in the shell without starting Python; exit status 0 means it was found.
bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// Python's zipfile reading archives (its interpreter starts once for all of them): per entry its
// name, date and time, method and size, one line each, after testing every entry's CRC. One listing
// per archive.
std::vector<std::string> pythonListings(const std::vector<std::string>& archives) {
  fixture::TempDir dir;
  std::string arguments;
  for (std::size_t i = 0; i < archives.size(); ++i) {
    // Files are named by index and passed in the same order, so listing i belongs to archives[i].
    // The quotes added below keep a path with spaces as one argument.
    const auto path = dir / (std::to_string(i) + ".zip");
    fixture::writeBytes(path, archives[i]);
    arguments += " '" + path.string() + "'";
  }
  // A failed assertion or an unreadable archive makes the interpreter exit with a nonzero status.
  // The line "--" closes each archive's listing; an entry's line cannot be mistaken for it, as it
  // also carries a date, method and size.
  const std::string script =
      "import sys, zipfile\n"
      "for path in sys.argv[1:]:\n"
      "    z = zipfile.ZipFile(path)\n"
      "    assert z.testzip() is None\n"
      "    for i in z.infolist():\n"
      "        print(i.filename, ','.join(map(str, i.date_time)), i.compress_type, i.file_size)\n"
      "    print('--')\n";
  fixture::writeBytes(dir / "list.py", script);
  // Error output goes into the same file as the listing, so a traceback can be returned as the
  // failure text.
  const std::string command =
      "python3 '" + (dir / "list.py").string() + "'" + arguments + " > '" + (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = fixture::readBytes(dir / "out.txt");
  // One element whatever the number of archives, so callers can print listings[0] when the counts
  // differ.
  if (status != 0) return {"python failed: " + output};
  // Starts with one open listing, and each "--" opens the next. Two archives thus leave three
  // elements, the last of them empty, which is dropped before returning.
  std::vector<std::string> listings(1);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line == "--") {
      listings.emplace_back();
    } else {
      listings.back() += line + "\n";
    }
  }
  listings.pop_back();
  return listings;
}

// Sheets rank at 9 plus their number, so sheet1 gives 10 and sheet007, read as 7, gives 16.
// Leading slashes and letter case are ignored, but a trailing space is not. Near the top of the
// range, 18446744073709551605 + 9 is still one below the maximum; 18446744073709551615 + 9 would
// wrap to 8, the rank of the theme, and must come out last instead.
TEST(ZipWriter, PartRank) {
  struct Case {
    const char* name;
    std::uint64_t rank;
  };
  const Case cases[] = {
      {"[Content_Types].xml", 0},
      {"_rels/.rels", 1},
      {"/docProps/core.xml", 2},
      {"DOCPROPS/APP.XML", 3},
      {"xl/workbook.xml", 4},
      {"xl/_rels/workbook.xml.rels", 5},
      {"xl/styles.xml", 6},
      {"xl/sharedStrings.xml", 7},
      {"xl/theme/theme1.xml", 8},
      {"xl/worksheets/sheet1.xml", 10},
      {"//XL/Worksheets/Sheet10.XML", 19},
      {"xl/worksheets/sheet007.xml", 16},
      {"xl/worksheets/sheet.xml", kLast},
      {"xl/worksheets/sheetA.xml", kLast},
      {"xl/worksheets/sheet1a.xml", kLast},
      {"xl/worksheets/sheet-1.xml", kLast},
      {"xl/worksheets/_rels/sheet1.xml.rels", kLast},
      {"xl/theme/theme2.xml", kLast},
      {"xl/styles.xml ", kLast},
      {"", kLast},
      // Numbers that do not fit, or whose rank would wrap around to the fixed parts.
      {"xl/worksheets/sheet18446744073709551616.xml", kLast},
      {"xl/worksheets/sheet18446744073709551615.xml", kLast},
      {"xl/worksheets/sheet18446744073709551606.xml", kLast},
      {"xl/worksheets/sheet18446744073709551605.xml", kLast - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(xlsxPartRank(c.name), c.rank) << c.name;
}

// Sheets go by number, not by text: sheet2 ranks 11 and sheet10 ranks 19, though "sheet10" sorts
// first as a string. The two unranked parts tie and keep the order they were given in, which here
// is the reverse of alphabetical.
TEST(ZipWriter, PartOrder) {
  const std::string archive = written(namedParts({"xl/worksheets/sheet10.xml", "xl/styles.xml", "xl/worksheets/sheet2.xml",
                                                  "[Content_Types].xml", "xl/worksheets/_rels/sheet1.xml.rels",
                                                  "xl/comments1.xml"}));
  const std::vector<std::string> expected = {"[Content_Types].xml",      "xl/styles.xml",
                                             "xl/worksheets/sheet2.xml", "xl/worksheets/sheet10.xml",
                                             "xl/worksheets/_rels/sheet1.xml.rels", "xl/comments1.xml"};
  const auto package = ZipPackage::open(archive, kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames(), expected);
  for (const std::string& name : expected) EXPECT_EQ(package->read(name), "<" + name + "/>");
}

TEST(ZipWriter, ContentReadsBack) {
  // Covers a large part, a non-ASCII name with binary bytes, and an empty part. The explicit
  // length 4 keeps the zero byte and what follows it, where a plain literal would stop at "a".
  std::vector<XlsxPart> parts = {
      {"xl/worksheets/sheet1.xml", fixture::pseudoText(300'000)},
      {"xl/hoja_\xC3\xB1.xml", std::string("a\0b\xFF", 4)},
      {"empty.xml", ""},
  };
  for (const int level : {0, 1, 6, 9}) {
    const auto package = ZipPackage::open(written(parts, level), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    for (const XlsxPart& part : parts) EXPECT_EQ(package->read(part.name), part.bytes) << part.name << level;
  }
}

TEST(ZipWriter, LevelIsClamped) {
  // The text must be large and compressible enough for levels to produce different bytes;
  // otherwise the equalities below would hold even without clamping.
  const std::vector<XlsxPart> parts = {{"a.xml", fixture::pseudoText(50'000)}};
  const std::string level9 = written(parts, 9);
  const std::string level0 = written(parts, 0);
  EXPECT_NE(level9, level0);
  EXPECT_LT(level9.size(), level0.size());
  EXPECT_EQ(written(parts, 12), level9);
  EXPECT_EQ(written(parts, std::numeric_limits<int>::max()), level9);
  EXPECT_EQ(written(parts, -1), level0);
  EXPECT_EQ(written(parts, std::numeric_limits<int>::min()), level0);
  // Levels inside the range must reach the compressor as given, not collapse into a single
  // setting.
  EXPECT_NE(written(parts, 6), written(parts, 1));
}

TEST(ZipWriter, EmptyList) {
  const std::string archive = written({});
  // An archive without entries is just the end-of-central-directory record: a 4-byte signature and
  // 18 zero bytes of counts, sizes, offset and comment length, 22 bytes in all.
  EXPECT_EQ(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  const auto package = ZipPackage::open(archive, kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->entryNames().empty());
}

// Every entry is dated 2000-01-01 00:00:00 and the bytes are the same in every time zone (POSIX zone
// strings, which need no time-zone database); Python's zipfile is the reader.
TEST(ZipWriter, ReproducibleDatesInEveryZone) {
  const std::vector<XlsxPart> parts = {{"xl/workbook.xml", "<workbook/>"}, {"[Content_Types].xml", "<Types/>"},
                                       {"docProps/core.xml", fixture::pseudoText(5000)}};
  std::vector<std::string> archives;
  // POSIX signs run opposite to the usual notation: XST+05 is five hours behind UTC and YST-09
  // nine hours ahead. Local-time conversion would shift the date in at least one of them.
  for (const char* zone : {"UTC", "XST+05", "YST-09"}) {
    ScopedZone scoped(zone);
    archives.push_back(written(parts));
    archives.push_back(written(parts, -1));
  }
  // Each zone adds two archives, deflated at an even index and stored at the odd one after it, so
  // i % 2 picks the UTC archive of the same kind. Index 5, stored in YST-09, is compared with
  // index 1.
  for (std::size_t i = 2; i < archives.size(); ++i) EXPECT_EQ(archives[i], archives[i % 2]) << i;

  if (!havePython()) GTEST_SKIP() << "python3 not installed";
  const std::vector<std::string> listings = pythonListings(archives);
  ASSERT_EQ(listings.size(), archives.size()) << listings[0];
  for (std::size_t i = 0; i < listings.size(); i += 2) {
    // The last two numbers are the method, 8 for deflate and 0 for stored, and the uncompressed
    // size: "<Types/>" has 8 bytes and "<workbook/>" 11. Even such tiny parts are deflated at
    // level 6.
    EXPECT_EQ(listings[i],
              "[Content_Types].xml 2000,1,1,0,0,0 8 8\n"
              "docProps/core.xml 2000,1,1,0,0,0 8 5000\n"
              "xl/workbook.xml 2000,1,1,0,0,0 8 11\n")
        << i;
    EXPECT_EQ(listings[i + 1],
              "[Content_Types].xml 2000,1,1,0,0,0 0 8\n"
              "docProps/core.xml 2000,1,1,0,0,0 0 5000\n"
              "xl/workbook.xml 2000,1,1,0,0,0 0 11\n")
        << i;
  }
}

TEST(ZipWriter, EntryCountLimit) {
  // 65,535 is the largest count that the 16-bit field of a plain zip end record can hold. The
  // parts stay empty, so only their number is being tested.
  std::vector<XlsxPart> parts(65'535);
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i].name = "p/" + std::to_string(i);
  // Passes a copy, since the list is needed again with one more part.
  ZipWriteResult most = writeZipPackage(parts, 0);
  ASSERT_TRUE(most.bytes);
  EXPECT_EQ(most.failure, ZipWriteFailure::None);
  const auto package = ZipPackage::open(*most.bytes, kXlsxImportZipLimits);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->entryNames().size(), 65'535u);
  if (havePython()) {
    const std::string listing = pythonListings({*most.bytes}).front();
    // One line per entry, so the newlines count what Python saw. These names have no rank, so p/0
    // must still come first.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 65'535);
    EXPECT_TRUE(listing.starts_with("p/0 2000,1,1,0,0,0 0 0\n")) << listing.substr(0, 200);
  }

  parts.push_back({"one/too/many.xml", "x"});
  const ZipWriteResult over = writeZipPackage(std::move(parts), 0);
  EXPECT_FALSE(over.bytes);
  EXPECT_EQ(over.failure, ZipWriteFailure::TooManyParts);
}

// The size checks, with small bounds standing for the 4 GiB of the format.
TEST(ZipWriter, SizeLimits) {
  const std::vector<XlsxPart> parts = {{"a.xml", std::string(1000, 'a')}, {"b.xml", fixture::pseudoText(20'000)}};
  // Stored uncompressed, this archive supplies the exact length used as the bound below and the
  // bytes that every accepted case must reproduce.
  const std::string whole = written(parts, 0);

  struct Case {
    const char* what;
    ZipWriteBounds bounds;
    ZipWriteFailure failure;
  };
  // Bounds are given as part count, bytes per part and bytes per archive. Each pair moves one of
  // them across its limit and leaves the others roomy: the larger part has 20,000 bytes, so 20,000
  // passes and 19,999 fails. Limits are inclusive.
  const Case cases[] = {
      {"parts at the limit", {65'535, 20'000, 0xFFFF'FFFFu}, ZipWriteFailure::None},
      {"a part over the limit", {65'535, 19'999, 0xFFFF'FFFFu}, ZipWriteFailure::TooLarge},
      {"archive at the limit", {65'535, 0xFFFF'FFFFu, whole.size()}, ZipWriteFailure::None},
      {"archive one byte over", {65'535, 0xFFFF'FFFFu, whole.size() - 1}, ZipWriteFailure::TooLarge},
      {"count at the limit", {2, 0xFFFF'FFFFu, 0xFFFF'FFFFu}, ZipWriteFailure::None},
      {"count over the limit", {1, 0xFFFF'FFFFu, 0xFFFF'FFFFu}, ZipWriteFailure::TooManyParts},
  };
  for (const Case& c : cases) {
    const ZipWriteResult result = writeZipPackage(parts, 0, c.bounds);
    EXPECT_EQ(result.failure, c.failure) << c.what;
    // Bytes are present exactly when there is no failure, so a refused archive leaves no partial
    // result.
    EXPECT_EQ(result.bytes.has_value(), c.failure == ZipWriteFailure::None) << c.what;
    if (result.bytes) {
      EXPECT_EQ(*result.bytes, whole) << c.what;
    }
  }
}

// A part packed as its text comes, in pieces of any size, takes the place of its text without changing a
// byte of the archive; what a sink receives is the archive made in memory. A part of several blocks
// (deflated on several cores) depends only on its text, and Python's zipfile reads it back.
TEST(ZipWriter, PackedPartsAndSinksGiveTheSameArchive) {
  const std::string sheet = fixture::pseudoText(3'500'000);
  const std::vector<XlsxPart> plain = {{"xl/worksheets/sheet1.xml", sheet}, {"[Content_Types].xml", "<Types/>"},
                                       {"xl/sharedStrings.xml", ""}, {"xl/worksheets/sheet2.xml", sheet.substr(0, 1'048'576)}};
  std::vector<std::string> archives;
  for (const int level : {0, 1, 6}) {
    const std::string expected = written(plain, level);
    // The cuts give many small pieces, a few large ones and a very uneven pair: 3,000,001 bytes,
    // then the remaining 499,999. substr shortens the last piece where the text ends.
    for (const std::size_t cut : {std::size_t{65'537}, std::size_t{1'048'576}, std::size_t{3'000'001}}) {
      std::vector<XlsxPart> packed = plain;
      PartDeflater sheetPacker(level);
      for (std::size_t at = 0; at < sheet.size(); at += cut) sheetPacker.append(std::string_view(sheet).substr(at, cut));
      packed[0] = sheetPacker.finish("xl/worksheets/sheet1.xml");
      // Finishing without any append must equal the plain empty part.
      packed[2] = PartDeflater(level).finish("xl/sharedStrings.xml");
      EXPECT_EQ(written(packed, level), expected) << level << " " << cut;
      // Poured as the archive is written, each block going out as it is deflated.
      std::vector<XlsxPart> poured = plain;
      // The callback holds `sheet` and `cut` by reference, which is sound because the archive is
      // written within this iteration. The size is declared up front, and the callback's true says
      // that the pouring ran to its end.
      poured[0] = XlsxPart{"xl/worksheets/sheet1.xml", {}, {}, {},
                           XlsxPart::Poured{[&](const std::function<void(std::string_view)>& consume) {
                                              for (std::size_t at = 0; at < sheet.size(); at += cut) {
                                                consume(std::string_view(sheet).substr(at, cut));
                                              }
                                              return true;
                                            },
                                            sheet.size()}};
      EXPECT_EQ(written(poured, level), expected) << level << " " << cut;
    }
    StringSink sink;
    EXPECT_EQ(writeZipPackage(plain, level, ZipWriteBounds{}, sink), ZipWriteFailure::None);
    EXPECT_EQ(sink.take(), expected) << level;
    // A file sink: entry headers are completed on disk once their data has gone past the write buffer.
    fixture::TempDir dir;
    // The file is read back only after commit, which must succeed for the comparison to mean
    // anything.
    ReplacementFile file(dir / "libro.xlsx");
    EXPECT_EQ(writeZipPackage(plain, level, ZipWriteBounds{}, file), ZipWriteFailure::None);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(fixture::readBytes(dir / "libro.xlsx"), expected) << level;

    const auto package = ZipPackage::open(expected, kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    for (const XlsxPart& part : plain) EXPECT_EQ(package->read(part.name), part.bytes) << part.name << level;
    archives.push_back(expected);
  }
  if (!havePython()) GTEST_SKIP() << "python3 not installed";
  for (const std::string& listing : pythonListings(archives)) {
    EXPECT_NE(listing.find("xl/worksheets/sheet1.xml 2000,1,1,0,0,0"), std::string::npos) << listing;
  }
}

// A part whose bytes are not those it was checked to be when it is written fails the archive, named:
// poured bytes that break off or come short of their size, an entry copied from a file that changed
// since it was kept. So does a name longer than a zip entry's may be.
TEST(ZipWriter, PartsThatCannotBeWrittenAsTheyAreAreNamed) {
  // Captures by value, because the callback runs long after this lambda's parameters are gone.
  // `whole` is what the callback returns and `size` is what the part claims, so each can be made
  // wrong alone.
  const auto pouring = [](std::string bytes, bool whole, std::uint64_t size) {
    return XlsxPart{"customXml/item1.xml", {}, {}, {},
                    XlsxPart::Poured{[=](const std::function<void(std::string_view)>& consume) {
                                       consume(bytes);
                                       return whole;
                                     },
                                     size}};
  };
  fixture::TempDir dir;
  const std::string content = fixture::pseudoText(100'000);
  const std::string source = fixture::buildZip({{"customXml/item1.xml", content}});
  fixture::writeBytes(dir / "origen.xlsx", source);
  bool unreadable = false;
  const auto package = ZipPackage::openFile(dir / "origen.xlsx", kXlsxImportZipLimits, unreadable);
  ASSERT_TRUE(package);
  // Refers to the entry in the package's storage instead of carrying its bytes; they are fetched
  // when an archive is written, which is why a later change to the file matters.
  const XlsxPart copied{"customXml/item1.xml", {}, {},
                        XlsxPart::Copied{package->storage(), *package->reserveEntry("customXml/item1.xml")}};
  // Shows that the copy works while the file is intact, so the failure below can only come from
  // the change.
  EXPECT_EQ(ZipPackage::open(written({copied}), kXlsxImportZipLimits)->read("customXml/item1.xml"), content);
  std::string changed = source;
  // Flips a single bit, keeping the length, so the change cannot be noticed by size alone.
  changed[200] = static_cast<char>(changed[200] ^ 0x20);
  {
    // Opening for both input and output overwrites in place; output alone would truncate the file.
    // The enclosing block closes the stream, so the bytes are on disk before the cases run.
    std::fstream file(dir / "origen.xlsx", std::ios::in | std::ios::out | std::ios::binary);
    file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
  }
  // "<a/>" has 4 bytes: the first case claims the right size but reports a break, the second
  // reports success but claims 5.
  const struct {
    const char* what;
    XlsxPart part;
    ZipWriteFailure failure;
  } cases[] = {
      {"poured bytes that break off", pouring("<a/>", false, 4), ZipWriteFailure::Source},
      {"poured bytes short of their size", pouring("<a/>", true, 5), ZipWriteFailure::Source},
      {"a copied entry changed in its file", copied, ZipWriteFailure::Source},
      {"a name of 65,536 bytes", XlsxPart{std::string(65'536, 'n'), "<a/>"}, ZipWriteFailure::LongName},
  };
  for (const auto& c : cases) {
    StringSink sink;
    std::string failed;
    // A sound part comes along in each write, so the name reported has to be picked out and not
    // just taken from the only part.
    EXPECT_EQ(writeZipPackage({{"[Content_Types].xml", "<Types/>"}, c.part}, 6, ZipWriteBounds{}, sink, &failed),
              c.failure)
        << c.what;
    EXPECT_EQ(failed, c.part.name) << c.what;
  }
  // The name length is a 16-bit field in a zip entry, so 65,535 bytes is the longest that fits.
  EXPECT_EQ(writeZipPackage({XlsxPart{std::string(65'535, 'n'), "<a/>"}}, 6).failure, ZipWriteFailure::None);
}

TEST(ZipWriter, ASinkThatRefusesIsReported) {
  class Refusing final : public ByteSink {
   public:
    // Refusing from the first write on is enough; the failure must be reported as the output's,
    // not as a fault of a part.
    bool write(std::string_view) override { return false; }
    bool overwrite(std::uint64_t, std::string_view) override { return false; }
    bool restart() override { return true; }
  };
  Refusing sink;
  EXPECT_EQ(writeZipPackage(namedParts({"a.xml", "b.xml"}), 6, ZipWriteBounds{}, sink), ZipWriteFailure::Output);
}

}  // namespace
}  // namespace brivane::io
