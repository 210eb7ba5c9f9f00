/*
 * Builds the one resource dictionary that names each font, image and alpha state registered so
 * far, so it has to run after the last page is drawn.
 */
#include "render/pdf/pdf_resources.h"

#include "render/pdf/pdf_object_table.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {

void PdfResources::writeResources(int resourcesObject) {
  std::string body = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
  if (!fonts.empty()) {
    body += " /Font << ";
    for (const Type3Font& font : fonts) body += "/" + font.name + " " + std::to_string(writeFont(font)) + " 0 R ";
    body += ">>";
  }
  if (!images.empty()) {
    body += " /XObject << ";
    for (const XObjectRef& image : images) body += "/" + image.name + " " + std::to_string(image.object) + " 0 R ";
    body += ">>";
  }
  if (!alphaStates.empty()) {
    body += " /ExtGState << ";
    for (const auto& [alpha, name] : alphaStates) {
      // The map's keys are thousandths, so 500 is written as 0.5, for fills (ca) and strokes (CA)
      // alike.
      const std::string a = formatPdfNumber(alpha / 1000.0);
      body += "/" + name + " << /Type /ExtGState /ca " + a + " /CA " + a + " >> ";
    }
    body += ">>";
  }
  body += " >>";
  objects->setBody(resourcesObject, std::move(body));
}

}  // namespace brivane::render
