// Large images whose pixels are known to be there. JUCE leaves an image's pixels null when their
// allocation fails, and the first drawing into it then crashes; a failed allocation must end the run as
// every other one does, as std::bad_alloc.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brivane::render {

// Throws std::bad_alloc unless the image has its pixels. Returns the image, for use where it is made.
juce::Image requirePixels(juce::Image image);

}  // namespace brivane::render
