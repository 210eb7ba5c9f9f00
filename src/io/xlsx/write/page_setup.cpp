// A sheet's print settings as the worksheet's printOptions, pageMargins, pageSetup and headerFooter
// elements, from the same normalised reading printing uses; centimetres become inches.
#include "io/xlsx/write/page_setup.h"

#include <cmath>

#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/page_setup_read.h"

namespace brivane::io {
namespace {

// Inches to four decimals, written in the shortest form; "0" for what is not finite.
std::string inchesText(double centimetres) {
  const double inches = std::round(centimetres / 2.54 * 10000) / 10000;
  const std::string text = cellNumberText(inches);
  return text.empty() ? std::string("0") : text;
}

int xlsxPaperSize(const model::PaperSize& paper) {
  if (paper.id == "letter") return 1;
  if (paper.id == "legal") return 5;
  if (paper.id == "A5") return 11;
  return 9;
}

}  // namespace

std::string writeXlsxPageSetup(const model::Sheet& sheet) {
  if (sheet.pageSetup.kind() != core::Json::Kind::Object) return {};
  const model::PageSetup setup = model::pageSetupOf(sheet);
  const model::Margins margins = model::parseMargins(setup.margins);
  std::string out;
  if (setup.gridlines) out += "<printOptions gridLines=\"1\"/>";
  out += "<pageMargins left=\"" + inchesText(margins.left) + "\" right=\"" + inchesText(margins.right) + "\" top=\"" +
         inchesText(margins.top) + "\" bottom=\"" + inchesText(margins.bottom) + "\" header=\"0.3\" footer=\"0.3\"/>";
  const int code = setup.paperCode > 3 ? 0 : static_cast<int>(setup.paperCode);
  out += "<pageSetup paperSize=\"" + std::to_string(xlsxPaperSize(model::paperSizeByCode(code))) + '"';
  if (setup.scalePercent != 100) out += " scale=\"" + std::to_string(setup.scalePercent) + '"';
  if (setup.fitToWidth) out += " fitToWidth=\"1\" fitToHeight=\"0\"";
  out += setup.orientation == 1 ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>";
  const std::string header = model::defaultHeaderFooterText(setup.headerCode);
  const std::string footer = model::defaultHeaderFooterText(setup.footerCode);
  if (!header.empty() || !footer.empty()) {
    out += "<headerFooter>";
    if (!header.empty()) out += "<oddHeader>" + xmlText("&C" + header) + "</oddHeader>";
    if (!footer.empty()) out += "<oddFooter>" + xmlText("&C" + footer) + "</oddFooter>";
    out += "</headerFooter>";
  }
  return out;
}

}  // namespace brivane::io
