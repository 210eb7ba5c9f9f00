/*
 * Turns drawing calls given in page pixels into PDF content operators, appended to one string in
 * call order. Two things are written first and may be taken back later: saves_ holds where each q
 * began, so that a save with nothing painted inside is cut out again, and text_ holds where the
 * last text object ended, so that the next text can reopen it. Both rest on every operation that
 * leaves marks calling painted(). Text, laid out here or by the caller, is registered with the
 * shared resources, trimmed to the visible range and then written by writeGlyphs.
 */
#include "render/pdf/pdf_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/pdf/pdf_resources.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {
namespace {

// At or below this alpha nothing is drawn; from kOpaque up no graphics state is written.
constexpr float kInvisible = 0.0005f;
constexpr float kOpaque = 0.9995f;

// Numbers separated by single spaces.
void appendNumbers(std::string& out, std::initializer_list<double> values) {
  bool first = true;
  for (const double v : values) {
    if (!first) out += ' ';
    first = false;
    appendPdfNumber(out, v);
  }
}

void appendRect(std::string& out, juce::Rectangle<float> r) {
  appendNumbers(out, {r.getX(), r.getY(), r.getWidth(), r.getHeight()});
}

// A NaN width or height fails the comparison too, so such a rectangle counts as having no area.
bool hasArea(juce::Rectangle<float> r) { return r.getWidth() > 0 && r.getHeight() > 0; }

// A pattern is refused as a whole, which leaves the line solid, when it has fewer than two
// lengths, a negative or non-finite one, or only zeros: {3, 0} passes with the sum 3, {0, 0} does
// not. PDF allows no dash array whose lengths are all zero.
bool usableDashes(const std::vector<float>& dashes) {
  if (dashes.size() < 2) return false;
  double sum = 0;
  for (const float d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  return sum > 0;
}

}  // namespace

// 0.75 is 72 points over 96 pixels. For a page 1000 pixels high the matrix ends in 750, so pixel
// row 0 lands at 750 points and row 1000 at 0. No q stands before it, so it holds for the whole
// content.
PdfPage::PdfPage(PdfResources* resources, double heightPx)
    : resources_(resources), content_("0.75 0 0 -0.75 0 " + formatPdfNumber(heightPx * 0.75) + " cm\n") {}

std::string colourOperator(juce::Colour colour, const char* op) {
  std::string out;
  appendNumbers(out, {colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue()});
  out += ' ';
  out += op;
  out += '\n';
  return out;
}

void PdfPage::saveState() {
  // The size is taken before the q is appended, so that cutting back to it removes the q as well.
  saves_.push_back({content_.size(), false});
  content_ += "q\n";
}

void PdfPage::restoreState() {
  if (saves_.empty()) {
    content_ += "Q\n";
    return;
  }
  const OpenSave save = saves_.back();
  saves_.pop_back();
  if (!save.painted) {
    // Everything since the q goes, clips, transforms and colours included. If a text object ended
    // just before the save, content_ is again as long as text_.end says and the next text can
    // continue it.
    content_.resize(save.at);
    return;
  }
  content_ += "Q\n";
  // What was painted inside this save is also inside the one around it, which must therefore not
  // be cut out either.
  painted();
}

void PdfPage::painted() {
  if (!saves_.empty()) saves_.back().painted = true;
}

void PdfPage::addTransform(const juce::AffineTransform& t) {
  // PDF lists a matrix column by column, hence mat10 before mat01. A move by (10, 20) becomes "1 0
  // 0 1 10 20 cm".
  appendNumbers(content_, {t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12});
  content_ += " cm\n";
}

void PdfPage::clipRect(juce::Rectangle<float> r) {
  appendRect(content_, r);
  // W intersects the clip in force with the rectangle, and n ends the path without painting it. A
  // clip can only shrink this way; the Q of the surrounding save brings the larger one back.
  content_ += " re W n\n";
}

// The operator carries no alpha; that goes through a graphics state, as in pushAlpha.
void PdfPage::setFillColour(juce::Colour colour) { content_ += colourOperator(colour, "rg"); }

// The q written here is not recorded in saves_, so a caller that gets true must write the Q
// itself: restoreState would close the save recorded before it instead.
bool PdfPage::pushAlpha(float alpha) {
  if (alpha >= kOpaque) return false;
  content_ += "q /" + resources_->alphaStateName(alpha) + " gs\n";
  return true;
}

void PdfPage::fillRect(juce::Rectangle<float> r, juce::Colour colour) {
  if (colour.getFloatAlpha() <= kInvisible || !hasArea(r)) return;
  // The alpha's save is opened before the colour is set, so that its Q takes back both.
  const bool pushed = pushAlpha(colour.getFloatAlpha());
  setFillColour(colour);
  appendRect(content_, r);
  content_ += " re f\n";
  if (pushed) content_ += "Q\n";
  painted();
}

void PdfPage::strokePath(const juce::Path& path, float thickness, juce::Colour colour,
                         const std::vector<float>& dashes) {
  const float alpha = colour.getFloatAlpha();
  // Written as a negated comparison so that a NaN thickness is refused as well. Zero is refused
  // because PDF would draw it as the thinnest line the device can show.
  if (alpha <= kInvisible || path.isEmpty() || !(thickness > 0)) return;
  // Width, caps, dashes and stroke colour all outlast the stroke, so they are set inside a save of
  // their own, even for an opaque colour.
  content_ += "q\n";
  if (alpha < kOpaque) content_ += "/" + resources_->alphaStateName(alpha) + " gs\n";
  appendPdfNumber(content_, thickness);
  content_ += " w 0 J 0 j\n";
  if (usableDashes(dashes)) {
    content_ += "[";
    for (const float d : dashes) {
      appendPdfNumber(content_, d);
      content_ += ' ';
    }
    content_ += "] 0 d\n";
  }
  content_ += colourOperator(colour, "RG");
  appendPath(path);
  content_ += "S\nQ\n";
  painted();
}

void PdfPage::drawLine(float x1, float y1, float x2, float y2, float thickness, juce::Colour colour,
                       const std::vector<float>& dashes) {
  juce::Path path;
  path.startNewSubPath(x1, y1);
  path.lineTo(x2, y2);
  strokePath(path, thickness, colour, dashes);
}

void PdfPage::appendPath(const juce::Path& path) { content_ += pathOperators(path); }

void PdfPage::drawImage(const juce::Image& image, juce::Rectangle<float> r, float opacity,
                        const std::vector<std::uint8_t>* sourceBytes) {
  if (!image.isValid() || !hasArea(r)) return;
  // std::clamp hands NaN back and NaN passes the test below, so without this case the image would
  // be drawn.
  const float alpha = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  if (alpha <= kInvisible) return;
  const std::string name = resources_->imageXObject(image, sourceBytes);
  content_ += "q\n";
  if (alpha < kOpaque) content_ += "/" + resources_->alphaStateName(alpha) + " gs\n";
  // PDF paints an image into the unit square with its top row at y = 1, so the height is negated
  // and the origin put at the bottom edge. For a rectangle at (10, 20) of 100 by 50 the matrix is
  // "100 0 0 -50 10 70", which takes the square's (0, 1) to (10, 20), the top left corner.
  appendNumbers(content_, {r.getWidth(), 0, 0, -r.getHeight(), r.getX(), r.getY() + r.getHeight()});
  content_ += " cm /" + name + " Do\nQ\n";
  painted();
}

std::vector<PdfGlyph> layoutGlyphs(const std::string& utf8, const juce::Font& font, float x, float baselineY) {
  std::vector<PdfGlyph> glyphs;
  if (utf8.empty()) return glyphs;
  juce::GlyphArrangement arrangement;
  arrangement.addLineOfText(font, juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size())), x, baselineY);
  glyphs.reserve(static_cast<std::size_t>(arrangement.getNumGlyphs()));
  for (int i = 0; i < arrangement.getNumGlyphs(); ++i) {
    const juce::PositionedGlyph& g = arrangement.getGlyph(i);
    glyphs.push_back(
        {g.getCharacter(), g.getLeft(), g.getBaselineY(), g.getRight() - g.getLeft(), g.isWhitespace(), font});
  }
  return glyphs;
}

juce::Range<float> PdfPage::everything() {
  return {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
}

// Trims from the two ends only; a glyph between two kept ones stays. A glyph that merely touches a
// bound is dropped: of five glyphs 10 wide from x = 0, the range 10 to 30 keeps {1, 3}, the second
// and third. When nothing is visible both values are equal.
template <class Left, class Right>
std::pair<std::size_t, std::size_t> PdfPage::visibleGlyphs(std::size_t count, juce::Range<float> visible, Left&& left,
                                                           Right&& right) {
  std::size_t first = 0;
  std::size_t end = count;
  while (first < end && right(first) <= visible.getStart()) ++first;
  while (end > first && left(end - 1) >= visible.getEnd()) --end;
  return {first, end};
}

void PdfPage::drawText(const std::string& utf8, const juce::Font& font, float x, float baselineY, juce::Colour colour) {
  drawText(utf8, font, x, baselineY, colour, everything());
}

void PdfPage::drawText(const std::string& utf8, const juce::Font& font, float x, float baselineY, juce::Colour colour,
                       juce::Range<float> visible) {
  const float alpha = colour.getFloatAlpha();
  if (utf8.empty() || alpha <= kInvisible) return;
  const TextRun& run = resources_->textRun(utf8, font);
  // The pen positions as JUCE gives them for a line started at x: x plus the offset from 0.
  const auto left = [&](std::size_t i) { return x + run.glyphs[i].x; };
  // Advances are thousandths of the size: 500 at size 12 puts the right edge 6 past the left one.
  const auto right = [&](std::size_t i) { return left(i) + run.glyphs[i].advance * run.size / 1000; };
  // Named apart, not bound by a structured binding, since the lambda below captures them.
  const std::pair<std::size_t, std::size_t> shown = visibleGlyphs(run.glyphs.size(), visible, left, right);
  const std::size_t first = shown.first;
  const std::size_t end = shown.second;
  if (first == end) return;
  // Read after textRun, which may add fonts while it registers glyphs. The lambda hands out
  // pointers to names inside this vector, so no font may be added before writeGlyphs returns.
  const std::vector<Type3Font>& fonts = resources_->fonts;
  writeGlyphs(end - first, colour, [&](std::size_t i) {
    const TextRunGlyph& g = run.glyphs[first + i];
    return PlacedGlyph{left(first + i), baselineY, &fonts[static_cast<std::size_t>(g.font)].name, g.code, g.advance,
                       run.size};
  });
}

void PdfPage::drawGlyphRuns(const std::vector<PdfGlyph>& glyphs, juce::Colour colour, juce::Range<float> visible) {
  if (glyphs.empty() || colour.getFloatAlpha() <= kInvisible) return;
  // Every glyph is registered, as a line drawn by drawText is, before its advance decides what shows.
  std::vector<GlyphRef> refs;
  refs.reserve(glyphs.size());
  for (const PdfGlyph& glyph : glyphs) refs.push_back(resources_->registerGlyph(glyph));
  const auto size = [&](std::size_t i) {
    const float points = glyphs[i].font.getHeightInPoints();
    // writeGlyphs divides by the size, so it must never be zero.
    return points > 0.01f ? points : 0.01;
  };
  const auto left = [&](std::size_t i) { return glyphs[i].x; };
  const auto right = [&](std::size_t i) { return glyphs[i].x + refs[i].advance * size(i) / 1000; };
  const std::pair<std::size_t, std::size_t> shown = visibleGlyphs(glyphs.size(), visible, left, right);
  const std::size_t first = shown.first;
  const std::size_t end = shown.second;
  if (first == end) return;
  writeGlyphs(end - first, colour, [&](std::size_t i) {
    const PdfGlyph& glyph = glyphs[first + i];
    // A reference, not a copy: the placed glyph points at this fontName, which has to outlive the
    // lambda's call.
    const GlyphRef& ref = refs[first + i];
    return PlacedGlyph{glyph.x, glyph.baseline, &ref.fontName, ref.code, ref.advance, size(first + i)};
  });
}

namespace {

// Where a reader puts a number written here: at most four decimals. What a relative move is measured from.
double writtenValue(double v) { return std::round(v * 10000) / 10000; }

}  // namespace

// Writes a new TJ array only when the line or the font changes, and a new string inside it only
// where the pen has to be adjusted. The lambdas close whatever is open, string before array,
// because Td, Tm and Tf may not stand inside an array.
template <class GlyphAt>
void PdfPage::writeGlyphs(std::size_t count, juce::Colour colour, GlyphAt&& glyphAt) {
  const bool pushed = pushAlpha(colour.getFloatAlpha());
  // Text right after the previous text (nothing drawn between; an empty save leaves nothing) goes on in
  // its text object, which keeps its colour, font and line: a page of cells is then one text object,
  // each cell's line a short move from the one before.
  const bool goOn = !pushed && text_.end == content_.size();
  std::string fontName;
  double currentSize = -1;
  bool lineKnown = false;
  double lineX = 0;  // the text line's origin as written
  double lineY = 0;
  if (goOn) {
    // Dropping the end operator reopens the object. The test above makes sure these three bytes
    // are that operator: text_.end is set right after it is written, and its initial npos equals
    // no content size.
    content_.resize(content_.size() - 3);  // "ET\n"
    if (colour.getARGB() != text_.colour.getARGB()) setFillColour(colour);
    fontName = text_.font;
    currentSize = text_.size;
    lineKnown = true;
    lineX = text_.lineX;
    lineY = text_.lineY;
  } else {
    content_ += "BT\n";
    setFillColour(colour);
  }
  bool haveLine = false;
  float baseline = 0;
  bool arrayOpen = false;
  bool stringOpen = false;
  double penX = 0;
  const auto closeString = [&] {
    if (stringOpen) content_ += ')';
    stringOpen = false;
  };
  const auto closeArray = [&] {
    closeString();
    if (arrayOpen) content_ += "] TJ\n";
    arrayOpen = false;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const PlacedGlyph glyph = glyphAt(i);
    const double size = glyph.size;
    // The comparison is with the baseline the line began on, not with the glyph before, so small
    // drifts cannot add up unnoticed.
    if (!haveLine || std::abs(glyph.baseline - baseline) > 0.0005f) {
      closeArray();
      const double x = writtenValue(glyph.x);
      const double y = writtenValue(glyph.baseline);
      // Td counts from the start of the last line, not from the pen. After a line at (10, 20), one
      // at (60, 20) gives "50 0 Td" and one at (10, 35) gives "0 -15 Td". Measuring from the
      // rounded origin keeps rounding errors from adding up over many moves.
      if (lineKnown) {
        // The text matrix flips y, so a move down the page is a negative move in text space.
        appendNumbers(content_, {x - lineX, lineY - y});
        content_ += " Td\n";
      } else {
        // The page's opening matrix turns y downwards; the -1 turns it back for text, which would
        // otherwise stand upside down.
        content_ += "1 0 0 -1 ";
        appendNumbers(content_, {x, y});
        content_ += " Tm\n";
      }
      lineKnown = true;
      lineX = x;
      lineY = y;
      haveLine = true;
      baseline = glyph.baseline;
      penX = glyph.x;
    }
    if (*glyph.fontName != fontName || std::abs(size - currentSize) > 0.000001) {
      closeArray();
      content_ += '/';
      content_ += *glyph.fontName;
      content_ += ' ';
      appendPdfNumber(content_, size);
      content_ += " Tf\n";
      fontName = *glyph.fontName;
      currentSize = size;
    }
    if (!arrayOpen) {
      content_ += '[';
      arrayOpen = true;
    }
    if (std::abs(glyph.x - penX) > 0.001) {
      closeString();
      // TJ subtracts its numbers, in thousandths of the size, from the pen position, hence the
      // minus sign. With the pen at 10 and the next glyph at 16 in size 12, -500 moves it 6 to the
      // right.
      appendPdfNumber(content_, -(glyph.x - penX) * 1000 / size);
      content_ += ' ';
    }
    if (!stringOpen) {
      content_ += '(';
      stringOpen = true;
    }
    // A literal string of the codes themselves: deflate finds runs of such bytes far sooner than runs of
    // hexadecimal pairs. Only what a reader would take otherwise is escaped.
    const auto code = static_cast<char>(glyph.code & 0xFF);
    switch (code) {
      case '(': content_ += "\\("; break;
      case ')': content_ += "\\)"; break;
      case '\\': content_ += "\\\\"; break;
      // A reader takes a bare carriage return inside a literal string for a line feed, which would
      // show the glyph of code 10 instead of 13.
      case '\r': content_ += "\\r"; break;
      case '\n': content_ += "\\n"; break;
      default: content_ += code;
    }
    penX = glyph.x + glyph.advance * size / 1000;
  }
  closeArray();
  content_ += "ET\n";
  if (pushed) {
    content_ += "Q\n";
  } else {
    // Only text outside an alpha save is remembered, since the Q above ends the colour and font
    // set inside one.
    text_ = {content_.size(), colour, fontName, currentSize, lineX, lineY};
  }
  painted();
}

}  // namespace brivane::render
