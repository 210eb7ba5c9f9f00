// The check that an image's pixels were allocated, made once, where the image is made.
#include "render/cell/pixel_image.h"

#include <new>

namespace brivane::render {

juce::Image requirePixels(juce::Image image) {
  if (image.isValid()) {
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    if (pixels.data != nullptr) return image;
  }
  throw std::bad_alloc();
}

}  // namespace brivane::render
