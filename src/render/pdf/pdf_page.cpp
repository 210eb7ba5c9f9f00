#include "render/pdf/pdf_page.h"

#include "render/pdf/pdf_streams.h"

namespace brivane::render {

PdfPage::PdfPage(PdfResources* resources, double heightPx)
    : resources_(resources), content_("0.75 0 0 -0.75 0 " + formatPdfNumber(heightPx * 0.75) + " cm\n") {}

}  // namespace brivane::render
