#include "io/xlsx/package/block_deflate.h"

#include <zlib.h>

#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane::io {
namespace {

// The raw deflate stream for the level used last, reset between blocks: setting one up takes some
// 300 KB. A reset stream makes the bytes a new one makes.
class BlockCompressor {
 public:
  BlockCompressor() = default;
  ~BlockCompressor() {
    if (ready_) deflateEnd(&stream_);
  }
  BlockCompressor(const BlockCompressor&) = delete;
  BlockCompressor& operator=(const BlockCompressor&) = delete;

  z_stream& start(int level) {
    if (ready_ && level_ == level && deflateReset(&stream_) == Z_OK) return stream_;
    if (ready_) deflateEnd(&stream_);
    ready_ = false;
    stream_ = z_stream{};
    if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    ready_ = true;
    level_ = level;
    return stream_;
  }

 private:
  z_stream stream_{};
  int level_ = -1;
  bool ready_ = false;
};

// What deflating one block takes besides its text: the compressor, and room for the worst case of its
// output, left uncleared (only the pages the data reach take memory).
struct DeflateRoom {
  BlockCompressor compressor;
  std::unique_ptr<Bytef[]> out;
  std::size_t outBytes = 0;
};

// Items kept for reuse by any thread, as many as are in use at once at most: the blocks in flight, the
// one being gathered and the last one, which the calling thread deflates.
template <class Item>
class Spares {
 public:
  Spares() { kept_.reserve(kMost); }

  std::optional<Item> take() {
    const std::lock_guard<std::mutex> guard(lock_);
    if (kept_.empty()) return std::nullopt;
    std::optional<Item> item(std::move(kept_.back()));
    kept_.pop_back();
    return item;
  }

  void give(Item item) noexcept {
    const std::lock_guard<std::mutex> guard(lock_);
    if (kept_.size() < kMost) kept_.push_back(std::move(item));  // reserved: never allocates
  }

 private:
  static constexpr std::size_t kMost = kMostBlocksInFlight + 2;
  std::mutex lock_;
  std::vector<Item> kept_;
};

// Never destroyed: a block still queued on the worker pool when the program ends gives back what it
// took after static objects may be gone.
Spares<std::string>& textBuffers() {
  static Spares<std::string>* const spares = new Spares<std::string>;
  return *spares;
}

Spares<std::unique_ptr<DeflateRoom>>& deflateRooms() {
  static Spares<std::unique_ptr<DeflateRoom>>* const spares = new Spares<std::unique_ptr<DeflateRoom>>;
  return *spares;
}

}  // namespace

std::string takeBlockBuffer() {
  if (std::optional<std::string> kept = textBuffers().take()) return std::move(*kept);
  std::string buffer;
  buffer.reserve(kBlockBytes);
  return buffer;
}

std::string deflateBlock(std::string text, std::string dictionary, int level, bool last) {
  std::unique_ptr<DeflateRoom> room = deflateRooms().take().value_or(nullptr);
  if (room == nullptr) room = std::make_unique<DeflateRoom>();
  z_stream& stream = room->compressor.start(level);
  if (!dictionary.empty()) {
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  }
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(text.size())) + 16;
  if (bound > room->outBytes) {
    room->out.reset();
    room->outBytes = 0;
    room->out.reset(new Bytef[bound]);
    room->outBytes = bound;
  }
  stream.next_in = reinterpret_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = room->out.get();
  stream.avail_out = static_cast<uInt>(bound);
  const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const std::size_t produced = bound - stream.avail_out;
  const bool complete = stream.avail_in == 0 && stream.avail_out > 0;
  if (status != (last ? Z_STREAM_END : Z_OK) || !complete) throw std::runtime_error("PartDeflater: the compressor failed");
  std::string data(reinterpret_cast<const char*>(room->out.get()), produced);
  deflateRooms().give(std::move(room));
  if (text.capacity() >= kBlockBytes) {
    text.clear();
    textBuffers().give(std::move(text));
  }
  return data;
}

}  // namespace brivane::io
