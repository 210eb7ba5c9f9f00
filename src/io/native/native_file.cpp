// Reading and writing the native file. Inflating trusts nothing in the file: it stops at the length the
// trailer claims or at 1 GiB, and what the text holds of blanks is shrunk as it arrives, so a small file
// cannot make the reader take memory beyond what the workbook holds.
#include "io/native/native_file.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "io/common/atomic_write.h"
#include "io/common/deflate_stream.h"
#include "io/native/json_blanks.h"
#include "io/native/workbook_json.h"
#include "model/date_serial.h"

namespace brivane::io {
namespace {

constexpr std::size_t kPieceBytes = 1'048'576;
constexpr std::size_t kInflateBufferBytes = 65'536;
constexpr std::size_t kGzipMinimumBytes = 18;  // 10-byte header and 8-byte trailer
constexpr int kGzipLevel = 6;

constexpr const char* kDamaged = "El archivo está dañado: los datos comprimidos no son válidos";
constexpr const char* kNotAWorkbook = "El archivo no es un libro de Brivane válido: ";

std::uint32_t readLittleEndian32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

bool shouldCompress(std::size_t textBytes, const NativeWriteOptions& options) {
  return options.compress.value_or(textBytes > kCompressAboveBytes);
}

// Room in `text` for `incoming` more bytes of a text said to be `claimed` bytes long. It grows as strings
// do until the text holds an eighth of the claim, then takes the whole claim at once: a true claim spares
// a large text its last and largest copies, and a false one (a few bytes that say they inflate to a
// gibibyte) never makes room for more than eight times what has really come.
void makeRoom(std::string& text, std::size_t incoming, std::size_t claimed) {
  const std::size_t needed = text.size() + incoming;
  if (needed <= text.capacity()) return;
  if (needed >= claimed / 8 && needed <= claimed) {
    text.reserve(claimed);
  } else {
    text.reserve(std::max(needed, text.capacity() * 2));
  }
}

// Inflates one gzip member that fills the input exactly, handing the text to `sink` piece by piece and
// checking its CRC-32 and length; `room`, when given, is the string the sink writes into, given room
// for the length the trailer claims (makeRoom). Text beyond the claimed length is not handed on.
core::Result<void> inflateMember(std::string_view bytes, const std::function<void(std::string_view)>& sink,
                                 std::string* room = nullptr) {
  using R = core::Result<void>;
  if (!hasGzipSignature(bytes) || bytes.size() < kGzipMinimumBytes) return R::failure(kDamaged);
  const std::uint32_t storedCrc = readLittleEndian32(bytes.data() + bytes.size() - 8);
  const std::uint32_t storedLength = readLittleEndian32(bytes.data() + bytes.size() - 4);
  // The length is kept modulo 2^32: a claim above the cap means a text at least that long, or a file
  // whose last bytes are no trailer (one cut short). Only inflating tells the two apart, and nothing is
  // kept meanwhile: past the cap the text is too large, and a member that ends before it is damaged.
  const bool claimOverCap = storedLength > kMaxInflatedBytes;

  z_stream stream{};
  if (inflateInit2(&stream, 31) != Z_OK) throw std::bad_alloc();  // gzip only
  std::string buffer(kInflateBufferBytes, '\0');
  std::size_t offset = 0;
  std::uint64_t total = 0;  // bytes inflated, handed on or not
  auto crc = static_cast<std::uint32_t>(crc32_z(0L, Z_NULL, 0));
  int status = Z_OK;
  while (status == Z_OK) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    stream.avail_in = static_cast<uInt>(piece);
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    offset += piece - stream.avail_in;
    const std::size_t produced = buffer.size() - stream.avail_out;
    total += produced;
    // Past the length the trailer claims the text cannot match it, unless it wrapped past 4 GiB: it is
    // only counted on, to tell a text too large to open from a damaged file.
    if (total > kMaxInflatedBytes) {
      inflateEnd(&stream);
      return R::failure(std::string(kFileTooLarge));
    }
    if (total <= storedLength && !claimOverCap) {
      crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.data()), produced));
      if (room != nullptr) makeRoom(*room, produced, storedLength);
      sink(std::string_view(buffer.data(), produced));
    }
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) break;  // input ran out mid-member
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || offset != bytes.size() || total != storedLength || crc != storedCrc) {
    return R::failure(kDamaged);
  }
  return R::success();
}

// The document reader's failures, named as a file's.
core::Result<model::Workbook> asFileResult(core::Result<model::Workbook> read) {
  if (read.ok()) return read;
  return core::Result<model::Workbook>::failure(kNotAWorkbook + std::move(read).message());
}

// Where a document text comes from: a function that appends the text, as the file holds it (compressed
// bytes inflated), to `text` piece by piece, making room first (makeRoom), and calls `arrived(from)` after
// each piece with the offset where it begins, so that the piece can be shrunk or consumed where it lies.
// It fails as reading or inflating fails.
using Arrived = std::function<void(std::size_t from)>;
using TextSource = std::function<core::Result<void>(std::string& text, const Arrived& arrived)>;

core::Result<void> inflateInto(std::string_view bytes, std::string& text, const Arrived& arrived) {
  return inflateMember(
      bytes,
      [&](std::string_view piece) {
        const std::size_t from = text.size();
        text.append(piece);
        arrived(from);
      },
      &text);
}

core::Result<void> pourBytes(std::string_view bytes, std::string& text, const Arrived& arrived) {
  if (hasGzipSignature(bytes)) return inflateInto(bytes, text, arrived);
  const std::size_t from = text.size();
  text.append(bytes);
  arrived(from);
  return core::Result<void>::success();
}

// A plain file is read in pieces straight into the text, so that only what is kept of it is held and
// no byte is copied twice; a compressed one is read whole, as its trailer lies at its end.
core::Result<void> pourFile(const std::filesystem::path& path, std::string& text, const Arrived& arrived) {
  const auto unreadable = [&] { return core::Result<void>::failure("No se pudo leer el archivo: " + pathText(path)); };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return unreadable();
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable();
  char head[2];
  in.read(head, 2);
  const auto headBytes = static_cast<std::size_t>(in.gcount());
  if (headBytes == 0 && !in.bad()) return core::Result<void>::failure("El archivo está vacío");
  if (hasGzipSignature(std::string_view(head, headBytes))) {
    in.close();
    auto bytes = readWholeFile(path);
    if (!bytes.ok()) return core::Result<void>::failure(std::move(bytes).message());
    return inflateInto(bytes.value(), text, arrived);
  }
  const auto size = std::filesystem::file_size(path, ec);
  const std::size_t claimed = ec ? 0 : static_cast<std::size_t>(size);
  std::size_t from = text.size();
  text.append(head, headBytes);
  std::size_t consumed = headBytes;  // bytes of the file read so far
  std::string spare;
  while (in) {
    const std::size_t at = text.size();
    if (consumed < claimed) {
      const std::size_t want = std::min(kPieceBytes, claimed - consumed);
      makeRoom(text, want, claimed);
      text.resize(at + want);
      in.read(text.data() + at, static_cast<std::streamsize>(want));
      text.resize(at + static_cast<std::size_t>(in.gcount()));
    } else {
      // Past the size the file had when opened (it grew meanwhile, or its size is unknown): through a
      // buffer, as the text's room may be exactly full.
      spare.resize(kInflateBufferBytes);
      in.read(spare.data(), static_cast<std::streamsize>(spare.size()));
      text.append(spare.data(), static_cast<std::size_t>(in.gcount()));
    }
    consumed += text.size() - at;
    arrived(from);
    from = text.size();
  }
  if (in.bad()) return unreadable();
  return core::Result<void>::success();
}

// Reads the document that `source` pours, its blanks shrunk (JsonBlankShrinker) so that only what the
// workbook will hold is held; a JSON error's position is then found again by pouring the text once more.
core::Result<model::Workbook> readShrunk(const TextSource& source, std::vector<std::string>* warnings,
                                         std::vector<LeftOut>* leftOut) {
  JsonBlankShrinker shrinker;
  std::string text;
  auto read = source(text, [&](std::size_t from) { shrinker.shrinkTail(text, from); });
  if (!read.ok()) return core::Result<model::Workbook>::failure(std::move(read).message());
  auto built = readOwnedWorkbookJson(std::move(text), warnings, leftOut);
  if (built.ok() || !shrinker.shrunk()) return asFileResult(std::move(built));
  std::string message = relocateJsonError(std::move(built).message(), [&](JsonPositionFinder& finder) {
    std::string piece;  // each piece is let go once the finder has seen it
    (void)source(piece, [&](std::size_t from) {
      finder.feed(std::string_view(piece).substr(from));
      piece.clear();
    });
  });
  return asFileResult(core::Result<model::Workbook>::failure(std::move(message)));
}

}  // namespace

std::string gzipIfRequested(std::string_view text, const NativeWriteOptions& options) {
  if (!shouldCompress(text.size(), options)) return std::string(text);
  StringSink bytes;
  DeflateStream gzip(kGzipLevel, DeflateStream::Framing::Gzip, bytes);
  gzip.feed(text);
  gzip.finish();
  return bytes.take();
}

core::Result<std::string> gunzipChecked(std::string_view bytes) {
  std::string out;
  auto inflated = inflateMember(bytes, [&](std::string_view piece) { out.append(piece); }, &out);
  if (!inflated.ok()) return core::Result<std::string>::failure(std::move(inflated).message());
  return core::Result<std::string>::success(std::move(out));
}

core::Result<void> writeStoredDocument(const model::Workbook& workbook, const NativeWriteOptions& options,
                                       ByteSink& sink, std::size_t maxCompressedBytes, DocumentLeftOut* leftOut) {
  using R = core::Result<void>;
  const auto plain = [&](std::string_view piece) { sink.write(piece); };
  if (options.compress == false) return writeWorkbookJsonPieces(workbook, options.jsonIndent, plain, leftOut);
  // The text goes into the compressor as it is written, once it is known to be compressed, and the
  // compressed bytes go on at once, so that a large document is never held whole in either form.
  std::optional<DeflateStream> gzip;
  if (options.compress == true) gzip.emplace(kGzipLevel, DeflateStream::Framing::Gzip, sink);
  std::string head;  // the text while it may still be stored plain
  std::size_t total = 0;
  auto written = writeWorkbookJsonPieces(workbook, options.jsonIndent, [&](std::string_view piece) {
    total += piece.size();
    if (total > maxCompressedBytes) {  // only counted on from here
      gzip.reset();
      std::string().swap(head);
      return;
    }
    if (!gzip && !shouldCompress(head.size() + piece.size(), options)) {
      head.append(piece);
      return;
    }
    if (!gzip) {
      gzip.emplace(kGzipLevel, DeflateStream::Framing::Gzip, sink);
      gzip->feed(head);
      std::string().swap(head);
    }
    gzip->feed(piece);
  }, leftOut);
  if (!written.ok()) return written;
  if (total <= maxCompressedBytes) {
    if (gzip) {
      gzip->finish();
    } else {
      sink.write(head);
    }
    return R::success();
  }
  // Compressed, this text would not open again: it is stored plain, which opens at any size.
  if (options.compress == true) return R::failure(std::string(kTooLargeToCompress));
  sink.restart();
  return writeWorkbookJsonPieces(workbook, options.jsonIndent, plain, leftOut);
}

core::Result<std::string> storedDocumentBytes(const model::Workbook& workbook, const NativeWriteOptions& options,
                                              std::size_t maxCompressedBytes) {
  StringSink bytes;
  auto written = writeStoredDocument(workbook, options, bytes, maxCompressedBytes);
  if (!written.ok()) return core::Result<std::string>::failure(std::move(written).message());
  return core::Result<std::string>::success(bytes.take());
}

core::Result<std::string> readWholeFile(const std::filesystem::path& path) {
  using R = core::Result<std::string>;
  const auto unreadable = [&] { return R::failure("No se pudo leer el archivo: " + pathText(path)); };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return unreadable();
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable();
  std::string bytes;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) {  // one read straight into the string; a file that grew meanwhile is read on below
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  char piece[65'536];
  while (in && (in.read(piece, sizeof piece) || in.gcount() > 0)) {
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return unreadable();
  return R::success(std::move(bytes));
}

core::Result<model::Workbook> parseNativeBytes(std::string_view bytes, std::vector<std::string>* warnings) {
  if (bytes.empty()) return core::Result<model::Workbook>::failure("El archivo está vacío");
  // Plain bytes the caller holds anyway are read where they are.
  if (!hasGzipSignature(bytes)) return asFileResult(readWorkbookJson(bytes, warnings));
  return readShrunk([&](std::string& text, const Arrived& arrived) { return pourBytes(bytes, text, arrived); },
                    warnings, nullptr);
}

core::Result<model::Workbook> readNativeWorkbook(const std::filesystem::path& path, std::vector<std::string>* warnings,
                                                 std::vector<LeftOut>* leftOut) {
  return readShrunk([&](std::string& text, const Arrived& arrived) { return pourFile(path, text, arrived); },
                    warnings, leftOut);
}

core::Result<void> writeNativeWorkbook(model::Workbook& workbook, const std::filesystem::path& path,
                                       const NativeWriteOptions& options, DocumentLeftOut* leftOut,
                                       const LossRefusal& refuseLoss) {
  std::optional<std::string> previous;
  if (options.stampModified) {
    previous = workbook.modifiedAt;
    if (!options.modifiedAt.empty()) {
      workbook.modifiedAt = options.modifiedAt;
    } else {
      const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
          std::chrono::system_clock::now().time_since_epoch());
      workbook.modifiedAt = utcTimestampText(ticks.count());
    }
  }
  // Written to the file as it is made: the document is held neither as a whole text nor compressed.
  ReplacementFile file(path);
  DocumentLeftOut lost;
  auto written = writeStoredDocument(workbook, options, file, kMaxInflatedBytes, &lost);
  if (written.ok() && refuseLoss && !lost.leftOut.empty()) {
    if (std::optional<std::string> refused = refuseLoss(lost.leftOut)) {
      written = core::Result<void>::failure(std::move(*refused));
    }
  }
  if (written.ok() && !file.commit()) written = saveFailure(file);
  if (written.ok() && leftOut != nullptr) *leftOut = std::move(lost);
  if (!written.ok() && previous) workbook.modifiedAt = std::move(*previous);
  return written;
}

std::string utcTimestampText(std::int64_t ticks) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsPerDay = 86'400;
  std::int64_t seconds = ticks / kTicksPerSecond;
  if (ticks % kTicksPerSecond < 0) --seconds;
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t second = seconds % kSecondsPerDay;
  if (second < 0) {
    second += kSecondsPerDay;
    --days;
  }
  const core::DateTimeParts date = core::civilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+00:00", date.year,
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day), static_cast<int>(second / 3600),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  return text;
}

}  // namespace brivane::io
