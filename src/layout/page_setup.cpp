/*
 * Converts a page setup record back to Json and works out the paper and printable sizes from it,
 * with text and paper-table lookups left to the model's functions. Sizes build on one another: the
 * printable area starts from the oriented paper and takes the margins off.
 */
#include "layout/page_setup.h"

#include <limits>

#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;

const char* headerFooterName(std::int32_t code) {
  switch (code) {
    case 1:
      return "page";
    case 2:
      return "sheet";
    // Codes other than 1 and 2 are written as "none".
    default:
      return "none";
  }
}

Json breaksToJson(const std::vector<std::int32_t>& breaks) {
  Json out = Json::array();
  for (const std::int32_t at : breaks) out.pushBack(Json(at));
  return out;
}

}  // namespace

PageSetup pageSetupForPrint(const Json& options, const model::Sheet& sheet) {
  return readPageSetup(options, sheet.pageSetup);
}

Json pageSetupToJson(const PageSetup& setup) {
  Json out = Json::object();
  out.set("orientation", setup.orientation == 1 ? "landscape" : "portrait");
  out.set("paperSize", paperSizeByCode(static_cast<int>(setup.paperCode)).id);
  out.set("scale", setup.scalePercent);
  out.set("fitToWidth", setup.fitToWidth);
  out.set("margins", setup.margins);
  // Absent texts keep their key and get a default-constructed Json, unlike the page breaks below,
  // whose keys are left out when empty.
  out.set("printArea", optionalTextToJson(setup.printArea));
  out.set("titleRows", optionalTextToJson(setup.titleRows));
  out.set("gridlines", setup.gridlines);
  out.set("headerFooter", Json{{"header", headerFooterName(setup.headerCode)},
                               {"footer", headerFooterName(setup.footerCode)}});
  // Only a sheet with manual page breaks has them.
  if (!setup.rowBreaks.empty()) out.set("rowBreaks", breaksToJson(setup.rowBreaks));
  if (!setup.colBreaks.empty()) out.set("colBreaks", breaksToJson(setup.colBreaks));
  return out;
}

PageExtent paperSizeMm(const PageSetup& setup) {
  // A code beyond int's range matches no row, as an unknown code should.
  const int code = setup.paperCode > static_cast<std::uint32_t>(std::numeric_limits<int>::max())
                       ? -1
                       : static_cast<int>(setup.paperCode);
  const PaperSize& paper = paperSizeByCode(code);
  // The paper table's sides are swapped here, so callers must not turn the result again.
  if (setup.orientation == 1) return {paper.heightMm, paper.widthMm};
  return {paper.widthMm, paper.heightMm};
}

PageExtent printableSizePt(const PageSetup& setup) {
  const PageExtent paper = paperSizeMm(setup);
  const Margins m = parseMargins(setup.margins);
  // Paper is in millimetres but margins are in centimetres, hence the two factors. For 210 by 297
  // mm with margins of 2.54 cm all round, the width is 595.28 - 144 = 451.28 points and the height
  // 841.89 - 144 = 697.89.
  return {paper.width * kPointsPerMm - (m.right + m.left) * kPointsPerCm,
          paper.height * kPointsPerMm - (m.top + m.bottom) * kPointsPerCm};
}

Json optionalTextToJson(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

}  // namespace brivane::layout
