// The system's PDF 1.7 writer: pages are added and drawn in memory, then the whole file is assembled in
// one pass and written to its target. Objects 1, 2 and 3 are the catalog, the page tree and the one
// resource dictionary every page shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "io/common/byte_sink.h"
#include "render/pdf/pdf_object_table.h"
#include "render/pdf/pdf_page.h"
#include "render/pdf/pdf_resources.h"

namespace brivane::render {

// Each text is written only when not empty; the language goes into the catalog.
struct PdfMetadata {
  std::string title;
  std::string author;
  std::string subject;
  std::string language;
  std::string creationDate;  // PDF date form, "D:YYYYMMDDHHmmSS+HH'mm'"
};

class PdfDocument {
 public:
  // Streams are deflated on the workers of `pool` (null: the run's shared pool), with the same bytes
  // however many it has.
  explicit PdfDocument(bool compress, io::WorkerPool* pool = nullptr);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Sizes in pixels at 96 per inch; a size that is not a positive finite number makes the page A4.
  // The page stays valid (and in place) as long as the document, but adding a page closes the one
  // before: its content is stored as its stream object's body at once, and nothing more may be drawn on it.
  PdfPage* addPage(double widthPx, double heightPx);
  std::size_t pageCount() const { return pages_.size(); }

  // The whole file; empty once the document has been finished.
  std::vector<std::uint8_t> finish(const PdfMetadata& metadata);
  // finish() written to the path through a temporary file beside it, so that a failed write leaves the
  // old file untouched; success carries an empty text.
  core::Result<std::string> save(const std::filesystem::path& path, const PdfMetadata& metadata);

  PdfObjectTable& objects() { return *objects_; }
  PdfResources& resources() { return *resources_; }

 private:
  // Makes the last objects and hands the whole file to the sink; false when the document was finished
  // already or the sink failed.
  bool finishTo(io::ByteSink& sink, const PdfMetadata& metadata);

  struct PageEntry {
    double widthPx;
    double heightPx;
    std::unique_ptr<PdfPage> page;
    std::string contentBody;  // the content stream's body, set when the page is closed
    bool closed = false;
  };
  void closeLastPage();

  // Destroyed in reverse: the pages, then the registry they point to, then the object table.
  std::unique_ptr<PdfObjectTable> objects_;
  std::unique_ptr<PdfResources> resources_;
  std::vector<PageEntry> pages_;
  int catalogObject_;
  int pageTreeObject_;
  int resourcesObject_;
  bool finished_ = false;
};

}  // namespace brivane::render
