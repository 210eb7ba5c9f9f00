// One page of a PDF document: its content stream text, opened by the flip that maps page pixels
// (1/96 inch, y down) onto PDF points (y up), and the resources it shares with the other pages.
#pragma once

#include <string>

namespace brivane::render {

class PdfResources;

class PdfPage {
 public:
  // Only the document makes pages, after it has replaced an unusable size.
  PdfPage(PdfResources* resources, double heightPx);
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  const std::string& content() const { return content_; }
  PdfResources* resources() const { return resources_; }

 private:
  PdfResources* resources_;
  std::string content_;  // one operator per line, in call order
};

}  // namespace brivane::render
