// Images and alpha states of the shared registry, read back from an uncompressed object table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/pdf/pdf_resources.h"
#include "render/pdf/registry_fixture.h"

namespace brivane::render {
namespace {

using testing::Registry;

juce::Image filled(int width, int height, juce::Colour colour) {
  // The pixels start uncleared because the next line sets them all.
  juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
  image.clear(image.getBounds(), colour);
  return image;
}

TEST(PdfImages, EqualPixelsAreStoredOnce) {
  Registry r;
  const juce::Image red = filled(3, 2, juce::Colour(0xFFFF0000));
  EXPECT_EQ(r.resources.imageXObject(red, nullptr), "Im1");
  // A separately built image with the same pixels gets the same name, so the match is by content
  // and not by image object.
  EXPECT_EQ(r.resources.imageXObject(filled(3, 2, juce::Colour(0xFFFF0000)), nullptr), "Im1");
  // 2 by 1 and 1 by 2 hold the same two green pixels in the same order, yet are two entries: the
  // dimensions count as well.
  EXPECT_EQ(r.resources.imageXObject(filled(2, 1, juce::Colour(0xFF00FF00)), nullptr), "Im2");
  EXPECT_EQ(r.resources.imageXObject(filled(1, 2, juce::Colour(0xFF00FF00)), nullptr), "Im3");
  EXPECT_EQ(r.resources.images.size(), 3u);
  const std::string file = r.written();
  EXPECT_NE(file.find("/XObject << /Im1 1 0 R /Im2 2 0 R /Im3 3 0 R >>"), std::string::npos);
  // The length is given because the pixel contains zero bytes, at which a plain literal would end.
  // Three bytes for each of 3 * 2 pixels make the Length of 18.
  const std::string redPixel("\xFF\0\0", 3);
  EXPECT_NE(file.find("1 0 obj\n<< /Length 18 /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 >>\nstream\n" + redPixel + redPixel),
            std::string::npos);
}

TEST(PdfImages, TransparentPixelsGiveASoftMaskJustBeforeTheImage) {
  Registry r;
  // The call returns an object number. An opaque image takes just one object.
  EXPECT_EQ(r.resources.rawImageXObject(filled(2, 2, juce::Colour(0xFF123456))), 1);
  juce::Image almost = filled(2, 1, juce::Colour(0xFF123456));
  // Alpha FE, one step below opaque, in a single pixel is enough to need a mask. The mask takes
  // object 2 and the image object 3, so a reference to a mask points back to an object already
  // added.
  almost.setPixelAt(1, 0, juce::Colour(0xFE123456));
  EXPECT_EQ(r.resources.rawImageXObject(almost), 3);
  const std::string file = r.written();
  EXPECT_EQ(file.find("/SMask 1 0 R"), std::string::npos);
  // The mask has one grey byte per pixel, the alphas FF and FE. The image keeps three bytes per
  // pixel, so its Length is 6.
  EXPECT_NE(file.find("2 0 obj\n<< /Length 2 /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8 >>\nstream\n\xFF\xFE\nendstream"),
            std::string::npos);
  EXPECT_NE(file.find("3 0 obj\n<< /Length 6 /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /SMask 2 0 R >>"),
            std::string::npos);
}

TEST(PdfImages, JpegSourcesPassThroughWhenTheirFrameIsGreyOrRgb) {
  // Hand-made segment walks: SOI, an APP0 of 4 bytes, then a baseline frame header (SOF0) of height 2 and
  // width 3, or a scan (SOS) first.
  const auto jpeg = [](std::uint8_t components, bool scanFirst) {
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};
    // With a scan ahead of the frame header, the walk meets SOS before it knows the size or the
    // components.
    if (scanFirst) bytes.insert(bytes.end(), {0xFF, 0xDA, 0x00, 0x02});
    // The segment length 0x000B covers itself (2), precision (1), height (2), width (2), component
    // count (1) and one component entry (3). The entry stays single whatever count is passed;
    // these cases turn on the count byte.
    bytes.insert(bytes.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x03, components, 0x01, 0x11, 0x00});
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* expected;
  };
  // A null expectation means the source cannot be used as it stands and the decoded pixels are
  // stored instead. That covers four components, a scan before the frame, a frame cut off inside
  // its length field and another format.
  const Case cases[] = {
      {"grey", jpeg(1, false), "/Filter /DCTDecode /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceGray"},
      {"rgb", jpeg(3, false), "/Filter /DCTDecode /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB"},
      {"cmyk", jpeg(4, false), nullptr},
      {"scan first", jpeg(1, true), nullptr},
      {"short", {0xFF, 0xD8, 0xFF, 0xC0, 0x00}, nullptr},
      {"not a JPEG", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    Registry r;
    // The decoded image stands for what the source would give; its size differs from the frame's.
    EXPECT_EQ(r.resources.imageXObject(filled(1, 1, juce::Colour(0xFF808080)), &c.bytes), "Im1") << c.name;
    const std::string file = r.written();
    if (c.expected != nullptr) {
      // Width 3 and height 2 come from the frame header, not from the 1 by 1 decoded image.
      EXPECT_NE(file.find(c.expected), std::string::npos) << c.name;
      // The source bytes must appear unchanged in the file.
      EXPECT_NE(file.find(std::string(c.bytes.begin(), c.bytes.end())), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(file.find("DCTDecode"), std::string::npos) << c.name;
      EXPECT_NE(file.find("/Width 1 /Height 1 /ColorSpace /DeviceRGB"), std::string::npos) << c.name;
    }
  }
  // The same source twice is one image.
  Registry r;
  const std::vector<std::uint8_t> grey = jpeg(1, false);
  EXPECT_EQ(r.resources.imageXObject(filled(1, 1, juce::Colour(0xFF808080)), &grey), "Im1");
  // The decoded image differs in size and colour here, so the name can only come from the source
  // bytes.
  EXPECT_EQ(r.resources.imageXObject(filled(2, 2, juce::Colour(0xFF000000)), &grey), "Im1");
}

TEST(PdfImages, AlphaStatesByThousandths) {
  struct Case {
    float alpha;
    const char* name;
  };
  // Alpha is limited to 0 to 1 and rounded to the nearest thousandth: 0.3334 gives 333.4 and so
  // 333, while 0.0005 gives 0.5 and rounds up to 1. NaN and infinity both become 0; infinity is
  // not treated as a large value, which would give 1000.
  const Case cases[] = {{0.5f, "GA500"},   {0.0004f, "GA0"},      {1.2f, "GA1000"}, {0.33333f, "GA333"},
                        {0.3334f, "GA333"}, {-3.0f, "GA0"},       {0.0005f, "GA1"}, {std::nanf(""), "GA0"},
                        {INFINITY, "GA0"}};
  Registry r;
  for (const Case& c : cases) EXPECT_EQ(r.resources.alphaStateName(c.alpha), c.name) << c.alpha;
  // Nine requests leave the states 0, 1, 333, 500 and 1000, as equal thousandths share one.
  EXPECT_EQ(r.resources.alphaStates.size(), 5u);
  // States are written in numeric order, not in order of request: 500 was asked for first, and
  // GA1000 comes last although it would sort before GA333 as text.
  EXPECT_NE(r.written().find(" /ExtGState << /GA0 << /Type /ExtGState /ca 0 /CA 0 >> /GA1 << /Type /ExtGState /ca "
                             "0.001 /CA 0.001 >> /GA333 << /Type /ExtGState /ca 0.333 /CA 0.333 >> /GA500 << /Type "
                             "/ExtGState /ca 0.5 /CA 0.5 >> /GA1000 << /Type /ExtGState /ca 1 /CA 1 >> >> >>"),
            std::string::npos);
}

}  // namespace
}  // namespace brivane::render
