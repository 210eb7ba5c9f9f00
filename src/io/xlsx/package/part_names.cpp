/*
 * Turns the spellings of a part's name into one path that can be compared. resolvePartTarget does
 * the main work: it decodes, joins and then folds the segments. Both storedPartKey and
 * readRelationships go through it, which keeps stored names and relationship targets in step.
 */
#include "io/xlsx/package/part_names.h"

#include <vector>

#include "core/ascii.h"

namespace brivane::io {

std::string_view directoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string partKey(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return core::asciiLowered(path);
}

std::string storedPartKey(std::string_view name) { return partKey(resolvePartTarget("", name)); }

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure both digits exist before they are read. "%41" gives 4 * 16 + 1 = 65,
    // "A". Decoded output is not scanned again, so "%2541" becomes "%41".
    const int high = text[i] == '%' && i + 2 < text.size() ? core::asciiHexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? core::asciiHexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string resolvePartTarget(std::string_view sourcePartPath, std::string_view target) {
  // Decoding comes before the split, so "%2E%2E" acts as ".." and "%2F" separates segments.
  std::string joined = percentDecoded(target);
  for (char& c : joined) {
    if (c == '\\') c = '/';
  }
  if (!joined.starts_with('/')) joined.insert(0, directoryOf(sourcePartPath));
  // The segments kept so far, each with its "/" before it but the first; ".." drops the last one.
  std::string path;
  std::vector<std::size_t> starts;
  bool folder = true;  // the last segment read names a folder, not a part
  std::size_t at = 0;
  // `<=` lets a trailing "/" yield one last empty segment, which sets `folder`; with `<`, "a/"
  // would come back as the part "a".
  while (at <= joined.size()) {
    std::size_t end = joined.find('/', at);
    if (end == std::string::npos) end = joined.size();
    const std::string_view segment = std::string_view(joined).substr(at, end - at);
    at = end + 1;
    folder = segment.empty() || segment == "." || segment == "..";
    if (segment == "..") {
      if (!starts.empty()) {
        // Each start is the path's length before the segment and its "/" were added. For
        // "xl/drawings/../media/a.png" the starts are 0 and 2, so ".." cuts the path to "xl" and
        // the result is "xl/media/a.png".
        path.resize(starts.back());
        starts.pop_back();
      }
    } else if (!folder) {
      starts.push_back(path.size());
      if (!path.empty()) path += '/';
      path += segment;
    }
  }
  // "a/.." and "a/" name a folder: no part.
  return folder ? std::string() : path;
}

std::string sheetRelsPath(std::string_view partPath) {
  const std::string_view directory = directoryOf(partPath);
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
  return std::string(directory) + "_rels/" + std::string(partPath.substr(directory.size())) + ".rels";
}

std::vector<PackageRelationship> readRelationships(const XmlNode& root, std::string_view sourcePartPath) {
  std::vector<PackageRelationship> out;
  for (const XmlNode* rel : root.children("Relationship")) {
    PackageRelationship& read = out.emplace_back();
    read.id = rel->attribute("Id");
    read.type = rel->attribute("Type");
    read.external = rel->attribute("TargetMode") == "External";
    // An external Target is not a package path, so it is left empty rather than resolved.
    if (!read.external) read.target = resolvePartTarget(sourcePartPath, rel->attribute("Target"));
  }
  return out;
}

}  // namespace brivane::io
