/*
 * Builds PDFs with PdfDocument and compares the results with exact bytes, object numbers and error
 * messages. A test adds pages and then ends the document: finish returns the bytes in memory,
 * while save writes them to a path and reports success or a Spanish message. Tests that need a
 * structural view go through written, which saves into a temporary directory and hands the file to
 * checkPdf for a JSON report. Ending a document uses it up, even when the save fails, so a new
 * scenario starts with a new PdfDocument.
 */
#include "render/pdf/pdf_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "io/common/worker_pool.h"
#include "io/file_fixture.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::render {
namespace {

using io::fixture::readBytes;
using io::fixture::TempDir;
using io::fixture::writeBytes;
using testing::checkPdf;

// A4, 210 by 297 mm, in units of 1/96 inch: 210 / 25.4 * 96 = 793.70. PDF user space has 72 units
// to the inch, so the sides reach the media box times 0.75, as 595.2756 and 841.8898.
constexpr double kA4Width = 793.7007874015749;
constexpr double kA4Height = 1122.5196850393702;

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The file as written, checked by qpdf and the Python reader.
core::Json written(PdfDocument& document, const PdfMetadata& metadata, const TempDir& dir, std::string* bytes = nullptr) {
  // The name is fixed, so a second call with the same directory overwrites the earlier file.
  const std::filesystem::path file = dir / "doc.pdf";
  const auto saved = document.save(file, metadata);
  EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.message());
  if (saved.ok()) {
    EXPECT_EQ(saved.value(), "");
  }
  if (bytes != nullptr) *bytes = readBytes(file);
  return checkPdf(file);
}

TEST(PdfDocumentFile, TheWorkedOnePageFile) {
  PdfDocument document(true);
  document.addPage(kA4Width, kA4Height);
  PdfMetadata metadata;
  metadata.language = "es-ES";
  const std::string file = text(document.finish(metadata));

  EXPECT_EQ(file.size(), 860u);
  std::size_t at = 0;
  // Byte offsets of objects 1 to 6. The search lands inside an object's header line, rfind backs
  // up to the newline before it, and moving one past the match lets the next round find the
  // following object.
  for (const std::size_t offset : {15u, 125u, 183u, 242u, 321u, 435u}) {
    at = file.find(" 0 obj\n", at);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = file.rfind('\n', at) + 1;
    EXPECT_EQ(start, offset);
    at += 1;
  }
  EXPECT_TRUE(file.ends_with("startxref\n569\n%%EOF\n"));
  // A fixed identifier can be expected only because it does not depend on the clock or on chance.
  EXPECT_NE(file.find("/ID [<AF6F579F7E93BE7B7F2F160BF4264CAB> <AF6F579F7E93BE7B7F2F160BF4264CAB>]"),
            std::string::npos);
  // The 29 bytes are the matrix line with its newline; the newline before endstream is not
  // counted. The matrix scales by 0.75 and turns y over, y' = 841.8898 - 0.75 * y, so y 0 is the
  // top edge of the page.
  EXPECT_NE(file.find("4 0 obj\n<< /Length 29 >>\nstream\n0.75 0 0 -0.75 0 841.8898 cm\n\nendstream\nendobj\n"),
            std::string::npos);
  // Information strings are UTF-16BE in hex after the byte order mark FEFF, so 0042 is 'B'.
  EXPECT_NE(file.find("6 0 obj\n<< /Creator <FEFF00420072006900760061006E0065> /Producer "
                      "<FEFF00420072006900760061006E006500200030002E0031002E0030> >>\nendobj\n"),
            std::string::npos);
  // A second finish gives no bytes instead of a second file.
  EXPECT_TRUE(document.finish(metadata).empty());
}

TEST(PdfDocumentFile, TheSameBytesOnAnyNumberOfThreads) {
  // Pages of text, lines and an image, deflated on the calling thread alone and with workers.
  const auto make = [](unsigned threads) {
    // Declared before the document that points to it, so the pool is destroyed after it.
    io::WorkerPool pool(threads);
    PdfDocument document(true, &pool);
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    juce::Image image(juce::Image::ARGB, 40, 30, true);
    image.setPixelAt(3, 4, juce::Colour(0x80FF0000));
    for (int p = 0; p < 300; ++p) {
      PdfPage* page = document.addPage(kA4Width, kA4Height);
      for (int line = 0; line < 40; ++line) {
        page->drawText("Página " + std::to_string(p) + " línea " + std::to_string(line), font, 10, 20.0f + line * 15,
                       juce::Colour(0xFF000000));
        page->drawLine(0, static_cast<float>(line), 100, static_cast<float>(line * 2), 1, juce::Colour(0xFF336699), {});
      }
      // Pages 0, 50, 100, 150, 200 and 250 draw the image, so a shared resource is used far apart
      // in the file.
      if (p % 50 == 0) page->drawImage(image, {10, 10, 40, 30}, 1.0f);
    }
    return text(document.finish(PdfMetadata{}));
  };
  const std::string one = make(0);
  EXPECT_EQ(make(3), one);
  EXPECT_EQ(make(8), one);
}

TEST(PdfDocumentFile, ObjectsPagesAndInformation) {
  TempDir dir;
  {
    PdfDocument empty(true);
    std::string bytes;
    const core::Json report = written(empty, PdfMetadata{}, dir, &bytes);
    EXPECT_EQ(report["pageTree"].stringValue(), "<< /Type /Pages /Kids [] /Count 0 >>");
    // The resource dictionary is object 3 even in a document without pages.
    EXPECT_NE(bytes.find("3 0 obj\n<< /ProcSet [/PDF /Text /ImageB /ImageC] >>\nendobj\n"), std::string::npos);
    EXPECT_EQ(report["catalog"].stringValue(),
              "<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /DisplayDocTitle true >> >>");
  }
  {
    PdfDocument one(true);
    one.addPage(kA4Width, kA4Height);
    // A language made only of parentheses leaves nothing usable, so the catalog gets no /Lang
    // entry.
    const core::Json report = written(one, PdfMetadata{"", "", "", "()", ""}, dir);
    EXPECT_EQ(report["objects"].asNumber(0), 6);
    // One more than the object count, because the cross-reference table also has entry 0, the head
    // of the free list.
    EXPECT_EQ(report["size"].asNumber(0), 7);
    EXPECT_EQ(report["info"].dump(-1), R"({"Creator":"Brivane","Producer":"Brivane 0.1.0"})");
    EXPECT_EQ(report["catalog"].stringValue().find("/Lang"), std::string::npos);
  }
  {
    PdfDocument two(true);
    two.addPage(100, 200);
    two.addPage(kA4Height, kA4Width);
    const PdfMetadata metadata{"Presupuesto 2025 ñ", "Brivane", "Ventas", "es-ES", "D:20250305120000+01'00'"};
    const core::Json report = written(two, metadata, dir);
    // Pages are objects 5 and 7 because each one's content stream takes the number before it.
    EXPECT_EQ(report["pageTree"].stringValue(), "<< /Type /Pages /Kids [5 0 R 7 0 R ] /Count 2 >>");
    EXPECT_EQ(report["info"].dump(-1),
              R"({"Title":"Presupuesto 2025 ñ","Author":"Brivane","Subject":"Ventas","Creator":"Brivane",)"
              R"("Producer":"Brivane 0.1.0","CreationDate":"D:20250305120000+01'00'"})");
    EXPECT_NE(report["catalog"].stringValue().find(" /Lang (es-ES) "), std::string::npos);
    ASSERT_EQ(report["pages"].size(), 2u);
    // 100 by 200 times 0.75.
    EXPECT_EQ(report["pages"].at(0)["mediaBox"].dump(-1), "[0,0,75,150]");
    EXPECT_EQ(report["pages"].at(0)["content"].stringValue(), "0.75 0 0 -0.75 0 150 cm\n");
    EXPECT_EQ(report["pages"].at(1)["mediaBox"].dump(-1), "[0,0,841.8898,595.2756]");
  }
  {
    PdfDocument dated(true);
    // Characters that have no place in a PDF date are dropped one by one: "fecha" and the space
    // go, while the colon, digits and hyphen stay.
    const core::Json report = written(dated, PdfMetadata{"", "", "", "", "fecha: 2025-03"}, dir);
    EXPECT_EQ(report["info"]["CreationDate"].stringValue(), ":2025-03");
  }
}

TEST(PdfDocumentFile, UnusablePageSizesBecomeA4) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  PdfDocument document(true);
  // One bad side is enough to replace both: {500, 0} becomes a full A4 page, not one 500 wide.
  for (const auto& [w, h] : std::vector<std::pair<double, double>>{{0, 500}, {-1, -1}, {nan, 800}, {inf, 800}, {500, 0}}) {
    document.addPage(w, h);
  }
  TempDir dir;
  const core::Json report = written(document, PdfMetadata{}, dir);
  ASSERT_EQ(report["pages"].size(), 5u);
  for (const core::Json& page : report["pages"].elements()) {
    EXPECT_EQ(page["mediaBox"].dump(-1), "[0,0,595.2756,841.8898]");
    EXPECT_EQ(page["content"].stringValue(), "0.75 0 0 -0.75 0 841.8898 cm\n");
  }
}

TEST(PdfDocumentFile, SharedResourceDictionary) {
  PdfDocument document(false);
  document.addPage(100, 100);
  // The image becomes object 4 although the page was added first, so a page's own objects are
  // numbered later than this.
  const int image = document.objects().add("<< /Type /XObject >>");
  document.resources().images.push_back(XObjectRef{"Im1", image});
  // Keys are thousandths of opacity, so 250 is written as 0.25. The names in the file are the
  // map's values as given here.
  document.resources().alphaStates[250] = "Ga250";
  document.resources().alphaStates[1000] = "Ga1000";
  const std::string file = text(document.finish(PdfMetadata{}));
  EXPECT_NE(file.find("3 0 obj\n<< /ProcSet [/PDF /Text /ImageB /ImageC] /XObject << /Im1 4 0 R >> /ExtGState << "
                      "/Ga250 << /Type /ExtGState /ca 0.25 /CA 0.25 >> /Ga1000 << /Type /ExtGState /ca 1 /CA 1 >> "
                      ">> >>\nendobj\n"),
            std::string::npos);
}

TEST(PdfDocumentSave, OnceAndOnlyWhereItCanWrite) {
  TempDir dir;
  {
    PdfDocument document(true);
    document.addPage(kA4Width, kA4Height);
    ASSERT_TRUE(document.save(dir / "a.pdf", PdfMetadata{}).ok());
    const std::string first = readBytes(dir / "a.pdf");
    // The different title would change the bytes, so the comparison below shows that the refused
    // save left the first file alone.
    const auto again = document.save(dir / "a.pdf", PdfMetadata{"otro", "", "", "", ""});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), "El PDF ya se había generado.");
    EXPECT_EQ(readBytes(dir / "a.pdf"), first);
  }
  {
    PdfDocument document(true);
    const auto missing = document.save(dir / "no" / "a.pdf", PdfMetadata{});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(),
              "No se pudo escribir el archivo «" + (dir / "no" / "a.pdf").string() + "»: " + std::strerror(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    // The failed save already used up the document, so a valid path does not help: a retry needs a
    // new PdfDocument.
    const auto after = document.save(dir / "b.pdf", PdfMetadata{});
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.message(), "El PDF ya se había generado.");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pdf"));
  }
  {
    std::filesystem::create_directory(dir / "carpeta.pdf");
    PdfDocument document(true);
    const auto directory = document.save(dir / "carpeta.pdf", PdfMetadata{});
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.message(),
              "No se pudo escribir el archivo «" + (dir / "carpeta.pdf").string() + "»: " + std::strerror(EISDIR));
    // The failure must not leave a temporary file beside the target.
    EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());
  }
  {
    // An existing file is replaced in place.
    writeBytes(dir / "viejo.pdf", std::string(5000, 'x'));
    PdfDocument document(true);
    document.addPage(kA4Width, kA4Height);
    // The old 5000 bytes are longer than a one-page PDF (860 bytes in the first test), so a write
    // that did not drop the old tail would leave 'x' after %%EOF.
    ASSERT_TRUE(document.save(dir / "viejo.pdf", PdfMetadata{}).ok());
    checkPdf(dir / "viejo.pdf");
  }
}

// A file nobody may write is read-only on purpose: it is not replaced, whoever runs the program.
TEST(PdfDocumentSave, ReadOnlyTargetIsLeftAlone) {
  TempDir dir;
  writeBytes(dir / "ro.pdf", "antes");
  std::filesystem::permissions(dir / "ro.pdf", std::filesystem::perms::owner_read);
  PdfDocument document(true);
  // The refusal has to come from the file's own mode: renaming a new file over it needs write
  // permission on the directory only, and root may open it for writing anyway.
  const auto saved = document.save(dir / "ro.pdf", PdfMetadata{});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message(),
            "No se pudo escribir el archivo «" + (dir / "ro.pdf").string() + "»: " + std::strerror(EACCES));
  EXPECT_EQ(readBytes(dir / "ro.pdf"), "antes");
  EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());
}

}  // namespace
}  // namespace brivane::render
