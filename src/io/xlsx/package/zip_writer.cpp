// Writing side of the zip layer: the OOXML part order, the fixed entry date and the limits of a zip
// without Zip64, around JUCE's zip builder. The builder itself writes 16-bit counts and 32-bit sizes
// and offsets without checking them, so everything beyond is refused here instead of written wrong.
#include "io/xlsx/package/zip_writer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <limits>

#include "core/ascii.h"

namespace brivane::io {

namespace {

constexpr std::array<std::string_view, 9> kFixedParts = {
    "[Content_Types].xml", "_rels/.rels",         "docProps/core.xml",    "docProps/app.xml",    "xl/workbook.xml",
    "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml", "xl/theme/theme1.xml",
};
constexpr std::uint64_t kLastRank = std::numeric_limits<std::uint64_t>::max();
constexpr std::string_view kSheetPrefix = "xl/worksheets/sheet";
constexpr std::string_view kSheetSuffix = ".xml";

// Collects the archive in a string and refuses, by a flag, every byte that would reach the size
// limit; the builder ignores write results, so the flag is read once it has finished.
class BoundedOutput : public juce::OutputStream {
 public:
  explicit BoundedOutput(std::uint64_t limit) : limit_(limit) { bytes_.reserve(256); }

  void flush() override {}
  bool setPosition(juce::int64) override { return false; }
  juce::int64 getPosition() override { return static_cast<juce::int64>(position_); }
  bool write(const void* data, std::size_t count) override {
    position_ += count;
    if (overflowed_ || position_ > limit_) {
      overflowed_ = true;
      std::string().swap(bytes_);
      return false;
    }
    bytes_.append(static_cast<const char*>(data), count);
    return true;
  }

  bool overflowed() const { return overflowed_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::uint64_t limit_;
  std::uint64_t position_ = 0;
  bool overflowed_ = false;
  std::string bytes_;
};

}  // namespace

std::uint64_t xlsxPartRank(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  for (std::size_t rank = 0; rank < kFixedParts.size(); ++rank) {
    if (core::equalsIgnoringAsciiCase(name, kFixedParts[rank])) return rank;
  }
  if (name.size() <= kSheetPrefix.size() + kSheetSuffix.size() ||
      !core::equalsIgnoringAsciiCase(name.substr(0, kSheetPrefix.size()), kSheetPrefix) ||
      !core::equalsIgnoringAsciiCase(name.substr(name.size() - kSheetSuffix.size()), kSheetSuffix)) {
    return kLastRank;
  }
  const std::string_view digits = name.substr(kSheetPrefix.size(), name.size() - kSheetPrefix.size() - kSheetSuffix.size());
  // Ranks 0 to 8 are taken, so a sheet number must leave room for the 9 added to it.
  constexpr std::uint64_t kMaxNumber = kLastRank - kFixedParts.size();
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (!core::isAsciiDigit(c)) return kLastRank;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number > (kMaxNumber - digit) / 10) return kLastRank;
    number = number * 10 + digit;
  }
  return kFixedParts.size() + number;
}

ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel) {
  return writeZipPackage(std::move(parts), compressionLevel, ZipWriteBounds{});
}

ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds) {
  if (parts.size() > bounds.maxParts) return {std::nullopt, ZipWriteFailure::TooManyParts};
  for (const XlsxPart& part : parts) {
    if (part.bytes.size() > bounds.maxPartBytes) return {std::nullopt, ZipWriteFailure::TooLarge};
  }

  std::vector<std::pair<std::uint64_t, const XlsxPart*>> order;
  order.reserve(parts.size());
  for (const XlsxPart& part : parts) order.emplace_back(xlsxPartRank(part.name), &part);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const int level = std::clamp(compressionLevel, 0, 9);
  // Local midnight: the builder writes the date and time fields from local time, so every entry
  // carries 2000-01-01 00:00:00 whatever the machine's zone.
  const juce::Time date(2000, 0, 1, 0, 0, 0, 0, true);
  juce::ZipFile::Builder builder;
  for (const auto& [rank, part] : order) {
    // The parts outlive the builder, so the streams read them where they are.
    builder.addEntry(new juce::MemoryInputStream(part->bytes.data(), part->bytes.size(), false), level,
                     juce::String::fromUTF8(part->name.data(), static_cast<int>(part->name.size())), date);
  }

  BoundedOutput output(bounds.maxArchiveBytes);
  const bool written = builder.writeToStream(output, nullptr);
  if (output.overflowed()) return {std::nullopt, ZipWriteFailure::TooLarge};
  if (!written) return {std::nullopt, ZipWriteFailure::Writer};
  return {output.take(), ZipWriteFailure::None};
}

}  // namespace brivane::io
