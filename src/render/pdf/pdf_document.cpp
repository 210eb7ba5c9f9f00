#include "render/pdf/pdf_document.h"

#include <cmath>
#include <string_view>

#include "core/local_time.h"
#include "io/common/atomic_write.h"
#include "io/common/file_formats.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {
namespace {

constexpr double kA4WidthPx = 793.7007874015749;    // 210 mm at 96 per inch
constexpr double kA4HeightPx = 1122.5196850393702;  // 297 mm
constexpr double kPointsPerPixel = 0.75;

bool usableSize(double px) { return std::isfinite(px) && px > 0; }

// The characters a PDF date may hold; anything else is dropped.
std::string filteredDate(std::string_view date) {
  std::string out;
  for (char c : date) {
    if ((c >= '0' && c <= '9') || c == '\'' || c == '+' || c == '-' || c == ':' || c == 'D' || c == 'Z') out += c;
  }
  return out;
}

std::string reference(int object) { return std::to_string(object) + " 0 R"; }

}  // namespace

PdfDocument::PdfDocument(bool compress, io::WorkerPool* pool)
    : objects_(std::make_unique<PdfObjectTable>(compress, pool)),
      resources_(std::make_unique<PdfResources>(*objects_)),
      catalogObject_(objects_->reserve()),
      pageTreeObject_(objects_->reserve()),
      resourcesObject_(objects_->reserve()) {}

PdfDocument::~PdfDocument() {
  pages_.clear();
  resources_.reset();
  objects_.reset();
}

PdfPage* PdfDocument::addPage(double widthPx, double heightPx) {
  if (!usableSize(widthPx) || !usableSize(heightPx)) {
    widthPx = kA4WidthPx;
    heightPx = kA4HeightPx;
  }
  closeLastPage();
  pages_.push_back(PageEntry{widthPx, heightPx, std::make_unique<PdfPage>(resources_.get(), heightPx), {}, false});
  return pages_.back().page.get();
}

// A long document would otherwise hold every page's raw content until the end; the stored (compressed)
// body is what the file needs, and it is the same whenever it is made, so pages are deflated a batch at
// a time.
void PdfDocument::closeLastPage() {
  if (pages_.empty() || pages_.back().closed) return;
  const std::size_t index = pages_.size() - 1;
  pages_.back().closed = true;
  objects_->makeStreamBody(pages_.back().page->takeContent(),
                           [this, index](std::string body) { pages_[index].contentBody = std::move(body); });
}

std::vector<std::uint8_t> PdfDocument::finish(const PdfMetadata& metadata) {
  io::StringSink sink;
  if (!finishTo(sink, metadata)) return {};
  const std::string file = sink.take();
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

bool PdfDocument::finishTo(io::ByteSink& sink, const PdfMetadata& metadata) {
  if (finished_) return false;
  finished_ = true;

  closeLastPage();
  objects_->flushStreams();
  std::string kids;
  for (PageEntry& entry : pages_) {
    const int content = objects_->add(std::move(entry.contentBody));
    const int page = objects_->add("<< /Type /Page /Parent " + reference(pageTreeObject_) + " /MediaBox [0 0 " +
                                   formatPdfNumber(entry.widthPx * kPointsPerPixel) + " " +
                                   formatPdfNumber(entry.heightPx * kPointsPerPixel) + "] /Resources " +
                                   reference(resourcesObject_) + " /Contents " + reference(content) + " >>");
    kids += reference(page) + " ";
  }
  resources_->writeResources(resourcesObject_);
  objects_->setBody(pageTreeObject_,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");

  std::string catalog = "<< /Type /Catalog /Pages " + reference(pageTreeObject_);
  if (const std::string tag = pdfLanguageTag(metadata.language); !tag.empty()) catalog += " /Lang (" + tag + ")";
  catalog += " /ViewerPreferences << /DisplayDocTitle true >> >>";
  objects_->setBody(catalogObject_, std::move(catalog));

  std::string info = "<<";
  if (!metadata.title.empty()) info += " /Title " + pdfTextString(metadata.title);
  if (!metadata.author.empty()) info += " /Author " + pdfTextString(metadata.author);
  if (!metadata.subject.empty()) info += " /Subject " + pdfTextString(metadata.subject);
  info += " /Creator " + pdfTextString("Brivane");
  info += " /Producer " + pdfTextString("Brivane " + std::string(core::version()));
  if (const std::string date = filteredDate(metadata.creationDate); !date.empty()) {
    info += " /CreationDate (" + date + ")";
  }
  info += " >>";
  const int infoObject = objects_->add(std::move(info));
  return objects_->writeFile(sink, catalogObject_, infoObject);
}

core::Result<std::string> PdfDocument::save(const std::filesystem::path& path, const PdfMetadata& metadata) {
  using Saved = core::Result<std::string>;
  if (finished_) return Saved::failure("El PDF ya se había generado.");
  // Written beside the target and moved over it once complete: a failed write leaves the old file. The
  // bytes go to the file as they are made, so that the document is not held twice.
  io::ReplacementFile file(path);
  const bool opened = file.open();
  finished_ = finished_ || !opened;  // a document is finished by its first save, written or not
  if (!opened || !finishTo(file, metadata) || !file.commit()) {
    return Saved::failure("No se pudo escribir el archivo «" + io::pathText(path) + "»: " + file.reason());
  }
  return Saved::success(std::string());
}

}  // namespace brivane::render
