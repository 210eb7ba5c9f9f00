/*
 * Decides which format a file holds from its first bytes and its extension, and keeps the table of
 * formats that the lookups search. detectFileFormat reads the head once, has sniffContentFormat
 * and formatFromExtension judge separately, and then settles any disagreement between them.
 * Nothing here parses a whole file, so the answer is a guess at the reader to use and not a check
 * that the content is valid.
 */
#include "io/common/file_formats.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "core/ascii.h"
#include "core/utf.h"

namespace brivane::io {
namespace {

// Extensions are kept in lower case with their dot, because formatFromExtension lowers the file's
// extension and compares the whole text.
constexpr std::array<FileFormatInfo, 6> kFormats{{
    {kFormatNative, ".brivane", "Libro de Brivane", true, true, true},
    {kFormatJson, ".json", "Libro de Brivane en JSON", true, true, true},
    {kFormatXlsx, ".xlsx", "Libro de Excel", true, true, true},
    {kFormatCsv, ".csv", "Texto delimitado por comas", true, true, false},
    {kFormatTsv, ".tsv", "Texto delimitado por tabulaciones", true, true, false},
    {kFormatXml, ".xml", "Datos XML", true, true, false},
}};

constexpr std::size_t kHeadBytes = 4096;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool isZipSignature(std::string_view head) {
  return head.size() >= 4 &&
         (startsWith(head, std::string_view("PK\x03\x04", 4)) || startsWith(head, std::string_view("PK\x05\x06", 4)));
}

// A file that cannot be opened gives an empty head, which sniffs as kFormatNone and leaves the
// choice to the extension. A file shorter than the buffer is no error: gcount() gives the length
// to keep.
std::string readHead(const std::filesystem::path& path) {
  std::string head(kHeadBytes, '\0');
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

}  // namespace

std::span<const FileFormatInfo> fileFormats() { return kFormats; }

const FileFormatInfo* findFileFormat(FileFormat id) {
  for (const FileFormatInfo& row : kFormats) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string_view fileFormatExtension(FileFormat id) {
  const FileFormatInfo* row = findFileFormat(id);
  return row != nullptr ? row->extension : std::string_view();
}

bool hasGzipSignature(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// The signatures go first, since compressed data would otherwise fail the zero-byte test below.
// For example, FF FE 7B 00 loses its two-byte mark, counts as 16-bit text and gives '{', hence
// JSON.
FileFormat sniffContentFormat(std::string_view head) {
  if (head.empty()) return kFormatNone;
  if (hasGzipSignature(head)) return kFormatNative;
  if (isZipSignature(head)) return kFormatXlsx;

  bool wide = false;
  if (head.size() >= 3 && startsWith(head, "\xEF\xBB\xBF")) {
    head.remove_prefix(3);
  } else if (head.size() >= 2 && (startsWith(head, "\xFF\xFE") || startsWith(head, "\xFE\xFF"))) {
    head.remove_prefix(2);
    wide = true;
  }
  if (head.empty()) return kFormatNone;

  // Outside 16-bit text a zero byte anywhere means a binary file, so the scan goes on past the lead.
  char lead = 0;
  for (const char c : head) {
    if (c == '\0') {
      if (!wide) return kFormatNone;
      continue;
    }
    // The first non-blank character is settled, but the loop still looks for a zero byte in the
    // rest of the head.
    if (lead != 0) continue;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    lead = c;
    if (wide) break;
  }
  switch (lead) {
    case 0: return kFormatNone;
    case '{': return kFormatJson;
    case '<': return kFormatXml;
    // Tab-separated text ends up here too; only the extension yields kFormatTsv.
    default: return kFormatCsv;
  }
}

FileFormat formatFromExtension(const std::filesystem::path& path) {
  std::string extension = pathText(path.filename().extension());
  for (char& c : extension) c = core::asciiLower(c);
  for (const FileFormatInfo& row : kFormats) {
    if (row.extension == extension) return row.id;
  }
  return kFormatNone;
}

FileFormat detectFileFormat(const std::filesystem::path& path) {
  const std::string head = readHead(path);
  const FileFormat content = sniffContentFormat(head);
  const FileFormat named = formatFromExtension(path);
  // The content overrules the name only between the workbook formats: zip data named .json is read
  // as XLSX, while a .csv name stands whatever the head holds.
  switch (named) {
    case kFormatNone: return content;
    case kFormatNative:
    case kFormatJson: return content == kFormatXlsx ? kFormatXlsx : named;
    case kFormatXlsx:
      if (content == kFormatNative) return kFormatNative;
      if (content == kFormatJson) return kFormatJson;
      return kFormatXlsx;
    default: return named;
  }
}

std::string pathText(const std::filesystem::path& path) {
  // A POSIX path is bytes, not necessarily UTF-8; names and messages built from it must be text that a
  // workbook document can hold, so malformed sequences become U+FFFD.
  const std::u8string text = path.u8string();
  return core::repairUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace brivane::io
