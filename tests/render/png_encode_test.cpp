// The PNG encoder, read back by the outside readers: channel order and row ends of widths whose rows
// JUCE pads, a tall image spread over many IDAT chunks, and the images it refuses.
#include "render/png_encode.h"

#include <gtest/gtest.h>

#include <string>

#include "io/file_fixture.h"
#include "render/png_oracle.h"

namespace brivane::render {
namespace {

using testing::checkPng;

core::Json encodedAndRead(const juce::Image& image, const std::vector<std::string>& questions) {
  const auto bytes = encodeRgbPng(image);
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return {};
  io::fixture::TempDir dir;
  io::fixture::writeBytes(dir / "e.png",
                          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return checkPng(dir / "e.png", questions);
}

TEST(PngEncode, ChannelsAndRowEnds) {
  // Widths 1, 2 and 5 give rows of 3, 6 and 15 bytes, which JUCE pads to 4, 8 and 16.
  for (const int width : {1, 2, 5}) {
    juce::Image image(juce::Image::RGB, width, 3, true, juce::SoftwareImageType());
    image.setPixelAt(0, 0, juce::Colour(0xffff0000));
    image.setPixelAt(width - 1, 1, juce::Colour(0xff0000ff));
    image.setPixelAt(0, 2, juce::Colour(0xff00ff00));
    image.setPixelAt(width - 1, 2, juce::Colour(0xff123456));
    const core::Json read = encodedAndRead(image, {"p:0,0", "p:" + std::to_string(width - 1) + ",1",
                                                   "p:" + std::to_string(width - 1) + ",2", "row:2"});
    EXPECT_EQ(read["width"].asNumber(0), width);
    EXPECT_EQ(read["height"].asNumber(0), 3);
    EXPECT_EQ(read["colourType"].asNumber(0), 2);
    EXPECT_EQ(read["p:0,0"].stringValue(), "ff0000") << width;
    EXPECT_EQ(read["p:" + std::to_string(width - 1) + ",1"].stringValue(), "0000ff") << width;
    EXPECT_EQ(read["p:" + std::to_string(width - 1) + ",2"].stringValue(), "123456") << width;
    if (width > 1) {
      EXPECT_EQ(read["row:2"].at(0).stringValue(), "00ff00") << width;
    }
  }
}

TEST(PngEncode, ManyChunks) {
  // 3 MB of noise does not deflate below the 1 MiB chunk size.
  juce::Image image(juce::Image::RGB, 1000, 1000, true, juce::SoftwareImageType());
  juce::Random random(35);
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1000; ++x) {
      image.setPixelAt(x, y, juce::Colour(0xff000000u | static_cast<juce::uint32>(random.nextInt())));
    }
  }
  image.setPixelAt(999, 999, juce::Colour(0xffabcdef));
  const auto bytes = encodeRgbPng(image);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_GT(bytes->size(), 2u << 20);
  EXPECT_EQ(encodedAndRead(image, {"p:999,999"})["p:999,999"].stringValue(), "abcdef");
}

TEST(PngEncode, RefusedImages) {
  EXPECT_FALSE(encodeRgbPng(juce::Image()).has_value());
  EXPECT_FALSE(encodeRgbPng(juce::Image(juce::Image::ARGB, 2, 2, true, juce::SoftwareImageType())).has_value());
}

}  // namespace
}  // namespace brivane::render
