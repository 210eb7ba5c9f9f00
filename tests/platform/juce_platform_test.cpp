// Proves the JUCE facilities the system relies on work headless on this machine: zip, gzip, XML
// with non-ASCII names, fonts, drawing into a software image and PNG coding, and the GUI initialiser.
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace {

// Builds an archive in memory with one entry at compression level 0 and one at level 6, then
// reopens it, so both storage methods and a non-ASCII entry name go through a full round trip.
TEST(JucePlatform, ZipBuilderOutputReadsBack) {
  juce::ZipFile::Builder builder;
  const std::string stored = "hola, ñandú";
  const std::string deflated(10000, 'x');
  // The builder takes ownership of the stream, and the true flag makes the stream keep its own
  // copy of the bytes.
  builder.addEntry(new juce::MemoryInputStream(stored.data(), stored.size(), true), 0, "a/stored.txt",
                   juce::Time(0));
  builder.addEntry(new juce::MemoryInputStream(deflated.data(), deflated.size(), true), 6, juce::String::fromUTF8("b/año.txt"),
                   juce::Time(0));
  juce::MemoryOutputStream zipBytes;
  ASSERT_TRUE(builder.writeToStream(zipBytes, nullptr));

  juce::ZipFile zip(new juce::MemoryInputStream(zipBytes.getData(), zipBytes.getDataSize(), true), true);
  ASSERT_EQ(zip.getNumEntries(), 2);
  const auto readEntry = [&zip](const juce::String& name) {
    // A missing name gives -1, and EXPECT_GE does not stop the test; the stream is then null and
    // the lambda returns an empty string, so the comparison below fails without a crash.
    const int index = zip.getIndexOfFileName(name);
    EXPECT_GE(index, 0) << name;
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(index));
    return in ? in->readEntireStreamAsString().toStdString() : std::string();
  };
  EXPECT_EQ(readEntry("a/stored.txt"), stored);
  EXPECT_EQ(readEntry(juce::String::fromUTF8("b/año.txt")), deflated);
  EXPECT_LT(zipBytes.getDataSize(), 2000u);  // the long run really was deflated
}

TEST(JucePlatform, GzipRoundTrip) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "{\"v\":" + std::to_string(i) + "},";
  juce::MemoryOutputStream compressed;
  {
    // The inner scope destroys the compressor before the buffer is read, so no compressed data is
    // still pending in it.
    juce::GZIPCompressorOutputStream gz(compressed, 6, juce::GZIPCompressorOutputStream::windowBitsGZIP);
    gz.write(text.data(), text.size());
    gz.flush();
  }
  // Taken only after compression has ended, since the buffer may move while it grows.
  const auto* bytes = static_cast<const unsigned char*>(compressed.getData());
  ASSERT_GE(compressed.getDataSize(), 2u);
  EXPECT_EQ(bytes[0], 0x1f);  // gzip magic, not a bare zlib stream
  EXPECT_EQ(bytes[1], 0x8b);

  // With false the bytes are not copied, so the compressed buffer must outlive this stream.
  juce::MemoryInputStream source(compressed.getData(), compressed.getDataSize(), false);
  juce::GZIPDecompressorInputStream gunzip(&source, false, juce::GZIPDecompressorInputStream::gzipFormat);
  EXPECT_EQ(gunzip.readEntireStreamAsString().toStdString(), text);
}

TEST(JucePlatform, XmlElementNamedWithEnye) {
  std::setlocale(LC_CTYPE, "C.UTF-8");  // JUCE classifies non-ASCII name characters through the C locale
  const auto doc = juce::parseXML(juce::String::fromUTF8("<libro><año v='1'>ñ</año></libro>"));
  // Stops here on a parse failure, because the next step dereferences the pointer.
  ASSERT_NE(doc, nullptr);
  const auto* child = doc->getChildByName(juce::String::fromUTF8("año"));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->getStringAttribute("v"), "1");
  EXPECT_EQ(child->getAllSubText().toStdString(), "ñ");
}

TEST(JucePlatform, TextDrawnInLiberationSansSurvivesPng) {
  juce::ScopedJuceInitialiser_GUI gui;
  // Without this check a substitute font could be drawn and still satisfy the pixel counts below.
  ASSERT_TRUE(juce::Font::findAllTypefaceNames().contains("Liberation Sans"));

  juce::Image image(juce::Image::RGB, 200, 40, true, juce::SoftwareImageType());
  {
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font("Liberation Sans", 24.0f, juce::Font::plain));
    g.drawSingleLineText("Hola", 10, 30);
  }
  juce::MemoryOutputStream png;
  ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, png));

  juce::MemoryInputStream in(png.getData(), png.getDataSize(), false);
  const juce::Image decoded = juce::ImageFileFormat::loadFrom(in);
  ASSERT_TRUE(decoded.isValid());
  ASSERT_EQ(decoded.getWidth(), 200);
  int dark = 0;
  int darkOutsideText = 0;
  for (int y = 0; y < decoded.getHeight(); ++y) {
    for (int x = 0; x < decoded.getWidth(); ++x) {
      if (decoded.getPixelAt(x, y).getBrightness() < 0.5f) {
        ++dark;
        // Allowing 24 px a letter, four letters from x = 10 end at 106, so columns 121 to 199 must
        // stay light.
        if (x > 120) ++darkOutsideText;
      }
    }
  }
  EXPECT_GT(dark, 50);              // glyph pixels made it through encoding and decoding
  EXPECT_EQ(darkOutsideText, 0);    // and only where the word was drawn
}

TEST(JucePlatform, GuiInitialiserWithoutDisplay) {
  unsetenv("DISPLAY");
  // The initialiser is destroyed at the end of each round, so the second round shows that JUCE can
  // start again after shutting down.
  for (int i = 0; i < 2; ++i) {
    juce::ScopedJuceInitialiser_GUI gui;
    // This getter never creates the manager, so a non-null result proves the initialiser did.
    EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
  }
}

}  // namespace
