// A sheet's print settings as the worksheet's printOptions, pageMargins, pageSetup, headerFooter and
// manual page breaks, from the same normalised reading printing uses; centimetres become inches.
#include "io/xlsx/write/page_setup.h"

#include <algorithm>
#include <cmath>

#include "io/xlsx/kept_settings.h"
#include "io/xlsx/paper_sizes.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/a1.h"
#include "model/page_setup_read.h"

namespace brivane::io {
namespace {

// Inches to four decimals, written in the shortest form; "0" for what is not finite.
std::string inchesText(double centimetres) {
  const double inches = std::round(centimetres / 2.54 * 10000) / 10000;
  const std::string text = cellNumberText(inches);
  return text.empty() ? std::string("0") : text;
}

// The header's or footer's distance from the edge: the member's centimetres, else the default.
std::string headerFooterMargin(const core::Json& centimetres) {
  const double cm = centimetres.asNumber(-1);
  return std::isfinite(cm) && cm >= 0 ? inchesText(cm) : cellNumberText(kDefaultHeaderFooterInches);
}

// A rowBreaks or colBreaks element: each break ends a page after its row or column, across the sheet.
std::string breaksXml(std::string_view name, const std::vector<std::int32_t>& breaks, std::int32_t across) {
  if (breaks.empty()) return {};
  const std::string count = std::to_string(breaks.size());
  std::string out = "<" + std::string(name) + " count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
  for (const std::int32_t at : breaks) {
    out += "<brk id=\"" + std::to_string(at) + "\" max=\"" + std::to_string(across - 1) + "\" man=\"1\"/>";
  }
  return out + "</" + std::string(name) + ">";
}

}  // namespace

std::string writeXlsxPageSetup(const model::Sheet& sheet) {
  if (sheet.pageSetup.kind() != core::Json::Kind::Object) return {};
  const model::PageSetup setup = model::pageSetupOf(sheet);
  const model::Margins margins = model::parseMargins(setup.margins);
  std::string out;
  if (setup.gridlines) out += "<printOptions gridLines=\"1\"/>";
  out += "<pageMargins left=\"" + inchesText(margins.left) + "\" right=\"" + inchesText(margins.right) + "\" top=\"" +
         inchesText(margins.top) + "\" bottom=\"" + inchesText(margins.bottom) + "\" header=\"" +
         headerFooterMargin(sheet.pageSetup[kHeaderMarginMember]) + "\" footer=\"" +
         headerFooterMargin(sheet.pageSetup[kFooterMarginMember]) + "\"/>";
  // A code past any row's is A4, as printing takes it.
  const model::PaperSize& paper =
      model::paperSizeByCode(static_cast<int>(std::min<std::uint32_t>(setup.paperCode, 0xFFFF)));
  out += "<pageSetup paperSize=\"" + std::to_string(xlsxPaperCode(paper.id)) + '"';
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
  out += breaksXml("rowBreaks", setup.rowBreaks, core::kMaxColumns);
  out += breaksXml("colBreaks", setup.colBreaks, core::kMaxRows);
  return out;
}

}  // namespace brivane::io
