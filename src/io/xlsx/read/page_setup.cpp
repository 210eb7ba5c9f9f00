/*
 * Turns the print settings of a worksheet element into the sheet's page-setup Json, and names the
 * settings that Json cannot hold. readXlsxPageSetup starts from the default object, overwrites the
 * members the file changes, and gives the null Json when nothing was overwritten.
 * printSettingsLeftOut and hasCustomHeaderFooter read the same elements for what that result
 * loses, so a setting that starts or stops being kept in one has to change in the others too. The
 * functions share no state and can be called in any order.
 */
#include "io/xlsx/read/page_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "core/number_text.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/paper_sizes.h"
#include "io/xlsx/text_helpers.h"
#include "model/a1.h"
#include "model/page_setup_defaults.h"

namespace brivane::io {

using core::Json;

namespace {

constexpr double kCmPerInch = 2.54;

// The tolerance is absolute, in the unit of both arguments, and its bound is included.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The attribute's leading decimal integer; 0 without digits or outside 32 bits.
int leadingInt(std::string_view text) {
  int value = 0;
  // The scan stops at the first character that is not a digit, so "9x" gives 9. It accepts no
  // blank or "+" in front, so "+9" gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

}  // namespace

std::optional<std::string> paperNameFromXlsx(int code) {
  if (const std::optional<std::string_view> id = paperIdFromXlsx(code)) return std::string(*id);
  return std::nullopt;
}

Json readXlsxPageBreaks(const XmlNode* breaks, std::int32_t limit) {
  Json out = Json::array();
  if (breaks == nullptr) return out;
  std::unordered_set<std::int32_t> taken;  // a break once, however often the file repeats it
  for (const XmlNode* brk : breaks->children("brk")) {
    // Breaks the file form keeps without the manual flag are where its writer cut pages itself.
    if (!brk->boolAttribute("man")) continue;
    const std::int32_t id = parseLooseInt(brk->attribute("id"));
    // The range is tested before the insertion, so `taken` holds only ids that were kept. With a
    // limit of 5, manual breaks 3, 9, 3, 0 give [3].
    if (id >= 1 && id <= limit && taken.insert(id).second) out.pushBack(Json(id));
  }
  return out;
}

std::vector<std::string> printSettingsLeftOut(const XmlNode& worksheet) {
  std::vector<std::string> leftOut;
  if (const XmlNode* options = worksheet.firstChild("printOptions")) {
    if (options->boolAttribute("headings")) leftOut.emplace_back("encabezados de filas y columnas");
    if (options->boolAttribute("horizontalCentered")) leftOut.emplace_back("centrado horizontal");
    if (options->boolAttribute("verticalCentered")) leftOut.emplace_back("centrado vertical");
  }
  const XmlNode* setup = worksheet.firstChild("pageSetup");
  const XmlNode* sheetPr = worksheet.firstChild("sheetPr");
  const XmlNode* fitPr = sheetPr != nullptr ? sheetPr->firstChild("pageSetUpPr") : nullptr;
  // The fit counts mean something only under this flag; a file may carry fitToWidth or fitToHeight
  // without it, and then nothing is lost by ignoring them.
  if (fitPr != nullptr && fitPr->boolAttribute("fitToPage")) {
    // Both default to one page. The page setup fits the width to one page only, and only when a
    // pageSetup element is there to say so; without one the width is left out too.
    const std::string* wide = setup != nullptr ? setup->findAttribute("fitToWidth") : nullptr;
    const std::string* tall = setup != nullptr ? setup->findAttribute("fitToHeight") : nullptr;
    const std::int32_t width = wide != nullptr ? parseLooseInt(*wide) : 1;
    const std::int32_t height = tall != nullptr ? parseLooseInt(*tall) : 1;
    const auto pages = [](std::int32_t count) {
      return std::to_string(count) + (count == 1 ? " página" : " páginas");
    };
    // A count of 0 sets no limit in that direction and is not named. With a pageSetup element,
    // width 1 and height 0 name nothing, while leaving both attributes out names only the height,
    // as "ajuste a 1 página de alto".
    if (width > 1 || (width == 1 && setup == nullptr)) leftOut.push_back("ajuste a " + pages(width) + " de ancho");
    if (height >= 1) leftOut.push_back("ajuste a " + pages(height) + " de alto");
  }
  if (setup == nullptr) return leftOut;
  // This is the lookup readXlsxPageSetup makes through paperNameFromXlsx, so a code named here is
  // one for which that function leaves the default paper. The warning shows the attribute as
  // written, not the number read from it.
  if (const std::string paper = setup->attribute("paperSize"); !paper.empty() && !paperIdFromXlsx(leadingInt(paper))) {
    leftOut.push_back("tamaño de papel " + paper + " (se imprime en A4)");
  }
  if (setup->attribute("pageOrder") == "overThenDown") leftOut.emplace_back("orden de páginas de izquierda a derecha");
  // A firstPageNumber without this flag has no effect and is not reported; the flag without a
  // number counts as page 1.
  if (setup->boolAttribute("useFirstPageNumber")) {
    const std::string* first = setup->findAttribute("firstPageNumber");
    leftOut.push_back("primer número de página " + (first != nullptr ? *first : std::string("1")));
  }
  if (setup->boolAttribute("blackAndWhite")) leftOut.emplace_back("impresión en blanco y negro");
  if (setup->boolAttribute("draft")) leftOut.emplace_back("calidad de borrador");
  // An absent attribute and "none" both mean that notes are not printed.
  if (const std::string notes = setup->attribute("cellComments"); !notes.empty() && notes != "none") {
    leftOut.emplace_back("impresión de las notas");
  }
  if (const std::string errors = setup->attribute("errors"); !errors.empty() && errors != "displayed") {
    leftOut.push_back("errores impresos como \"" + errors + "\"");
  }
  return leftOut;
}

bool hasCustomHeaderFooter(const XmlNode& worksheet) {
  const XmlNode* headerFooter = worksheet.firstChild("headerFooter");
  if (headerFooter == nullptr) return false;
  // What a text shows once its section codes are gone; the kinds give back only these.
  const auto isStandard = [](std::string_view text) {
    // Only the upper-case section codes are dropped; every other code stays in the text and makes
    // it custom unless it is in the list below. "&L&P" leaves "&P", which is standard, while "&C&P
    // de &N" leaves "&P de &N", which is not.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size() && (text[i + 1] == 'L' || text[i + 1] == 'C' || text[i + 1] == 'R')) {
        ++i;
      } else {
        shown += text[i];
      }
    }
    const std::string_view trimmed = trimXmlSpace(shown);
    for (std::string_view standard : {"&P", "&p", "Página &P", "Page &P", "&A", "&a"}) {
      if (trimmed == standard) return true;
    }
    // A text of nothing but section codes and blanks prints nothing, so no content is lost with
    // it.
    return trimmed.empty();
  };
  const auto textOf = [&](std::string_view name) {
    const XmlNode* element = headerFooter->firstChild(name);
    return element != nullptr ? element->text() : std::string();
  };
  const std::string oddHeader = textOf("oddHeader");
  const std::string oddFooter = textOf("oddFooter");
  if (!isStandard(oddHeader) || !isStandard(oddFooter)) return true;
  // Other pages' texts count only when the file says they are used.
  for (const auto& [flag, prefix] : {std::pair{"differentOddEven", "even"}, std::pair{"differentFirst", "first"}}) {
    if (!headerFooter->boolAttribute(flag)) continue;
    const std::string header = textOf(std::string(prefix) + "Header");
    const std::string footer = textOf(std::string(prefix) + "Footer");
    // An even or first page text equal to the odd one is already covered by the check above, and
    // an empty one is not counted as a text of its own.
    if ((!header.empty() && header != oddHeader) || (!footer.empty() && footer != oddFooter)) return true;
  }
  return false;
}

std::string headerFooterKind(std::string_view text) {
  if (text.empty()) return "none";
  // The codes are sought anywhere in the text, so section codes need no removal first. The page
  // number wins when both are there: "&A - &P" gives "page".
  if (text.find("&P") != std::string_view::npos || text.find("&p") != std::string_view::npos) return "page";
  if (text.find("&A") != std::string_view::npos || text.find("&a") != std::string_view::npos) return "sheet";
  return "none";
}

std::string marginsSetting(double top, double right, double bottom, double left, Json& out) {
  // The presets are tried in code order and the first that fits on all four sides wins; `out` is
  // left untouched in that case.
  for (int code = 0; code <= 2; ++code) {
    const model::Margins preset = model::marginPresetValues(code);
    if (near(top, preset.top, 0.011) && near(right, preset.right, 0.011) && near(bottom, preset.bottom, 0.011) &&
        near(left, preset.left, 0.011)) {
      return model::marginPresetName(code);
    }
  }
  // A margin of 0.8 inches arrives here as 2.032 cm and is stored as 2.03.
  auto twoDecimals = [](double x) { return core::roundHalfAway(x * 100.0) / 100.0; };
  out = Json::object();
  out.set("top", twoDecimals(top));
  out.set("right", twoDecimals(right));
  out.set("bottom", twoDecimals(bottom));
  out.set("left", twoDecimals(left));
  // The empty name tells the caller to take the margins from `out` instead.
  return {};
}

double readDoubleAttribute(const XmlNode& element, std::string_view name, double fallback) {
  const std::string* text = element.findAttribute(name);
  if (text == nullptr || text->empty()) return fallback;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  (void)end;
  // from_chars reads "inf" and "nan" without an error, so finiteness needs its own test; a number
  // out of range, such as "1e999", is caught by the error code.
  if (error != std::errc() || !std::isfinite(value)) return fallback;
  return value;
}

Json readXlsxPageSetup(const XmlNode& worksheet) {
  const XmlNode* printOptions = worksheet.firstChild("printOptions");
  const XmlNode* pageMargins = worksheet.firstChild("pageMargins");
  const XmlNode* pageSetup = worksheet.firstChild("pageSetup");
  const XmlNode* headerFooter = worksheet.firstChild("headerFooter");
  const XmlNode* sheetPr = worksheet.firstChild("sheetPr");
  const XmlNode* fitPr = sheetPr != nullptr ? sheetPr->firstChild("pageSetUpPr") : nullptr;
  const bool fitToPage = fitPr != nullptr && fitPr->boolAttribute("fitToPage");

  // Starting from the full default object is what makes the result complete; `changed` must be set
  // with each member written, or the setting is dropped at the end with the null Json.
  Json setup = model::defaultPageSetupJson();
  bool changed = false;

  if (printOptions != nullptr && printOptions->boolAttribute("gridLines")) {
    setup.set("gridlines", true);
    changed = true;
  }

  if (pageMargins != nullptr) {
    // The fallbacks are in inches and match the defaults tested below: 0.75 gives 1.905 cm and 0.7
    // gives 1.778 cm. A missing side therefore does not make the margins differ.
    const double top = readDoubleAttribute(*pageMargins, "top", 0.75) * kCmPerInch;
    const double right = readDoubleAttribute(*pageMargins, "right", 0.7) * kCmPerInch;
    const double bottom = readDoubleAttribute(*pageMargins, "bottom", 0.75) * kCmPerInch;
    const double left = readDoubleAttribute(*pageMargins, "left", 0.7) * kCmPerInch;
    const bool defaults = near(left, 1.778, 0.01) && near(right, 1.778, 0.01) && near(top, 1.905, 0.01) &&
                          near(bottom, 1.905, 0.01);
    if (!defaults) {
      Json margins;
      // This call has to come before the choice below, since it fills `margins` when no preset
      // fits.
      const std::string preset = marginsSetting(top, right, bottom, left, margins);
      setup.set("margins", preset.empty() ? std::move(margins) : Json(preset));
      changed = true;
    }
    // The distances of the header and the footer from the page's edge, in centimetres to four decimals:
    // enough to give back the inches the file holds to four decimals.
    for (const auto& [attribute, member] :
         {std::pair{"header", kHeaderMarginMember}, std::pair{"footer", kFooterMarginMember}}) {
      const double inches = readDoubleAttribute(*pageMargins, attribute, kDefaultHeaderFooterInches);
      // The comparison is made in inches, before conversion, with half a unit of the fourth
      // decimal as tolerance. A negative distance is ignored and the default stays.
      if (near(inches, kDefaultHeaderFooterInches, 0.00005) || inches < 0) continue;
      setup.set(member, core::roundHalfAway(inches * kCmPerInch * 10000) / 10000);
      changed = true;
    }
  }

  if (pageSetup != nullptr) {
    if (pageSetup->attribute("orientation") == "landscape") {
      setup.set("orientation", "landscape");
      changed = true;
    }
    const std::string paperCode = pageSetup->attribute("paperSize");
    if (!paperCode.empty()) {
      const auto paper = paperNameFromXlsx(leadingInt(paperCode));
      // A code with no known paper and A4 itself both leave the default in place.
      if (paper && *paper != "A4") {
        setup.set("paperSize", *paper);
        changed = true;
      }
    }
    const double scale = readDoubleAttribute(*pageSetup, "scale", 100.0);
    if (scale != 100.0) {
      // Clamping before the cast keeps a huge value within 32 bits: 1e300 becomes 400, 5 becomes
      // 10, and 87.5 rounds to 88.
      setup.set("scale", static_cast<std::int32_t>(std::clamp(core::roundHalfAway(scale), 10.0, 400.0)));
      changed = true;
    }
    // A missing fitToWidth counts as one page, as in printSettingsLeftOut, so only an explicit "0"
    // turns the fit off.
    if (fitToPage && pageSetup->attribute("fitToWidth") != "0") {
      setup.set("fitToWidth", true);
      changed = true;
    }
  }

  // The element and the member have the same name.
  for (const auto& [name, limit] :
       {std::pair{"rowBreaks", core::kMaxRows}, std::pair{"colBreaks", core::kMaxColumns}}) {
    Json breaks = readXlsxPageBreaks(worksheet.firstChild(name), limit);
    if (breaks.empty()) continue;
    setup.set(name, std::move(breaks));
    changed = true;
  }

  if (headerFooter != nullptr) {
    const XmlNode* oddHeader = headerFooter->firstChild("oddHeader");
    const XmlNode* oddFooter = headerFooter->firstChild("oddFooter");
    const std::string header = headerFooterKind(oddHeader != nullptr ? oddHeader->text() : std::string());
    const std::string footer = headerFooterKind(oddFooter != nullptr ? oddFooter->text() : std::string());
    // Both kinds are written together, so a sheet with only a footer also records its header as
    // "none".
    if (header != "none" || footer != "none") {
      setup.set("headerFooter", Json{{"header", header}, {"footer", footer}});
      changed = true;
    }
  }

  return changed ? setup : Json();
}

}  // namespace brivane::io
