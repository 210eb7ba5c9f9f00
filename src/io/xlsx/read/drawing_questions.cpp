#include "io/xlsx/read/drawing_questions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ascii.h"
#include "io/xlsx/package/part_scanner.h"

namespace brivane::io {
namespace {

constexpr std::array<std::string_view, 10> kVmlShapes = {"shape", "rect",  "roundrect", "oval", "line",
                                                         "polyline", "curve", "arc",     "image", "group"};
constexpr std::array<std::string_view, 12> kControlObjects = {"Button", "Checkbox", "Drop", "GBox",   "Label", "List",
                                                              "Radio",  "Scroll",   "Spin", "Dialog", "Edit",  "EditBox"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name, bool foldCase = false) {
  for (const std::string_view entry : list) {
    if (foldCase ? core::equalsIgnoringAsciiCase(entry, name) : entry == name) return true;
  }
  return false;
}

// Scans the part, handing `visit` each event until it returns false (the answer is known) or the part
// ends; the rest is inflated unread. False when the part cannot be read, or failed before the answer.
template <typename Visit>
bool scanPart(ZipPackage& package, std::string_view path, Visit&& visit) {
  const std::unique_ptr<ZipEntryReader> reader = package.openEntry(path);
  if (reader == nullptr) return false;
  PartScanner part(*reader);
  bool sound = true;
  for (;;) {
    const XmlPullEvent event = part.next();
    if (event == XmlPullEvent::Error) sound = false;
    if (event == XmlPullEvent::Error || event == XmlPullEvent::EndOfDocument || !visit(event, part.scanner())) break;
  }
  part.drain();
  return sound && !reader->overBudget() && !reader->damaged() && !part.sawDoctypeOrEntity() &&
         part.refusedEncoding().empty();
}

// Walks a VML drawing event by event, as a descent through its elements would.
class VmlWalk {
 public:
  VmlShapeKinds kinds;

  void start(const XmlPullScanner& scanner) {
    const std::string_view name = scanner.localName;
    Frame frame = Frame::Walk;
    if (!open_.empty()) {
      Open& parent = open_.back();
      // A shape is told by its first client data; a group's children are walked besides.
      if ((parent.frame == Frame::Shape || parent.frame == Frame::Group) && !parent.typed && name == "ClientData") {
        parent.typed = true;
        const std::string* type = findXmlAttribute(scanner.attributes, "ObjectType");
        classify(type != nullptr ? std::string_view(*type) : std::string_view());
      }
      if (parent.frame == Frame::Skip || parent.frame == Frame::Shape || name == "shapetype") {
        frame = Frame::Skip;
      } else if (listed(kVmlShapes, name)) {
        frame = name == "group" ? Frame::Group : Frame::Shape;
      }
    }
    open_.push_back({frame, false});
    if (scanner.selfClosing) end();
  }

  void end() {
    const Open closed = open_.back();
    open_.pop_back();
    if ((closed.frame == Frame::Shape || closed.frame == Frame::Group) && !closed.typed) classify({});
  }

 private:
  enum class Frame : std::uint8_t { Walk, Shape, Group, Skip };
  struct Open {
    Frame frame;
    bool typed;  // a shape whose first client data came
  };

  void classify(std::string_view type) {
    if (listed(kControlObjects, type, true)) {
      kinds.controls = true;
    } else if (!core::equalsIgnoringAsciiCase(type, "Note")) {
      kinds.drawings = true;
    }
  }

  std::vector<Open> open_;
};

}  // namespace

bool drawingHasAnchor(ZipPackage& package, std::string_view path) {
  bool anchor = false;
  const bool sound = scanPart(package, path, [&](XmlPullEvent event, const XmlPullScanner& scanner) {
    anchor = event == XmlPullEvent::StartElement && scanner.depth == 1;
    return !anchor;
  });
  return anchor || !sound;
}

VmlShapeKinds vmlShapeKinds(ZipPackage& package, std::string_view path) {
  VmlWalk walk;
  const bool sound = scanPart(package, path, [&](XmlPullEvent event, const XmlPullScanner& scanner) {
    if (event == XmlPullEvent::StartElement) walk.start(scanner);
    if (event == XmlPullEvent::EndElement) walk.end();
    return true;
  });
  return sound ? walk.kinds : VmlShapeKinds{false, true};
}

}  // namespace brivane::io
