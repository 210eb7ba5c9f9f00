// The content type of each part of a package, as its [Content_Types].xml states them: what a part
// is, whatever its name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace brivane::io {

inline constexpr std::string_view kVmlDrawingContentType = "application/vnd.openxmlformats-officedocument.vmlDrawing";

class PackageContentTypes {
 public:
  // From the text of [Content_Types].xml; a text that declares a DOCTYPE or does not parse states none.
  explicit PackageContentTypes(std::string_view bytes);

  // The Override for the part, else the Default for its extension, else "". Part names and
  // extensions are compared without ASCII case and leading "/".
  std::string_view of(std::string_view partName) const;

 private:
  std::unordered_map<std::string, std::string> overrides_;
  std::unordered_map<std::string, std::string> defaults_;
};

}  // namespace brivane::io
