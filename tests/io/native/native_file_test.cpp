/*
 * Exercises how a workbook becomes a stored file and comes back: compression, size limits, error
 * texts, reading from disk and the modification stamp. The tests build a book from JSON text,
 * write it with NativeWriteOptions, then compare the stored bytes or the reread book with what
 * writeWorkbookJson gives for the same book. Damage is made by patching bytes of a good file, so
 * each failure can be tied to one change. Error texts are compared word for word in Spanish, so
 * rewording a message in the library means changing it here too. Files are made in a temporary
 * directory of the test's own, while samples from another program come from the test data
 * directory.
 */
#include "io/native/native_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "io/file_fixture.h"
#include "io/native/workbook_json.h"

namespace brivane::io {
namespace {

namespace fs = std::filesystem;
using fixture::bookFrom;
using fixture::readBytes;
using fixture::TempDir;
using fixture::writeBytes;
using namespace std::string_literals;

// One text serves every kind of damaged compression, whether the header, the deflate data, the
// checksum or the length is at fault.
const std::string kDamaged = "El archivo está dañado: los datos comprimidos no son válidos";
// Precedes messages about the JSON text and its structure. An empty file, damaged compression and
// an unreadable path are reported without it.
const std::string kPrefix = "El archivo no es un libro de Brivane válido: ";
const fs::path kData = fs::path(BRIVANE_TEST_DATA_DIR) / "native";

const char* kSmallBook = R"({"name":"Libro.xlsx","sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1}}}]})";

// A workbook whose compact document text is exactly `size` bytes: one cell holds the padding.
model::Workbook bookOfTextSize(std::size_t size) {
  // The padding goes to A2, because A1 already holds a number in the small book.
  model::Workbook book = bookFrom(kSmallBook);
  book.sheetAt(0)->setCell(2, 1, model::Cell::text(""));
  // Measured with an empty text in place, so the cell's own JSON wrapping is counted. Each 'x'
  // then adds exactly one byte, since it needs no escaping. A size below this base would wrap
  // around in the subtraction.
  const std::size_t base = writeWorkbookJson(book, -1).size();
  book.sheetAt(0)->setCell(2, 1, model::Cell::text(std::string(size - base, 'x')));
  return book;
}

// Overwrites four bytes in place, lowest byte first, as gzip stores its trailer: 1000 (0x3E8)
// becomes E8 03 00 00. The string must reach at least to offset + 4.
void setLittleEndian32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(NativeFile, GzipSignature) {
  // The two signature bytes are enough, in this order; nothing is said yet about whether the rest
  // can be inflated.
  EXPECT_TRUE(hasGzipSignature("\x1F\x8B"));
  EXPECT_TRUE(hasGzipSignature("\x1F\x8B\x08rest"));
  EXPECT_FALSE(hasGzipSignature("\x1F"));
  EXPECT_FALSE(hasGzipSignature("\x8B\x1F"));
  EXPECT_FALSE(hasGzipSignature(""));
}

TEST(NativeFile, ReadsGzipWrittenByAnotherProgram) {
  // The two samples have different extensions, and both must be recognised as compressed from
  // their content.
  for (const char* name : {"python_named.brivane", "python_plain_header.json"}) {
    auto read = readNativeWorkbook(kData / name);
    ASSERT_TRUE(read.ok()) << name << ": " << read.message();
    const model::Workbook& book = read.value();
    EXPECT_EQ(book.name, "Comprimido.xlsx");
    const model::Cell* a1 = book.sheetAt(0)->findCell(1, 1);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(std::get<std::string>(a1->value), "año");
    EXPECT_EQ(std::get<double>(book.sheetAt(0)->findCell(2, 2)->value), 2.5);
  }
}

TEST(NativeFile, DamagedCompressedData) {
  const std::string good = readBytes(kData / "python_plain_header.json");
  // Proves the untouched sample good first, so that each refusal below comes from the change made
  // to it.
  ASSERT_TRUE(gunzipChecked(good).ok());

  std::string flipped = good;
  // Flips a single bit in the middle of the file, away from the header and the trailer.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
  std::string wrongCrc = good;
  // A gzip member ends in eight bytes: the CRC-32 of the text, then its length, both
  // little-endian. So size - 8 is the lowest byte of the checksum and size - 4 the lowest byte of
  // the length.
  wrongCrc[good.size() - 8] = static_cast<char>(wrongCrc[good.size() - 8] ^ 1);
  std::string wrongLength = good;
  wrongLength[good.size() - 4] = static_cast<char>(wrongLength[good.size() - 4] + 1);
  std::string zlibWrapped = good;  // a deflate stream behind the wrong header kind
  // Byte 2 of the header names the compression method, and 8 is the only value gzip defines for
  // use (deflate).
  zlibWrapped[2] = 0x07;
  // The list also holds data that goes on after the first member: a single newline is refused, and
  // so are two members in a row, although the gzip format allows them. Literals with zero bytes
  // need the s suffix, or they would end at the first zero.
  const std::string cases[] = {
      "\x1F\x8B"s,
      good.substr(0, 17),
      good.substr(0, good.size() - 1),
      good + "\n",
      good + good,
      readBytes(kData / "two_members.brivane"),
      flipped,
      wrongCrc,
      wrongLength,
      zlibWrapped,
      "\x1F\x8B\x08\0\0\0\0\0\0\x03\x03\0\0\0\0\0\0\x40"s,  // 18 bytes that claim 1 GiB of text
  };
  for (const std::string& bytes : cases) {
    auto result = gunzipChecked(bytes);
    ASSERT_FALSE(result.ok()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(result.message(), kDamaged);
  }
}

TEST(NativeFile, InflatingStopsAtTheClaimedLength) {
  // Twenty megabytes of blanks compress to a few kilobytes; trailers that claim less, or more than
  // the cap, are refused without inflating everything.
  NativeWriteOptions compress;
  compress.compress = true;
  // This file is valid as it stands; the patches below touch only the length at its end and leave
  // the checksum right.
  const std::string bomb = gzipIfRequested(std::string(20'000'000, ' '), compress);
  ASSERT_LT(bomb.size(), 100'000u);
  ASSERT_TRUE(gunzipChecked(bomb).ok());
  // The true length is 20,000,000, so the list holds nothing at all, far too little, one byte too
  // few and one byte too many. A length that is off by one must be refused as well.
  for (const std::uint32_t claimed : {0u, 1'000u, 19'999'999u, 20'000'001u}) {
    std::string patched = bomb;
    setLittleEndian32(patched, patched.size() - 4, claimed);
    auto result = gunzipChecked(patched);
    ASSERT_FALSE(result.ok()) << claimed;
    EXPECT_EQ(result.message(), kDamaged);
  }
  // A claim beyond 1 GiB over a text that ends well before it is a damaged trailer, not a large file;
  // so is a file cut short, whose last four bytes are deflate data read as a length.
  for (const std::uint32_t claimed : {1'073'741'825u, 0xFFFFFFFFu}) {
    std::string patched = bomb;
    setLittleEndian32(patched, patched.size() - 4, claimed);
    auto result = gunzipChecked(patched);
    ASSERT_FALSE(result.ok()) << claimed;
    EXPECT_EQ(result.message(), kDamaged);
  }
  // Half the file is cut within the deflate data. Dropping nine bytes removes the eight-byte
  // trailer and the last byte before it, so the stream misses its end by very little.
  for (const std::size_t kept : {bomb.size() / 2, bomb.size() - 9}) {
    std::string cut = bomb.substr(0, kept);
    // Makes the last four bytes that remain read as a claim of almost 4 GiB, whatever deflate data
    // stood there.
    setLittleEndian32(cut, cut.size() - 4, 0xF0000000u);
    auto result = gunzipChecked(cut);
    ASSERT_FALSE(result.ok()) << kept;
    EXPECT_EQ(result.message(), kDamaged) << kept;
  }
}

TEST(NativeFile, ParseMessages) {
  // The cases also fix the order of the checks. A "version" that is present but not a whole number
  // is reported before the missing or empty "sheets", as with {"version":null}, while "{}" has no
  // version at all and gets as far as the complaint about "sheets".
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", "El archivo está vacío"},
      {"{}", kPrefix + "\"sheets\" debe ser un array no vacío"},
      {"[]", kPrefix + "El libro no es un objeto JSON"},
      {R"({"version":1.5,"sheets":[]})", kPrefix + "Falta \"version\" numérica"},
      {R"({"version":"1","sheets":[{}]})", kPrefix + "Falta \"version\" numérica"},
      {R"({"version":null})", kPrefix + "Falta \"version\" numérica"},
      {R"({"version":2,"sheets":[{"id":"a","name":"b","cells":{}}]})",
       kPrefix + "Este libro se creó con una versión más reciente de Brivane"},
      {R"({"sheets":[5]})", kPrefix + "La hoja 0 no es un objeto"},
      {"\x1F\x8B"s + std::string(10, 'x'), kDamaged},
  };
  for (const Case& c : cases) {
    auto result = parseNativeBytes(c.bytes);
    ASSERT_FALSE(result.ok()) << c.bytes;
    EXPECT_EQ(result.message(), c.message) << c.bytes;
  }
  // A lone 0x1F is not compressed data: it reaches the JSON parser.
  auto lone = parseNativeBytes("\x1F");
  ASSERT_FALSE(lone.ok());
  // Searching backwards from position 0 tests for a prefix only, so the parser may word the rest
  // of its message freely.
  EXPECT_EQ(lone.message().rfind(kPrefix + "El libro no es un JSON válido: Invalid JSON at line 1, column 1", 0), 0u)
      << lone.message();
  // A UTF-8 BOM before plain text is fine.
  EXPECT_TRUE(parseNativeBytes("\xEF\xBB\xBF"s + kSmallBook).ok());
}

// Blanks outside strings take no memory while a file is read, yet the document means the same and a
// JSON error is placed where the file holds it: each document below, its "~" marks replaced by runs of
// blanks, reads (or fails) from a plain file and from a compressed one exactly as its text does.
TEST(NativeFile, BlankPaddingChangesNothing) {
  // A mark within quotes stands for blanks that belong to the text and must survive. In the second
  // document the blanks part two numbers: "1 2" is an error, but dropping the blank would turn it
  // into a valid 12. The others try a trailing comma, an escaped quote that keeps the string open,
  // text after the end and a document cut short.
  const std::string documents[] = {
      R"(~{~"name"~:~"a ~ b\" ~ c"~,"createdAt":"ayer",~"sheets"~:~[~{"id":"s1","name":"H o j a","cells":{~"A1"~:~{"t":"s","v":"  x\t\n  "}~}}~]~}~)",
      R"(~{"sheets":[{"id":"s1","name":"a","cells":{"A1":{"v":1~2}}}]})",
      R"({"sheets":~[~{"id":"s1",~"name":"a"~,"cells":{}}~]~,~}~)",
      R"(~{"sheets":[{"id":"s1","name":"a\",~"cells":{}}]})",
      R"({"sheets":[{"id":"s1","name":"a","cells":{}}]}~x)",
      R"(~{"sheets":[~)",
  };
  // The long run has two newlines followed by 70,000 tabs. An error behind it lies two lines
  // further down and far along its line, so a reader that shrinks the run must still count every
  // blank it leaves out.
  const std::string runs[] = {" ", "\n", "  \t \r\n\n  ", std::string(100'000, ' ') + "\n\n" + std::string(70'000, '\t')};
  TempDir dir;
  NativeWriteOptions compress;
  compress.compress = true;
  for (const std::string& marked : documents) {
    for (const std::string& run : runs) {
      std::string text;
      for (const char c : marked) text += c == '~' ? run : std::string(1, c);
      // The reference is the padded text given straight to the JSON reader, without going through
      // a file.
      const auto expected = readWorkbookJson(text);
      writeBytes(dir / "plano.json", text);
      writeBytes(dir / "comprimido.brivane", gzipIfRequested(text, compress));
      for (const auto& read : {readNativeWorkbook(dir / "plano.json"), readNativeWorkbook(dir / "comprimido.brivane")}) {
        ASSERT_EQ(read.ok(), expected.ok()) << marked;
        if (!expected.ok()) {
          // The whole message is compared, so the line and column it gives must match those of the
          // padded text.
          EXPECT_EQ(read.message(), kPrefix + expected.message()) << marked;
        } else {
          EXPECT_EQ(writeWorkbookJson(read.value(), -1), writeWorkbookJson(expected.value(), -1)) << marked;
        }
      }
    }
  }
}

// A file whose size is not known in advance (a pipe) is read to its end all the same, its blanks shrunk
// across the pieces it arrives in.
TEST(NativeFile, APipeIsReadToItsEnd) {
  std::string text = R"({"name":"Tubería.xlsx","createdAt":"ayer","sheets":[{"id":"s1","name":"Hoja1","cells":{)";
  for (int row = 1; row <= 20'000; ++row) {
    // Only the blanks after the comma may shrink. The two blanks inside each "fila  N" value are
    // part of the text and show up in the comparison at the end.
    if (row > 1) text += ",    \n  ";
    text += "\"A" + std::to_string(row) + R"(":{"t":"s","v":"fila  )" + std::to_string(row) + "\"}";
  }
  text += "}}]}";
  const auto expected = readWorkbookJson(text);
  ASSERT_TRUE(expected.ok()) << expected.message();
  TempDir dir;
  const auto pipe = dir / "tubo.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening a pipe for writing waits until somebody opens it for reading, so writing from this
  // thread would block forever. The stream closes when the lambda ends, and that is what tells the
  // reader the data is over.
  std::thread writer([&] {
    std::ofstream out(pipe, std::ios::binary);
    // Pieces of 4,099 bytes fall out of step with buffers of a round size, so the breaks land in
    // blanks, names and values alike. The flush sends each piece on its own.
    for (std::size_t at = 0; at < text.size(); at += 4'099) out << text.substr(at, 4'099) << std::flush;
  });
  auto read = readNativeWorkbook(pipe);
  // Joined before any assertion can leave the test, because destroying a thread that is still
  // joinable terminates the program.
  writer.join();
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(writeWorkbookJson(read.value(), -1), writeWorkbookJson(expected.value(), -1));
}

TEST(NativeFile, ReadWholeFileFailures) {
  TempDir dir;
  const auto missing = dir / "falta.brivane";
  auto result = readWholeFile(missing);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No se pudo leer el archivo: " + missing.string());
  // A directory exists, yet it gives the same message as a missing file, with its own path at the
  // end.
  auto directory = readNativeWorkbook(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.message(), "No se pudo leer el archivo: " + dir.path().string());
  writeBytes(dir / "vacio.brivane", "");
  auto empty = readNativeWorkbook(dir / "vacio.brivane");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.message(), "El archivo está vacío");
}

TEST(NativeFile, CompressesOnlyAboveTheThreshold) {
  TempDir dir;
  NativeWriteOptions automatic;
  // A new stamp would change the text and thus its length, and these tests depend on the exact
  // byte count.
  automatic.stampModified = false;

  // 4,194,304 bytes is 4 MiB, the longest text still stored plain when the options leave the
  // choice open. The book below is one byte longer and must be compressed.
  model::Workbook atLimit = bookOfTextSize(4'194'304);
  ASSERT_TRUE(writeNativeWorkbook(atLimit, dir / "limite.brivane", automatic).ok());
  const std::string plain = readBytes(dir / "limite.brivane");
  EXPECT_EQ(plain.size(), 4'194'304u);
  EXPECT_EQ(plain.front(), '{');

  model::Workbook above = bookOfTextSize(4'194'305);
  const auto compressedPath = dir / "encima.brivane";
  ASSERT_TRUE(writeNativeWorkbook(above, compressedPath, automatic).ok());
  const std::string compressed = readBytes(compressedPath);
  ASSERT_TRUE(hasGzipSignature(compressed));
  EXPECT_LT(compressed.size(), 100'000u);
  // Header as zlib writes it for level 6: deflate, no flags, no time, no extra flags.
  EXPECT_EQ(compressed.substr(0, 9), "\x1F\x8B\x08\0\0\0\0\0\0"s);
  auto inflated = gunzipChecked(compressed);
  ASSERT_TRUE(inflated.ok());
  EXPECT_EQ(inflated.value(), writeWorkbookJson(above, -1));
  auto reread = readNativeWorkbook(compressedPath);
  ASSERT_TRUE(reread.ok()) << reread.message();
  EXPECT_EQ(writeWorkbookJson(reread.value(), -1), inflated.value());

  // The check with the gzip program runs only where the shell finds one; elsewhere it is skipped
  // without failing.
  if (std::system("command -v gzip >/dev/null 2>&1") == 0) {
    // The file goes in through standard input because gzip judges a named file by its suffix and
    // would not accept this one. The single quotes cover blanks in the path, but not a quote
    // character.
    const std::string command = "gzip -t < '" + compressedPath.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // The compress option has three states: left unset the size decides, false keeps even a long
  // text plain, and true compresses even a short one.
  NativeWriteOptions never = automatic;
  never.compress = false;
  ASSERT_TRUE(writeNativeWorkbook(above, dir / "plano.brivane", never).ok());
  EXPECT_EQ(readBytes(dir / "plano.brivane").size(), 4'194'305u);

  NativeWriteOptions always = automatic;
  always.compress = true;
  model::Workbook small = bookFrom(kSmallBook);
  ASSERT_TRUE(writeNativeWorkbook(small, dir / "chico.json", always).ok());
  EXPECT_TRUE(hasGzipSignature(readBytes(dir / "chico.json")));
  EXPECT_TRUE(readNativeWorkbook(dir / "chico.json").ok());

  EXPECT_EQ(gzipIfRequested("abc", never), "abc");
  EXPECT_EQ(gzipIfRequested("abc", automatic), "abc");
  // An empty text still yields a complete gzip member, which inflates back to nothing.
  EXPECT_TRUE(hasGzipSignature(gzipIfRequested("", always)));
  EXPECT_EQ(gunzipChecked(gzipIfRequested("", always)).value(), "");
}

// A text longer than the reader inflates is never compressed: stored plain when the choice is open, and
// refused before anything is written when compression was asked for. The bound is lowered here so that
// the text need not be a gibibyte long.
TEST(NativeFile, ATextTooLongToInflateIsNeverCompressed) {
  // Five million bytes is above the threshold of 4,194,304, so with the choice open only the
  // lowered bound can keep this text plain.
  const model::Workbook book = bookOfTextSize(5'000'000);
  const std::string text = writeWorkbookJson(book, -1);
  NativeWriteOptions automatic;
  NativeWriteOptions always;
  always.compress = true;
  NativeWriteOptions never;
  never.compress = false;

  for (const NativeWriteOptions* options : {&automatic, &never}) {
    // The last argument is the longest text that may be compressed, here one byte less than the
    // text has.
    auto plain = storedDocumentBytes(book, *options, text.size() - 1);
    ASSERT_TRUE(plain.ok()) << plain.message();
    EXPECT_EQ(plain.value(), text);
    EXPECT_TRUE(parseNativeBytes(plain.value()).ok());
  }
  // With compression asked for, falling back to plain text would go against the request, so the
  // call fails instead. The message names 1 GiB even though the bound passed in is lower.
  auto refused = storedDocumentBytes(book, always, text.size() - 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), "El libro es demasiado grande para guardarlo comprimido: más de 1 GiB de texto");

  // A text exactly as long as the bound is still compressed.
  for (const NativeWriteOptions* options : {&automatic, &always}) {
    auto compressed = storedDocumentBytes(book, *options, text.size());
    ASSERT_TRUE(compressed.ok()) << compressed.message();
    ASSERT_TRUE(hasGzipSignature(compressed.value()));
    EXPECT_EQ(gunzipChecked(compressed.value()).value(), text);
  }
}

// zlib compressing a whole text in one call: what the stored bytes must be, however the text was fed.
std::string deflateAtOnce(std::string_view text) {
  z_stream stream{};
  // The bytes are compared one by one, so these settings must stay equal to the library's. Window
  // bits of 31 mean the largest window (15) plus 16, which asks zlib for a gzip wrapper instead of
  // its own.
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, which lets a single call with Z_FINISH reach the
  // end of the stream. The surplus is cut off afterwards.
  std::string out(deflateBound(&stream, text.size()), '\0');
  // The cast only satisfies zlib's non-const field; deflate reads its input and does not write to
  // it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(NativeFile, CompressedBytesDoNotDependOnHowTheTextIsFed) {
  NativeWriteOptions always;
  always.compress = true;
  std::string mixed;
  std::uint32_t state = 1;
  while (mixed.size() < 3'500'000) {
    // A generator with a fixed start, so every run builds the same text; the overflow of 32 bits
    // is part of it. The top four bits choose: values 0 to 2 add a run of 1 to 40 equal letters,
    // others the decimal digits. The first state is 1015568748, whose top bits are 3, so the text
    // begins with those digits.
    state = state * 1664525u + 1013904223u;
    mixed += (state >> 28) < 3 ? std::string(1 + (state >> 20) % 40, 'a' + static_cast<char>(state % 26))
                               : std::to_string(state);
  }
  // Covers poorly and highly compressible data of several megabytes as well as very short and
  // empty input.
  for (const std::string& text : {mixed, std::string(2'500'000, 'z'), std::string("abc"), std::string()}) {
    EXPECT_EQ(gzipIfRequested(text, always), deflateAtOnce(text)) << text.size();
  }

  // A document of many cells is written and compressed piece by piece.
  model::Workbook book = bookFrom(kSmallBook);
  for (int row = 1; row <= 120'000; ++row) {
    book.sheetAt(0)->setCell(row, 2, model::Cell::number(row * 0.37));
    model::Cell formula = model::Cell::number(row);
    // Row 7, for example, gets "=B7*2", so formulas of varying length are written next to the long
    // decimals of column B.
    formula.formula = "=B" + std::to_string(row) + "*2";
    book.sheetAt(0)->setCell(row, 3, std::move(formula));
  }
  TempDir dir;
  NativeWriteOptions automatic;
  automatic.stampModified = false;
  for (const int indent : {-1, 2}) {
    automatic.jsonIndent = indent;
    const std::string text = writeWorkbookJson(book, indent);
    // Guards the test itself: below this size the automatic choice would store plain text and the
    // comparison would fail for another reason.
    ASSERT_GT(text.size(), 4'194'304u);
    ASSERT_TRUE(writeNativeWorkbook(book, dir / "grande.brivane", automatic).ok());
    EXPECT_EQ(readBytes(dir / "grande.brivane"), deflateAtOnce(text)) << indent;
  }
  // Written in pieces but short of the threshold: stored plain.
  model::Workbook smaller = bookFrom(kSmallBook);
  for (int row = 1; row <= 40'000; ++row) smaller.sheetAt(0)->setCell(row, 2, model::Cell::number(row * 0.37));
  automatic.jsonIndent = -1;
  const std::string smallerText = writeWorkbookJson(smaller, -1);
  // These two checks hold the text between 1 MiB and the 4 MiB threshold. If the JSON form of a
  // cell grows or shrinks, the number of rows has to be adjusted.
  ASSERT_GT(smallerText.size(), 1'048'576u);
  ASSERT_LT(smallerText.size(), 4'194'304u);
  ASSERT_TRUE(writeNativeWorkbook(smaller, dir / "mediano.brivane", automatic).ok());
  EXPECT_EQ(readBytes(dir / "mediano.brivane"), smallerText);

  NativeWriteOptions explicitly = automatic;
  explicitly.jsonIndent = 2;
  explicitly.compress = true;
  // Writes over the file left by the loop above, so replacing an existing file is covered too.
  ASSERT_TRUE(writeNativeWorkbook(book, dir / "grande.brivane", explicitly).ok());
  EXPECT_EQ(readBytes(dir / "grande.brivane"), deflateAtOnce(writeWorkbookJson(book, 2)));
}

TEST(NativeFile, ModificationStamp) {
  TempDir dir;
  model::Workbook book = bookFrom(R"({"modifiedAt":"antes","sheets":[{"id":"s1","name":"Hoja1","cells":{}}]})");
  NativeWriteOptions options;
  options.stampModified = false;
  ASSERT_TRUE(writeNativeWorkbook(book, dir / "a.json", options).ok());
  // With the stamp off, neither the book in memory nor the stored text changes.
  EXPECT_EQ(book.modifiedAt, "antes");
  EXPECT_NE(readBytes(dir / "a.json").find("\"modifiedAt\":\"antes\""), std::string::npos);

  options.stampModified = true;
  options.modifiedAt = "2030-01-02T03:04:05+00:00";
  ASSERT_TRUE(writeNativeWorkbook(book, dir / "b.json", options).ok());
  // The stamp goes into the caller's book as well as the file, so both hold the same time after a
  // write.
  EXPECT_EQ(book.modifiedAt, "2030-01-02T03:04:05+00:00");
  EXPECT_NE(readBytes(dir / "b.json").find("\"modifiedAt\":\"2030-01-02T03:04:05+00:00\""), std::string::npos);

  options.modifiedAt = "2031-01-01T00:00:00+00:00";
  // The directory "falta" was not created, so the write fails. The book must keep the time of its
  // last successful write rather than claim one that never happened.
  ASSERT_FALSE(writeNativeWorkbook(book, dir / "falta" / "c.json", options).ok());
  EXPECT_EQ(book.modifiedAt, "2030-01-02T03:04:05+00:00");

  // With the stamp on and no text given, the time is made during the write. Its value cannot be
  // known here, so only its shape is checked.
  options.modifiedAt.clear();
  ASSERT_TRUE(writeNativeWorkbook(book, dir / "d.json", options).ok());
  // Shape "dddd-dd-ddTdd:dd:dd+00:00", digits where the pattern has 'd'.
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd+00:00";
  // The lengths are compared first; the loop is then skipped on a mismatch and never indexes past
  // the end.
  bool matches = book.modifiedAt.size() == shape.size();
  for (std::size_t i = 0; matches && i < shape.size(); ++i) {
    const char c = book.modifiedAt[i];
    matches = shape[i] == 'd' ? (c >= '0' && c <= '9') : c == shape[i];
  }
  EXPECT_TRUE(matches) << book.modifiedAt;
}

TEST(NativeFile, UtcTimestampText) {
  EXPECT_EQ(utcTimestampText(0), "1970-01-01T00:00:00+00:00");
  // The argument counts steps of 100 nanoseconds since 1970. Adding 9,999,999 stays just short of
  // the next second, and the fraction is dropped.
  EXPECT_EQ(utcTimestampText(17'149'792'890'000'000LL + 9'999'999), "2024-05-06T07:08:09+00:00");
  // One step before 1970 belongs to the previous second, so the division must round down and not
  // towards zero.
  EXPECT_EQ(utcTimestampText(-1), "1969-12-31T23:59:59+00:00");
  // Exactly one second before 1 March 1600, a century year that is a leap year because 400 divides
  // it.
  EXPECT_EQ(utcTimestampText(-116'709'120'010'000'000LL), "1600-02-29T23:59:59+00:00");
}

}  // namespace
}  // namespace brivane::io
