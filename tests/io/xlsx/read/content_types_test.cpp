// What [Content_Types].xml says each part is.
#include "io/xlsx/read/content_types.h"

#include <gtest/gtest.h>

namespace brivane::io {
namespace {

// An Override beats the Default of the same extension: xl/notas.vml is text/x, not the VML drawing
// type. Case is ignored in part names and extensions, and a leading slash makes no difference.
TEST(XlsxContentTypes, OverrideThenDefaultByExtension) {
  const PackageContentTypes types(
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"VML\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"
      "<Override PartName=\"/xl/Notas.VML\" ContentType=\"text/x\"/></Types>");
  // An extension counts only in the last path segment, so "xl.vml/sin_extension" has none and gets
  // an empty type.
  const struct {
    const char* part;
    std::string_view type;
  } cases[] = {
      {"xl/drawings/commentsDrawing1.vml", kVmlDrawingContentType},
      {"/xl/drawings/x.Vml", kVmlDrawingContentType},
      {"xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml"},
      {"XL/DRAWINGS/DRAWING1.XML", "application/vnd.openxmlformats-officedocument.drawing+xml"},
      {"xl/notas.vml", "text/x"},
      {"xl/styles.xml", "application/xml"},
      {"xl/media/image1.png", ""},
      {"xl.vml/sin_extension", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(types.of(c.part), c.type) << c.part;
}

TEST(XlsxContentTypes, UnreadableTextStatesNothing) {
  // Both non-empty texts declare a type for vml, so an empty answer shows that the unclosed Types
  // element and the DOCTYPE each void the entire text.
  for (const char* text : {"", "<Types><Default Extension=\"vml\" ContentType=\"a\"/>",
                           "<!DOCTYPE Types><Types><Default Extension=\"vml\" ContentType=\"a\"/></Types>"}) {
    EXPECT_EQ(PackageContentTypes(text).of("x.vml"), "") << text;
  }
}

}  // namespace
}  // namespace brivane::io
