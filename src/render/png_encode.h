// PNG encoding of an RGB software image: 8-bit truecolour, no filters, one zlib stream at level 2. Grid
// images are mostly flat colour and repeated rows, which deflate's window finds by itself: this is three
// times faster than the adaptive filters at the default level and gives smaller files on such images.
#pragma once

#include <optional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace brivane::render {

// The file's bytes; none for an image without pixels, with an alpha channel, or when zlib fails.
std::optional<std::vector<unsigned char>> encodeRgbPng(const juce::Image& image);

}  // namespace brivane::render
