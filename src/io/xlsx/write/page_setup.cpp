// A sheet's print settings as the worksheet's printOptions, pageMargins, pageSetup, headerFooter and
// manual page breaks, from the same normalised reading printing uses; centimetres become inches. What
// the file the sheet was read from held of them is written back as it was, except the attributes that
// stand for a page setup member the model changed since.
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

using Attributes = std::vector<std::pair<std::string, std::string>>;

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

std::string elementXml(std::string_view name, const Attributes& attributes) {
  std::string out = "<" + std::string(name);
  for (const auto& [key, value] : attributes) out += " " + key + "=\"" + value + '"';
  return out + "/>";
}

// The attributes of `all` named in `names`, in the order of `all`.
Attributes pick(const Attributes& all, std::initializer_list<std::string_view> names) {
  Attributes out;
  for (const auto& attribute : all) {
    if (std::find(names.begin(), names.end(), attribute.first) != names.end()) out.push_back(attribute);
  }
  return out;
}

// The model's element, or the kept one with the model's attributes in place of each group whose page
// setup member changed. `groups`: each member and the attributes it stands for.
std::string mergedXml(const model::Sheet& sheet, const KeptSheetSettings& kept, std::string_view name,
                      const Attributes& model, bool modelled,
                      std::initializer_list<std::pair<std::string_view, std::initializer_list<std::string_view>>> groups,
                      const KeptIds& ids) {
  const core::Json* element = kept.element(name);
  if (element == nullptr) return modelled ? elementXml(name, model) : std::string();
  std::vector<ModelAttributes> changes;
  for (const auto& [member, names] : groups) {
    changes.push_back({!kept.pageSetupUnchanged(sheet, member), names, pick(model, names)});
  }
  return keptElementXml(withModelAttributes(*element, changes), ids);
}

// A whole kept element while its member is unchanged; the model's otherwise.
std::string keptOrModel(const model::Sheet& sheet, const KeptSheetSettings& kept, std::string_view name,
                        std::string_view member, std::string model, const KeptIds& ids) {
  if (kept.element(name) != nullptr && kept.pageSetupUnchanged(sheet, member)) return kept.xml(name, ids);
  return model;
}

}  // namespace

std::string writeXlsxPageSetup(const model::Sheet& sheet, const KeptIds& ids) {
  const KeptSheetSettings kept(sheet);
  const bool modelled = sheet.pageSetup.kind() == core::Json::Kind::Object;
  const model::PageSetup setup = model::pageSetupOf(sheet);
  const model::Margins margins = model::parseMargins(setup.margins);
  std::string out;
  Attributes options;
  if (setup.gridlines) options.emplace_back("gridLines", "1");
  out += mergedXml(sheet, kept, "printOptions", options, modelled && setup.gridlines, {{"gridlines", {"gridLines"}}}, ids);
  const Attributes pageMargins{{"left", inchesText(margins.left)},
                               {"right", inchesText(margins.right)},
                               {"top", inchesText(margins.top)},
                               {"bottom", inchesText(margins.bottom)},
                               {"header", headerFooterMargin(sheet.pageSetup[kHeaderMarginMember])},
                               {"footer", headerFooterMargin(sheet.pageSetup[kFooterMarginMember])}};
  out += mergedXml(sheet, kept, "pageMargins", pageMargins, modelled,
                   {{"margins", {"left", "right", "top", "bottom"}},
                    {kHeaderMarginMember, {"header"}},
                    {kFooterMarginMember, {"footer"}}},
                   ids);
  // A code past any row's is A4, as printing takes it.
  const model::PaperSize& paper =
      model::paperSizeByCode(static_cast<int>(std::min<std::uint32_t>(setup.paperCode, 0xFFFF)));
  Attributes pageSetup{{"paperSize", std::to_string(xlsxPaperCode(paper.id))}};
  if (setup.scalePercent != 100) pageSetup.emplace_back("scale", std::to_string(setup.scalePercent));
  if (setup.fitToWidth) {
    pageSetup.emplace_back("fitToWidth", "1");
    pageSetup.emplace_back("fitToHeight", "0");
  }
  pageSetup.emplace_back("orientation", setup.orientation == 1 ? "landscape" : "portrait");
  out += mergedXml(sheet, kept, "pageSetup", pageSetup, modelled,
                   {{"orientation", {"orientation"}},
                    {"paperSize", {"paperSize", "paperHeight", "paperWidth"}},
                    {"scale", {"scale"}},
                    {"fitToWidth", {"fitToWidth", "fitToHeight"}}},
                   ids);
  std::string headerFooter;
  const std::string header = model::defaultHeaderFooterText(setup.headerCode);
  const std::string footer = model::defaultHeaderFooterText(setup.footerCode);
  if (modelled && (!header.empty() || !footer.empty())) {
    headerFooter += "<headerFooter>";
    if (!header.empty()) headerFooter += "<oddHeader>" + xmlText("&C" + header) + "</oddHeader>";
    if (!footer.empty()) headerFooter += "<oddFooter>" + xmlText("&C" + footer) + "</oddFooter>";
    headerFooter += "</headerFooter>";
  }
  out += keptOrModel(sheet, kept, "headerFooter", "headerFooter", std::move(headerFooter), ids);
  out += keptOrModel(sheet, kept, "rowBreaks", "rowBreaks",
                     modelled ? breaksXml("rowBreaks", setup.rowBreaks, core::kMaxColumns) : std::string(), ids);
  out += keptOrModel(sheet, kept, "colBreaks", "colBreaks",
                     modelled ? breaksXml("colBreaks", setup.colBreaks, core::kMaxRows) : std::string(), ids);
  return out;
}

std::string writeXlsxPageSetupProperties(const model::Sheet& sheet) {
  const KeptSheetSettings kept(sheet);
  const bool fit = sheet.pageSetup.kind() == core::Json::Kind::Object && model::pageSetupOf(sheet).fitToWidth;
  const core::Json* element = KeptSheetSettings::child(kept.element("sheetPr"), "pageSetUpPr");
  if (element == nullptr) return fit ? "<pageSetUpPr fitToPage=\"1\"/>" : std::string();
  Attributes model;
  if (fit) model.emplace_back("fitToPage", "1");
  return keptElementXml(
      withModelAttributes(*element, {{!kept.pageSetupUnchanged(sheet, "fitToWidth"), {"fitToPage"}, model}}), {});
}

}  // namespace brivane::io
