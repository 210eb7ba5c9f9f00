// The resources every page of one PDF document shares through one resource dictionary: image XObjects
// and constant-alpha graphics states, registered while pages are drawn and written when the file is.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brivane::render {

class PdfObjectTable;

struct XObjectRef {
  std::string name;  // "Im1", "Cg1", ...
  int object = 0;
};

class PdfResources {
 public:
  explicit PdfResources(PdfObjectTable& objects) : objects(&objects) {}

  // Writes the shared resource dictionary as the body of `resourcesObject`.
  void writeResources(int resourcesObject);

  PdfObjectTable* objects;
  std::map<std::int32_t, std::string> alphaStates;  // alpha in thousandths (0..1000) -> state name
  std::map<std::string, std::size_t> imageKeys;     // image content key -> index into images
  std::vector<XObjectRef> images;                   // in registration order
  int nextImageNumber = 1;
  int nextColourGlyphNumber = 1;
};

}  // namespace brivane::render
