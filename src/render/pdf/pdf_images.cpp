// Images and constant alphas of the shared resource registry: every image is stored once per document
// (keyed by a hash of its pixels, or of its source when that is a JPEG that can pass through unchanged),
// and every alpha in thousandths has one graphics state.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>

#include "render/pdf/pdf_object_table.h"
#include "render/pdf/pdf_resources.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {
namespace {

// The 64-bit content hash of images: the first accumulator of the file identifier.
struct ContentHash {
  std::uint64_t value = 0x14650FB0739D0383ULL;
  // The running value is multiplied after each byte, so the order of bytes counts too; the
  // unsigned product simply wraps at 64 bits.
  void add(std::uint8_t byte) { value = (value ^ byte) * 0x100000001B3ULL; }
};

struct JpegFrame {
  int width = 0;
  int height = 0;
  int components = 0;
};

// The frame header of a JPEG, found by walking its segments up to the scan.
std::optional<JpegFrame> jpegFrame(const std::vector<std::uint8_t>& data) {
  const std::size_t n = data.size();
  // Six bytes at least, starting with the JPEG start marker.
  if (n < 6 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  std::size_t p = 2;
  while (p + 3 < n && data[p] == 0xFF) {
    // Any number of 0xFF fill bytes may stand before a marker, so m ends on the first other byte.
    std::size_t m = p;
    while (m < n && data[m] == 0xFF) ++m;
    if (m >= n) return std::nullopt;
    const std::uint8_t marker = data[m];
    // These markers stand alone, without a length field, so only the marker itself is stepped
    // over.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      p = m + 1;
      continue;
    }
    // The end of the image or the start of the scan before any frame header, or no room for the
    // length: no usable frame.
    if (marker == 0xD9 || marker == 0xDA || m + 2 >= n) return std::nullopt;
    const std::size_t length = (std::size_t{data[m + 1]} << 8) | data[m + 2];
    // The range holds the frame headers, except C4, C8 and CC, which are Huffman tables, a
    // reserved code and arithmetic coding settings.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The component count at m + 8 is the furthest byte read below; height and width come before
      // it, high byte first.
      if (m + 8 >= n) return std::nullopt;
      const int height = (data[m + 4] << 8) | data[m + 5];
      const int width = (data[m + 6] << 8) | data[m + 7];
      if (height == 0 || width == 0) return std::nullopt;
      return JpegFrame{width, height, data[m + 8]};
    }
    // The length counts its own two bytes but not the marker: with the marker at 3 and a length of
    // 16, the next segment starts at 20. Even a length of 0 moves p forward, so the walk ends.
    p = m + 1 + length;
  }
  return std::nullopt;
}

// Sixteen digits with leading zeros, and one more char for the terminator.
std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, hash);
  return text;
}

}  // namespace

// Returns the resource name of an image and stores its object on first use. A JPEG source with one
// or three components is embedded as it is; with another count, or without a readable frame, the
// decoded pixels are stored instead.
std::string PdfResources::imageXObject(const juce::Image& image, const std::vector<std::uint8_t>* sourceBytes) {
  std::optional<JpegFrame> frame;
  if (sourceBytes != nullptr) {
    frame = jpegFrame(*sourceBytes);
    if (frame && frame->components != 1 && frame->components != 3) frame.reset();
  }
  ContentHash hash;
  std::string key;
  if (frame) {
    for (const std::uint8_t byte : *sourceBytes) hash.add(byte);
    // The "J" and "P" prefixes keep the two kinds apart, so a picture given once with its JPEG
    // source and once without is stored twice.
    key = "J" + std::to_string(sourceBytes->size()) + ":" + hashText(hash.value);
  } else {
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const std::uint32_t argb = pixels.getPixelColour(x, y).getARGB();
        for (int shift = 0; shift < 32; shift += 8) hash.add(static_cast<std::uint8_t>(argb >> shift));
      }
    }
    // The size belongs in the key because the hash sees only a row of pixels: a 2x8 and a 4x4
    // image of one colour hash alike.
    key = "P" + std::to_string(image.getWidth()) + "x" + std::to_string(image.getHeight()) + ":" + hashText(hash.value);
  }
  if (const auto found = imageKeys.find(key); found != imageKeys.end()) return images[found->second].name;

  std::string name = "Im" + std::to_string(nextImageNumber++);
  int object = 0;
  if (frame) {
    const std::string_view bytes(reinterpret_cast<const char*>(sourceBytes->data()), sourceBytes->size());
    // Naming the filter tells the writer that the bytes are encoded already; the size comes from
    // the JPEG's frame, not from the decoded image.
    object = objects->addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(frame->width) +
                                    " /Height " + std::to_string(frame->height) + " /ColorSpace " +
                                    (frame->components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8",
                                bytes, "/DCTDecode");
  } else {
    object = rawImageXObject(image);
  }
  // Taken before the push_back, images.size() is the position the new entry is about to get.
  imageKeys.emplace(std::move(key), images.size());
  images.push_back({name, object});
  return name;
}

// Splits the pixels into three colour bytes and one alpha byte each, as PDF keeps transparency in
// a separate grey image: 10x10 pixels give 300 and 100 bytes.
int PdfResources::rawImageXObject(const juce::Image& image) {
  const int w = image.getWidth();
  const int h = image.getHeight();
  std::string colours;
  std::string alphas;
  colours.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  alphas.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  bool transparent = false;
  {
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const juce::Colour c = pixels.getPixelColour(x, y);
        colours += static_cast<char>(c.getRed());
        colours += static_cast<char>(c.getGreen());
        colours += static_cast<char>(c.getBlue());
        alphas += static_cast<char>(c.getAlpha());
        transparent = transparent || c.getAlpha() < 255;
      }
    }
  }
  const std::string size = " /Width " + std::to_string(w) + " /Height " + std::to_string(h);
  std::string dictionary = "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
  // The mask is made only when some pixel is not opaque, and before the image, whose dictionary
  // needs its number.
  if (transparent) {
    const int mask = objects->addStream(
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8", alphas, "");
    dictionary += " /SMask " + std::to_string(mask) + " 0 R";
  }
  const int number = objects->reserve();
  objects->writeStreamObject(number, dictionary, colours, "");
  return number;
}

// Rounding to thousandths lets close values share one state: 0.5 gives "GA500", and 0.3333 and
// 0.333 both give "GA333". Values outside 0 to 1 are clamped, and one that is not finite counts as
// 0.
std::string PdfResources::alphaStateName(float alpha) {
  const double k = std::isfinite(alpha) ? std::round(static_cast<double>(alpha) * 1000) : 0;
  const auto thousandths = static_cast<std::int32_t>(std::clamp(k, 0.0, 1000.0));
  return alphaStates.try_emplace(thousandths, "GA" + std::to_string(thousandths)).first->second;
}

}  // namespace brivane::render
