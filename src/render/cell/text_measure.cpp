// Text widths: measureTextWidth lays the text out as the renderers do; LineGlyphs and PieceWidths give the
// same numbers a character at a time by repeating JUCE's float arithmetic step by step.
#include "render/cell/text_measure.h"

#include <algorithm>

namespace brivane::render {

float measureTextWidth(const juce::Font& font, const juce::String& text) {
  if (text.isEmpty()) return 0;
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(font, text, 0, 0);
  return glyphs.getBoundingBox(0, -1, true).getWidth();
}

CodePoints codePointsOf(const juce::String& text) {
  CodePoints points;
  for (auto p = text.getCharPointer(); !p.isEmpty();) points.push_back(p.getAndAdvance());
  return points;
}

juce::String stringOf(const CodePoints& text, std::size_t begin, std::size_t end) {
  if (end <= begin) return {};
  return juce::String(juce::CharPointer_UTF32(text.data() + begin), end - begin);
}

juce::String DrawnText::string(std::size_t begin, std::size_t end) const {
  CodePoints points;
  for (std::size_t at = begin; at < end;) points.push_back(next(at));
  return stringOf(points, 0, points.size());
}

void drawGlyphs(juce::Graphics& g, const juce::Font& font, float baseline, const std::vector<PlacedGlyph>& glyphs) {
  if (glyphs.empty()) return;
  juce::LowLevelGraphicsContext& context = g.getInternalContext();
  const juce::Font previous = context.getFont();
  context.setFont(font);
  for (const PlacedGlyph& glyph : glyphs) context.drawGlyph(glyph.number, juce::AffineTransform::translation(glyph.x, baseline));
  context.setFont(previous);
}

PairAdvances::Advance PairAdvances::ask(juce::juce_wchar c, juce::juce_wchar next) const {
  const juce::juce_wchar pair[] = {c, next, 0};
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  if (typeface_ != nullptr) typeface_->getGlyphPositions(juce::String(juce::CharPointer_UTF32(pair)), glyphs, offsets);
  return {glyphs.isEmpty() ? 0 : glyphs[0], offsets.size() > 1 ? offsets[1] : 0.0f};
}

PairAdvances::Advance PairAdvances::other(juce::juce_wchar c, juce::juce_wchar next) {
  constexpr std::size_t kPairLimit = 1 << 16;
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32) |
                            static_cast<std::uint32_t>(next);
  if (const auto it = advances_.find(key); it != advances_.end()) return it->second;
  if (advances_.size() >= kPairLimit) advances_.clear();
  const Advance result = ask(c, next);
  advances_.emplace(key, result);
  return result;
}

LineGlyphs::LineGlyphs(const juce::Font& font)
    : typeface_(font.getTypefacePtr()),
      scale_(font.getHeight() * font.getHorizontalScale()),
      kerning_(font.getExtraKerningFactor()),
      advances_(typeface_) {}

void LineGlyphs::typefacePositions(const juce::juce_wchar* begin, const juce::juce_wchar* end) {
  numbers_.clearQuick();
  offsets_.clearQuick();
  const auto count = static_cast<int>(end - begin);
  if (typeface_ != nullptr) {
    typeface_->getGlyphPositions(juce::String(juce::CharPointer_UTF32(begin), static_cast<std::size_t>(count)),
                                 numbers_, offsets_);
  }
  // A typeface gives one glyph and one further offset per character; keep the walk within them if not.
  while (numbers_.size() < count) numbers_.add(0);
  while (offsets_.size() < count + 1) offsets_.add(offsets_.isEmpty() ? 0.0f : offsets_.getLast());
}

void PieceWidths::start(std::size_t begin) {
  begin_ = begin;
  index_ = 0;
  after_ = begin;
  character_ = text_.next(after_);
  offset_ = 0;
  folded_ = {};
  curtailed_ = false;
}

float PieceWidths::width(std::size_t begin, std::size_t end) {
  end = std::min(end, text_.size());
  if (begin >= end) return 0;
  // The glyphs before the piece's last one are kerned with their successor, as in any longer piece; a
  // piece shorter than those folded is started again.
  if (begin != begin_ || end < after_) start(begin);
  const float scale = glyphs_.scale();
  const float kerning = glyphs_.kerning();
  PairAdvances& advances = glyphs_.advances();
  // Folded in locals, a character at a time, and kept for the next question.
  std::size_t index = index_;
  std::size_t after = after_;
  juce::juce_wchar character = character_;
  float offset = offset_;
  GlyphSpan folded = folded_;
  float thisX = scaledOffset(offset, index, scale, kerning);
  while (after < end && !curtailed_) {
    std::size_t next = after;
    const juce::juce_wchar c = text_.next(next);
    const float nextOffset = offset + advances(character, c).spacing;
    const float nextX = scaledOffset(nextOffset, index + 1, scale, kerning);
    if (nextX > kLineLimit) {
      curtailed_ = true;
      break;
    }
    folded = uniteSpans(folded, {0.0f + thisX, nextX - thisX});
    offset = nextOffset;
    thisX = nextX;
    ++index;
    character = c;
    after = next;
  }
  index_ = index;
  after_ = after;
  character_ = character;
  offset_ = offset;
  folded_ = folded;
  if (after < end) return folded.w;  // past JUCE's line limit before the piece's end
  // The last glyph of a piece has nothing after it to kern with.
  const float nextX = scaledOffset(offset + advances(character, 0).spacing, index + 1, scale, kerning);
  if (nextX > kLineLimit) return folded.w;
  return uniteSpans(folded, {0.0f + thisX, nextX - thisX}).w;
}

}  // namespace brivane::render
