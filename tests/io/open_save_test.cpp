/*
 * Opens and saves workbook files in a temporary directory and checks the format chosen, the
 * messages and the bytes on disk. openWorkbook and saveWorkbookAs work on a model::Workbook, while
 * openWorkbookFile and saveWorkbookFile work on an edit::Session and also carry its selection. On
 * opening, the format comes from the options if given, otherwise from the content and the
 * extension together. Saving looks at the given format or the extension. Tests that compare bytes
 * turn the modification stamp off first, since a new time would change the text.
 */
#include "io/open_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/selection.h"
#include "io/file_fixture.h"
#include "io/native/native_file.h"
#include "io/native/workbook_json.h"

namespace brivane::io {
namespace {

namespace fs = std::filesystem;
using fixture::bookFrom;
using fixture::readBytes;
using fixture::TempDir;
using fixture::writeBytes;
using namespace std::string_literals;

// Used both when no format can be detected and when the options carry an unknown format number.
const std::string kUnsupportedOpen = "Solo se admiten archivos .brivane, .json, .xlsx, .xml, .csv y .tsv";
// Unlike the message for opening, this one does not name .tsv.
const std::string kUnsupportedSave = "Formato no soportado: use .brivane, .json, .xlsx, .xml o .csv";
// The name inside the document differs from the file names used below, so a test can tell that it
// was read from the content and not from the path.
const char* kBook = R"({"name":"Libro.xlsx","sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1}}}]})";

// The extension decides between .brivane and .json, compressed or not. When it does not fit the
// content, the content decides: under .xlsx, gzip data is taken as native and plain text as JSON,
// even after a byte order mark and a line break.
TEST(OpenSave, OpensNativeAndJsonWhateverTheirForm) {
  TempDir dir;
  NativeWriteOptions compress;
  // gzipIfRequested compresses just when this option asks for it.
  compress.compress = true;
  struct Case {
    const char* name;
    std::string bytes;
    FileFormat format;
  } cases[] = {
      {"libro.brivane", kBook, kFormatNative},
      {"libro.json", gzipIfRequested(kBook, compress), kFormatJson},
      {"libro.xlsx", gzipIfRequested(kBook, compress), kFormatNative},
      {"libro.xlsx", "\xEF\xBB\xBF\n"s + kBook, kFormatJson},
      {"sin_extension", kBook, kFormatJson},
  };
  for (const Case& c : cases) {
    const auto path = dir / c.name;
    writeBytes(path, c.bytes);
    auto opened = openWorkbook(path, OpenOptions{});
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.message();
    EXPECT_EQ(opened.value().info.format, c.format) << c.name;
    EXPECT_TRUE(opened.value().info.warnings.empty());
    EXPECT_FALSE(opened.value().info.imported);
    EXPECT_EQ(opened.value().workbook.name, "Libro.xlsx");
  }
}

// Goes from files that cannot be read, through formats that cannot be determined, to files of a
// known format with bad content. Each stage has its own message.
TEST(OpenSave, OpenFailures) {
  TempDir dir;
  const auto missing = dir / "falta.brivane";
  auto result = openWorkbook(missing, OpenOptions{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No se pudo leer el archivo: " + missing.string());
  // A directory exists but cannot be read as a file, and gives the same message as a missing path.
  result = openWorkbook(dir.path(), OpenOptions{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No se pudo leer el archivo: " + dir.path().string());

  // The s suffix keeps the zero byte and what follows it; a plain literal would end at "a". None
  // of these three names has an extension, so there is nothing to fall back on.
  writeBytes(dir / "binario", "a\0b"s);
  writeBytes(dir / "blanco", " \r\n");
  writeBytes(dir / "nada", "");
  for (const char* name : {"binario", "blanco", "nada"}) {
    result = openWorkbook(dir / name, OpenOptions{});
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.message(), kUnsupportedOpen) << name;
  }
  writeBytes(dir / "libro.brivane", kBook);
  // An unknown format number is refused outright. There is no return to detection, although the
  // file is a valid .brivane.
  for (const FileFormat given : {-1, 7, 100}) {
    OpenOptions options;
    options.format = given;
    result = openWorkbook(dir / "libro.brivane", options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), kUnsupportedOpen);
  }
  // A given format skips detection: a native file read as native whatever its name.
  OpenOptions native;
  native.format = kFormatNative;
  writeBytes(dir / "libro.csv", kBook);
  auto forced = openWorkbook(dir / "libro.csv", native);
  ASSERT_TRUE(forced.ok()) << forced.message();
  EXPECT_EQ(forced.value().info.format, kFormatNative);

  // Here the extension settles the format, so an empty file is reported as empty. The empty file
  // without an extension above was an unsupported format instead.
  writeBytes(dir / "vacio.json", "");
  result = openWorkbook(dir / "vacio.json", OpenOptions{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "El archivo está vacío");
  // The reader's own message follows a prefix that names the file as the problem.
  writeBytes(dir / "roto.brivane", "{}");
  result = openWorkbook(dir / "roto.brivane", OpenOptions{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "El archivo no es un libro de Brivane válido: \"sheets\" debe ser un array no vacío");
}

// Each row reaches an importer that must refuse the content. The first starts with the ZIP
// signature, which outweighs its .json name, but holds no archive. The last has no extension and
// is recognised as XML by its text, then fails on the unclosed tag.
TEST(OpenSave, ImportedFormatsFailBehindTheirPrefix) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* prefix;
  } cases[] = {
      {"libro.json", "PK\x03\x04"s + std::string(30, '\0'), "No se pudo importar el .xlsx: "},
      {"libro.xlsx", "", "No se pudo importar el .xlsx: "},
      {"datos.csv", "", "No se pudo importar el .csv: "},
      {"datos.tsv", " \n\t\n", "No se pudo importar el .tsv: "},
      {"datos", "<a><b>1</a>", "No se pudo importar el .xml: "},
  };
  for (const Case& c : cases) {
    writeBytes(dir / c.name, c.bytes);
    auto result = openWorkbook(dir / c.name, OpenOptions{});
    ASSERT_FALSE(result.ok()) << c.name;
    // The rest of the message belongs to the importer, so just the prefix is compared.
    EXPECT_EQ(result.message().rfind(c.prefix, 0), 0u) << result.message();
  }
  EXPECT_EQ(importFailure(kFormatCsv, "mensaje").message(), "No se pudo importar el .csv: mensaje");
  // An empty reason still leaves the prefix with its colon and space.
  EXPECT_EQ(importFailure(kFormatXml, "").message(), "No se pudo importar el .xml: ");
}

TEST(OpenSave, SavesByExtension) {
  TempDir dir;
  model::Workbook book = bookFrom(kBook);
  SaveOptions options;
  // Without a stamp the workbook keeps its time, which lets the file be compared with a later call
  // to the writer.
  options.native.stampModified = false;

  for (const char* name : {"salida.txt", "salida", "salida.pdf"}) {
    auto result = saveWorkbookAs(book, dir / name, options);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.message(), kUnsupportedSave);
    // The format is settled before anything is written, so a refused save leaves no file behind.
    EXPECT_FALSE(fs::exists(dir / name));
  }
  SaveOptions given = options;
  // An unknown format number fails even though the extension .json would have been accepted.
  given.format = 9;
  EXPECT_EQ(saveWorkbookAs(book, dir / "a.json", given).message(), kUnsupportedSave);

  // Upper-case extensions count like lower-case ones.
  auto saved = saveWorkbookAs(book, dir / "LIBRO.JSON", options);
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved.value().format, kFormatJson);
  EXPECT_TRUE(saved.value().warnings.empty());
  EXPECT_EQ(readBytes(dir / "LIBRO.JSON"), writeWorkbookJson(book, -1));

  // A given format wins over the extension.
  given.format = kFormatNative;
  given.native.compress = true;
  saved = saveWorkbookAs(book, dir / "libro.json", given);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().format, kFormatNative);
  EXPECT_TRUE(hasGzipSignature(readBytes(dir / "libro.json")));
}

// With compression not requested, a workbook with five million characters in one cell is saved
// plain as .json but compressed as .brivane. Setting the option compresses .json as well.
TEST(OpenSave, JsonIsNeverCompressedUnlessAsked) {
  TempDir dir;
  model::Workbook book = bookFrom(kBook);
  book.sheetAt(0)->setCell(2, 1, model::Cell::text(std::string(5'000'000, 'x')));
  SaveOptions options;
  options.native.stampModified = false;
  ASSERT_TRUE(saveWorkbookAs(book, dir / "grande.json", options).ok());
  // An opening brace as the first byte rules out both gzip and a byte order mark.
  EXPECT_EQ(readBytes(dir / "grande.json").front(), '{');
  ASSERT_TRUE(saveWorkbookAs(book, dir / "grande.brivane", options).ok());
  EXPECT_TRUE(hasGzipSignature(readBytes(dir / "grande.brivane")));
  options.native.compress = true;
  ASSERT_TRUE(saveWorkbookAs(book, dir / "pedido.json", options).ok());
  EXPECT_TRUE(hasGzipSignature(readBytes(dir / "pedido.json")));
  auto reopened = openWorkbook(dir / "pedido.json", OpenOptions{});
  ASSERT_TRUE(reopened.ok());
  // The compressed file is still reported as JSON, so a later save based on this format keeps the
  // kind of file the user had.
  EXPECT_EQ(reopened.value().info.format, kFormatJson);
}

// The workbook in memory must not claim a modification time that never reached the disk, so the
// new stamp may remain just after a successful save.
TEST(OpenSave, AFailedSaveKeepsTheTargetAndTheStamp) {
  TempDir dir;
  model::Workbook book = bookFrom(R"({"modifiedAt":"antes","sheets":[{"id":"s1","name":"Hoja1","cells":{}}]})");
  const auto target = dir / "libro.brivane";
  // A directory with something in it occupies the target path. A file cannot take its place, which
  // makes the save fail on purpose.
  fs::create_directories(target / "dentro");
  SaveOptions options;
  options.native.modifiedAt = "2030-01-01T00:00:00+00:00";
  auto result = saveWorkbookAs(book, target, options);
  ASSERT_FALSE(result.ok());
  // The text after the parenthesis is not compared.
  EXPECT_EQ(result.message().rfind("No se pudo guardar el archivo: " + target.string() + " (", 0), 0u);
  EXPECT_EQ(book.modifiedAt, "antes");
  EXPECT_TRUE(fs::is_directory(target / "dentro"));
}

// Follows one session from opening to saving and reading back, with a CSV file alongside to show
// the difference in the imported flag.
TEST(OpenSave, SessionsAreNamedAsTypedAndSavedWithoutAStamp) {
  TempDir dir;
  fs::create_directories(dir / "datos");
  writeBytes(dir / "datos" / "libro.json",
             R"({"modifiedAt":"antes","sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1}}}]})");
  writeBytes(dir / "datos" / "tabla.csv", "a;b\n1;2\n");

  // The name keeps the path's spelling: no normalising of "." or "..".
  const fs::path spelled = dir.path() / "datos" / "." / ".." / "datos" / "libro.json";
  auto opened = openWorkbookFile(spelled, OpenOptions{});
  ASSERT_TRUE(opened.ok()) << opened.message();
  EXPECT_EQ(opened.value().format, kFormatJson);
  EXPECT_FALSE(opened.value().imported);
  EXPECT_TRUE(opened.value().warnings.empty());
  ASSERT_NE(opened.value().session, nullptr);
  EXPECT_EQ(opened.value().session->name(), spelled.string());

  auto csv = openWorkbookFile(dir / "datos" / "tabla.csv", OpenOptions{});
  ASSERT_TRUE(csv.ok()) << csv.message();
  EXPECT_EQ(csv.value().format, kFormatCsv);
  EXPECT_TRUE(csv.value().imported);

  EXPECT_FALSE(openWorkbookFile(dir / "datos" / "falta.json", OpenOptions{}).ok());

  // Saving stores the current selection and keeps "modifiedAt", whatever the options ask for.
  edit::Session& session = *opened.value().session;
  // Row 3, column 2, which is B3 in the checks below. The cell is empty, so the selection reaches
  // the file without any cell being stored there.
  session.activeSelection().selectCell(3, 2, false, false);
  // Taken after the selection changes and compared after saving: the save must leave the flag as
  // it was, whichever value it has.
  const bool modifiedBefore = session.isModified();
  SaveOptions options;
  options.native.stampModified = true;
  options.native.modifiedAt = "2030-01-01T00:00:00+00:00";
  const auto target = dir / "salida.json";
  auto saved = saveWorkbookFile(session, target, options);
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved.value().format, kFormatJson);
  EXPECT_EQ(session.isModified(), modifiedBefore);
  // Both stamp options were set above, yet the time stays "antes" in the session and, as read back
  // below, in the file.
  EXPECT_EQ(session.workbook().modifiedAt, "antes");
  auto reread = readWorkbookJson(readBytes(target));
  ASSERT_TRUE(reread.ok()) << reread.message();
  EXPECT_EQ(reread.value().modifiedAt, "antes");
  EXPECT_EQ(reread.value().sheetAt(0)->activeCell, "B3");
  EXPECT_EQ(reread.value().sheetAt(0)->selections, std::vector<std::string>{"B3"});
}


// A POSIX file name need not be UTF-8; what an import names after it must still make a document that
// reads back (the malformed byte becomes U+FFFD).
TEST(OpenSave, ImportsOfFilesNamedInOtherEncodingsSaveReadableDocuments) {
  // The byte E9 followed by a full stop is not valid UTF-8. The three formats are imported in
  // turn, since each has to name its workbook after the file.
  TempDir dir;
  const struct {
    std::string file;
    std::string content;
  } cases[] = {{"x\xE9.xml", "<r><v>1</v><v>2</v></r>"}, {"x\xE9.tsv", "a\tb\n1\t2\n"}, {"x\xE9.csv", "a;b\n1;2\n"}};
  for (const auto& c : cases) {
    writeBytes(dir / c.file, c.content);
    auto opened = openWorkbookFile(dir / c.file, OpenOptions{});
    ASSERT_TRUE(opened.ok()) << opened.message();
    const std::string& name = opened.value().session->workbook().name;
    // Looks for the start of the name with U+FFFD, written EF BF BD in UTF-8, and leaves the rest
    // of the name open.
    EXPECT_NE(name.find("x\xEF\xBF\xBD"), std::string::npos) << name;
    // Each case saves over the file left by the one before, so replacing an existing file is
    // covered too.
    const auto target = dir / "salida.json";
    ASSERT_TRUE(saveWorkbookFile(*opened.value().session, target, SaveOptions{}).ok());
    auto reread = readWorkbookJson(readBytes(target));
    ASSERT_TRUE(reread.ok()) << c.file << ": " << reread.message();
    EXPECT_EQ(reread.value().name, name);
  }
  // The literal is split because a hex escape takes as many hex digits as follow, and the "a" of
  // "ana" would be read as part of it. Failure messages must be valid UTF-8 as well, so the path
  // in them gets the same replacement.
  auto missing = openWorkbookFile(dir / ("ma\xF1" "ana.xml"s), OpenOptions{});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("ma\xEF\xBF\xBD" "ana.xml"), std::string::npos) << missing.message();
}

}  // namespace
}  // namespace brivane::io
