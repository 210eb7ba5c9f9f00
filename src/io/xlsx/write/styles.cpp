/*
 * Turns looks into numbered style entries and writes them all as one style sheet at the end.
 * cellXf first asks for the number format, font, fill and border, because their numbers make up
 * both the text and the key of a cell format; dxf fills a separate list with its own indexes.
 * Lists only grow, so a number once handed out stays valid. The constructor puts the defaults
 * first, which makes 0 the default font, fill, border and cell format. toXml only reads the lists,
 * so entries asked for after it are not in its result.
 */
#include "io/xlsx/write/styles.h"

#include "io/xlsx/number_formats.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/write/style_elements.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/numfmt/format_code.h"

namespace brivane::io {
namespace {

constexpr std::string_view kNoFill = R"(<fill><patternFill patternType="none"/></fill>)";
constexpr std::string_view kGrayFill = R"(<fill><patternFill patternType="gray125"/></fill>)";

}  // namespace

template <class Make>
std::int32_t XlsxStyles::Entries::find(std::string key, Make&& make) {
  // A new key gets the current length of the list, which is the position the item takes on the
  // next line. `make` runs only for a new key, so a repeated one costs no second text.
  const auto [at, added] = index.try_emplace(std::move(key), static_cast<std::int32_t>(items.size()));
  if (added) items.push_back(make());
  return at->second;
}

XlsxStyles::XlsxStyles() {
  const model::CellLook look;
  font(look.font);
  // The file format expects fills 0 and 1 to be none and gray125. Their keys are plain words,
  // while fill() looks up whole element texts, so a look with a fill gets 2 or higher.
  fills_.find("none", [] { return std::string(kNoFill); });
  fills_.find("gray125", [] { return std::string(kGrayFill); });
  border(look);
  // This key has the form cellXf builds, so a look with four zero numbers and no alignment or
  // protection finds entry 0 again.
  cellXfs_.find("0|0|0|0|", [] { return std::string(R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"); });
}

std::int32_t XlsxStyles::numFmt(std::string_view modelCode) {
  if (model::numfmt::isGeneral(modelCode)) return 0;
  std::string code = toXlsxFormatCode(modelCode);
  if (const auto builtin = builtinNumFmtId(code)) return *builtin;
  // The code is copied as the key because it is moved into the list below. The counter advances
  // only for a new code: the first custom code gets 164, the next 165, and a repeat of the first
  // gets 164 again. Lower numbers belong to the format's built-in codes.
  const auto [at, added] = numFmtIds_.try_emplace(code, nextNumFmtId_);
  if (added) {
    numFmts_.push_back(NumFmt{nextNumFmtId_, std::move(code)});
    ++nextNumFmtId_;
  }
  return at->second;
}

// Equal element texts are one entry: the text is the key.
std::int32_t XlsxStyles::font(const model::FontLook& font) {
  std::string xml = fontXml(font);
  // The key is passed as a copy, since the lambda still reads `xml` after the key has moved into
  // the index.
  return fonts_.find(xml, [&] { return xml; });
}

std::int32_t XlsxStyles::fill(const model::CellLook& look) {
  // Must return before the lookup: the text for "no fill" is not a key of entry 0 and would be
  // added as another fill.
  if (!look.fill) return 0;
  std::string xml = fillXml(look);
  return fills_.find(xml, [&] { return xml; });
}

std::int32_t XlsxStyles::border(const model::CellLook& look) {
  std::string xml = borderXml(look);
  return borders_.find(xml, [&] { return xml; });
}

std::int32_t XlsxStyles::cellXf(const model::CellLook& look, bool isDate) {
  std::string_view code = look.numFmt;
  if (isDate && model::numfmt::isGeneral(code)) code = "dd/mm/aaaa";
  // Tested against the code after the date replacement, so a date cell is judged by the format it
  // will show. When the built-in number is kept, numFmt is not called and no custom code is
  // registered.
  const bool builtin = look.builtinNumFmt && keepsBuiltinNumFmt(*look.builtinNumFmt, code);
  const std::int32_t numFmtId = builtin ? *look.builtinNumFmt : numFmt(code);
  const std::int32_t fontId = font(look.font);
  const std::int32_t fillId = fill(look);
  const std::int32_t borderId = border(look);
  const std::string align = alignmentXml(look);
  const std::string protection = protectionXml(look);
  // The separators keep numbers apart: font 1 with fill 12 and font 11 with fill 2 would otherwise
  // both read 112.
  std::string key = std::to_string(numFmtId) + '|' + std::to_string(fontId) + '|' + std::to_string(fillId) + '|' +
                    std::to_string(borderId) + '|' + align + protection;
  return cellXfs_.find(std::move(key), [&] {
    std::string xf = "<xf numFmtId=\"" + std::to_string(numFmtId) + "\" fontId=\"" + std::to_string(fontId) +
                     "\" fillId=\"" + std::to_string(fillId) + "\" borderId=\"" + std::to_string(borderId) +
                     "\" xfId=\"0\"";
    if (numFmtId != 0) xf += " applyNumberFormat=\"1\"";
    if (fontId != 0) xf += " applyFont=\"1\"";
    if (fillId != 0) xf += " applyFill=\"1\"";
    if (borderId != 0) xf += " applyBorder=\"1\"";
    if (!align.empty()) xf += " applyAlignment=\"1\"";
    if (!protection.empty()) xf += " applyProtection=\"1\"";
    if (align.empty() && protection.empty()) return xf + "/>";
    return xf + '>' + align + protection + "</xf>";
  });
}

// Font, fill and border must keep this order, which the format prescribes. A format with none of
// them still gets an entry and an index.
std::int32_t XlsxStyles::dxf(const core::Json& format) {
  std::string text = "<dxf>";
  if (const core::Json& font = memberOrNull(format, "font"); font.kind() == core::Json::Kind::Object) {
    std::string inner;
    auto flag = [&](std::string_view key, std::string_view element) {
      if (memberOrNull(font, key).truthy()) inner += element;
    };
    flag("bold", "<b/>");
    flag("italic", "<i/>");
    flag("strike", "<strike/>");
    flag("underline", "<u/>");
    if (const core::Json& color = memberOrNull(font, "color"); color.truthy()) {
      inner += "<color rgb=\"" + xlsxColor(jsonText(color)) + "\"/>";
    }
    if (!inner.empty()) text += "<font>" + inner + "</font>";
  }
  if (const core::Json& color = memberOrNull(memberOrNull(format, "fill"), "color"); color.truthy()) {
    // In a differential format a solid fill takes its colour from bgColor, unlike a cell's solid
    // fill, where fillXml writes it as fgColor.
    text += "<fill><patternFill><bgColor rgb=\"" + xlsxColor(jsonText(color)) + "\"/></patternFill></fill>";
  }
  if (const core::Json& border = memberOrNull(format, "border"); border.kind() == core::Json::Kind::Object) {
    // The border is wrapped in an object so that it can be read like a cell style's and written by
    // the same borderXml.
    text += borderXml(model::readCellLook(core::Json{{"border", border}}));
  }
  text += "</dxf>";
  // A second copy is needed because `text` itself moves into the index as the key.
  std::string item = text;
  return dxfs_.find(std::move(text), [&] { return std::move(item); });
}

// The sections follow the order the format's schema prescribes. Number formats are left out when
// there are none, while an empty dxfs list is written with count 0.
std::string XlsxStyles::toXml() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!numFmts_.empty()) {
    out += "<numFmts count=\"" + std::to_string(numFmts_.size()) + "\">";
    for (const NumFmt& entry : numFmts_) {
      out += "<numFmt numFmtId=\"" + std::to_string(entry.id) + "\" formatCode=\"" + xmlAttribute(entry.code) + "\"/>";
    }
    out += "</numFmts>";
  }
  writeXmlCollection(out, "fonts", fonts_.items);
  writeXmlCollection(out, "fills", fills_.items);
  writeXmlCollection(out, "borders", borders_.items);
  // The one base format that xfId="0" points to, both in the cell formats and in the Normal style
  // below.
  out += R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)";
  writeXmlCollection(out, "cellXfs", cellXfs_.items);
  out += R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";
  writeXmlCollection(out, "dxfs", dxfs_.items);
  out += "</styleSheet>";
  return out;
}

}  // namespace brivane::io
