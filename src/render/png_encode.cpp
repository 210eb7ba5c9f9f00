// PNG encoding with zlib alone: signature, IHDR, the pixel rows (filter byte 0, then R, G, B) deflated
// into IDAT chunks of at most 1 MiB, and IEND. Every chunk ends with the CRC-32 of its type and data.
#include "render/png_encode.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace brivane::render {
namespace {

constexpr int kLevel = 2;
constexpr std::size_t kChunkLimit = 1 << 20;

// Most significant byte first; the cast keeps the low eight bits of each shift, so 800 (0x320)
// goes out as 00 00 03 20.
void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The size field counts the data alone, not the type or the CRC. The CRC is taken over the bytes
// already in `out`, found by index because the inserts may move the vector's storage.
void putChunk(std::vector<unsigned char>& out, std::string_view type, const unsigned char* data, std::size_t size) {
  putBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32_z(0L, out.data() + typeAt, size + type.size());
  putBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Deflates rows as they come and flushes whole IDAT chunks into the file.
class IdatWriter {
 public:
  explicit IdatWriter(std::vector<unsigned char>& out) : out_(out) {
    ok_ = deflateInit(&stream_, kLevel) == Z_OK;
    buffer_.resize(kChunkLimit);
  }
  ~IdatWriter() {
    if (ok_) deflateEnd(&stream_);
  }
  IdatWriter(const IdatWriter&) = delete;
  IdatWriter& operator=(const IdatWriter&) = delete;

  bool add(const unsigned char* data, std::size_t size, int flush) {
    if (!ok_) return false;
    stream_.next_in = const_cast<unsigned char*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
      stream_.next_out = buffer_.data() + used_;
      stream_.avail_out = static_cast<uInt>(buffer_.size() - used_);
      const int status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR) return ok_ = false;
      used_ = buffer_.size() - stream_.avail_out;
      // Emptying the full buffer gives the next deflate call room. avail_out stays 0 here, which
      // the test below takes as a sign that zlib may still hold output.
      if (used_ == buffer_.size()) flushChunk();
      // A plain row is done once its input is used up with room left in the buffer; a finishing
      // call goes on until zlib reports the end of the stream.
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
    // The remainder goes out as a shorter chunk; nothing is left when the stream ended exactly at
    // the limit.
    if (flush == Z_FINISH && used_ > 0) flushChunk();
    return true;
  }

 private:
  void flushChunk() {
    putChunk(out_, "IDAT", buffer_.data(), used_);
    used_ = 0;
  }

  std::vector<unsigned char>& out_;
  // Zeroed before deflateInit, so that zlib uses its default allocators.
  z_stream stream_{};
  bool ok_ = false;
  std::vector<unsigned char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::optional<std::vector<unsigned char>> encodeRgbPng(const juce::Image& image) {
  const int width = image.getWidth();
  const int height = image.getHeight();
  if (width <= 0 || height <= 0 || image.getFormat() != juce::Image::RGB) return std::nullopt;

  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, no filters chosen, not interlaced
  putChunk(out, "IHDR", header.data(), header.size());

  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
  // One filter byte and three bytes per pixel: 13 for a width of 4. Byte 0 stays zero for every
  // row, since the copy starts at index 1.
  std::vector<unsigned char> row(1 + static_cast<std::size_t>(width) * 3);
  IdatWriter idat(out);
  for (int y = 0; y < height; ++y) {
    const juce::uint8* source = pixels.getLinePointer(y);
    unsigned char* target = row.data() + 1;
    for (int x = 0; x < width; ++x, source += pixels.pixelStride) {
      const auto* pixel = reinterpret_cast<const juce::PixelRGB*>(source);
      *target++ = pixel->getRed();
      *target++ = pixel->getGreen();
      *target++ = pixel->getBlue();
    }
    // The height is at least 1 here, so exactly one call finishes the stream, and it writes the
    // last IDAT before IEND follows.
    if (!idat.add(row.data(), row.size(), y + 1 == height ? Z_FINISH : Z_NO_FLUSH)) return std::nullopt;
  }
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace brivane::render
