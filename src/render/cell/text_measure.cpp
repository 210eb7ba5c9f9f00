// Text widths: measureTextWidth lays the text out as the renderers do; PieceWidths gives the same
// numbers for pieces of one paragraph by repeating JUCE's float arithmetic step by step.
#include "render/cell/text_measure.h"

#include <algorithm>
#include <limits>

namespace brivane::render {
namespace {

constexpr std::size_t kNotCurtailed = std::numeric_limits<std::size_t>::max();

}  // namespace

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

void drawGlyphs(juce::Graphics& g, const juce::Font& font, float baseline, const std::vector<PlacedGlyph>& glyphs) {
  if (glyphs.empty()) return;
  juce::LowLevelGraphicsContext& context = g.getInternalContext();
  const juce::Font previous = context.getFont();
  context.setFont(font);
  for (const PlacedGlyph& glyph : glyphs) context.drawGlyph(glyph.number, juce::AffineTransform::translation(glyph.x, baseline));
  context.setFont(previous);
}

LineGlyphs::LineGlyphs(const juce::Font& font)
    : typeface_(font.getTypefacePtr()),
      scale_(font.getHeight() * font.getHorizontalScale()),
      kerning_(font.getExtraKerningFactor()) {}

// A character's spacing depends only on the character after it, so the typeface's answer for the pair
// is its answer inside any text.
LineGlyphs::Advance LineGlyphs::advance(juce::juce_wchar c, juce::juce_wchar next) {
  constexpr std::size_t kPairLimit = 1 << 16;
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32) |
                            static_cast<std::uint32_t>(next);
  if (const auto it = advances_.find(key); it != advances_.end()) return it->second;
  if (advances_.size() >= kPairLimit) advances_.clear();
  const juce::juce_wchar pair[] = {c, next, 0};
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  if (typeface_ != nullptr) typeface_->getGlyphPositions(juce::String(juce::CharPointer_UTF32(pair)), glyphs, offsets);
  const Advance result{glyphs.isEmpty() ? 0 : glyphs[0], offsets.size() > 1 ? offsets[1] : 0.0f};
  advances_.emplace(key, result);
  return result;
}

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

PieceWidths::PieceWidths(const juce::Font& font, const CodePoints& text)
    : text_(text),
      typeface_(font.getTypefacePtr()),
      scale_(font.getHeight() * font.getHorizontalScale()),
      kerning_(font.getExtraKerningFactor()) {}

float PieceWidths::widthAlone(juce::juce_wchar c) {
  if (const auto it = alone_.find(c); it != alone_.end()) return it->second;
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  typeface_->getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
  const float width = offsets.size() > 1 ? offsets[1] : 0.0f;
  alone_.emplace(c, width);
  return width;
}

// The accumulated offsets of length characters from begin. The prefix of a longer run is the same bit
// for bit, so the unions already folded stay valid when the run grows.
void PieceWidths::layOut(std::size_t begin, std::size_t length) {
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  typeface_->getGlyphPositions(stringOf(text_, begin, begin + length), glyphs, offsets);
  positions_.assign(offsets.begin(), offsets.end());
  positions_.resize(length + 1, positions_.empty() ? 0.0f : positions_.back());
}

float PieceWidths::width(std::size_t begin, std::size_t end) {
  end = std::min(end, text_.size());
  if (begin >= end) return 0;
  const std::size_t count = end - begin;
  const std::size_t room = text_.size() - begin;
  if (begin != begin_ || positions_.empty()) {
    begin_ = begin;
    unions_.assign(1, GlyphSpan{});
    curtailedAt_ = kNotCurtailed;
    layOut(begin, std::min(room, std::max<std::size_t>(count, 16)));
  } else if (positions_.size() - 1 < count) {
    layOut(begin, std::min(room, std::max(count, 2 * (positions_.size() - 1))));
  }

  // Glyphs before the last one are kerned with their successor, as in any longer piece.
  while (unions_.size() < count && curtailedAt_ == kNotCurtailed) {
    const std::size_t j = unions_.size() - 1;
    const float thisX = scaled(positions_[j], j);
    const float nextX = scaled(positions_[j + 1], j + 1);
    if (nextX > kLineLimit) {
      curtailedAt_ = j;
      break;
    }
    unions_.push_back(uniteSpans(unions_.back(), {0.0f + thisX, nextX - thisX}));
  }
  if (curtailedAt_ < count - 1) return unions_[curtailedAt_].w;

  // The last glyph of a piece has nothing after it to kern with.
  const std::size_t last = count - 1;
  const float thisX = scaled(positions_[last], last);
  const float nextX = scaled(positions_[last] + widthAlone(text_[end - 1]), count);
  if (nextX > kLineLimit) return unions_[last].w;
  return uniteSpans(unions_[last], {0.0f + thisX, nextX - thisX}).w;
}

}  // namespace brivane::render
