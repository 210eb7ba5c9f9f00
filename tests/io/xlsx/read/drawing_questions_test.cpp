// The questions the account of a package asks of a sheet's drawings, answered by scanning the part:
// whether a drawing anchors anything, and which kinds of shapes a VML drawing holds. A part that
// cannot be read may hold anything.
#include "io/xlsx/read/drawing_questions.h"

#include <gtest/gtest.h>

#include <string>

#include "io/xlsx/zip_fixture.h"

namespace brivane::io {
namespace {

using fixture::FixtureArchive;
using fixture::FixtureEntry;

// A package of the one part, read within the given caps.
std::unique_ptr<ZipPackage> packageOf(const std::string& part, const ZipLimits& limits = kXlsxImportZipLimits) {
  // Each test builds its own archive in memory with a single entry. The VML tests go through the
  // same helper, so their markup is also stored under this .xml name and asked for by this path.
  FixtureArchive archive;
  archive.entries.emplace_back("xl/drawings/d1.xml", part);
  // The result may be null when the archive does not open, so each caller asserts on the pointer
  // before dereferencing it.
  return ZipPackage::open(fixture::buildZipArchive(archive), limits);
}

// Binds the xdr prefix wherever a case below uses it. A prefix left undeclared would bring a
// second reason for a part to be unreadable into cases that are about something else.
const std::string kXdr = "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";

// The expected answer is true for two different reasons: the document element holds an element of
// whatever name, or the scan could not reach the end of a well-formed part. "<wsDr>" shows the
// second, holding no child at all and still counting as anchored. Text, blanks and comments are
// not elements and leave the answer false.
TEST(DrawingQuestions, ADrawingAnchorsWhatItsDocumentElementHolds) {
  const struct {
    const char* what;
    // A std::string because the UTF-16 case holds NUL bytes, where a plain C string would end. Its
    // length is given outright: 2 bytes of byte order mark and 7 characters of 2 bytes make 16.
    std::string part;
    bool anchors;
  } cases[] = {
      {"no element", "<xdr:wsDr " + kXdr + "/>", false},
      {"blanks, a comment and a text", "<?xml version=\"1.0\"?>\n<xdr:wsDr " + kXdr + ">\n <!-- x -->texto\n</xdr:wsDr>",
       false},
      {"an anchor", "<xdr:wsDr " + kXdr + "><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/></xdr:absoluteAnchor></xdr:wsDr>",
       true},
      {"an element of any name", "<wsDr><x/></wsDr>", true},
      {"an anchor, then the part cut short", "<wsDr><x/>", true},
      {"cut short", "<wsDr>", true},
      {"content after the document element", "<wsDr/><wsDr/>", true},
      {"a DOCTYPE", "<!DOCTYPE wsDr><wsDr/>", true},
      {"a DOCTYPE after the document element", "<wsDr/><!DOCTYPE wsDr>", true},
      {"an encoding no reader knows", "<?xml version=\"1.0\" encoding=\"shift_jis\"?><wsDr/>", true},
      {"in UTF-16", std::string("\xFF\xFE<\0w\0s\0D\0r\0/\0>\0", 16), false},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<ZipPackage> package = packageOf(c.part);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(drawingHasAnchor(*package, "xl/drawings/d1.xml"), c.anchors) << c.what;
  }
}

// A part over the zip caps, or whose bytes are not those stored, may hold anything.
TEST(DrawingQuestions, ADrawingNotReadWholeAnchors) {
  // The tags add 13 characters to 1,048,576 blanks, so the part has 1,048,589 bytes against a
  // first limit of 524,288. The second limit, 1 GiB, is not reached.
  const std::string spaces = "<wsDr>" + std::string(1 << 20, ' ') + "</wsDr>";
  const std::unique_ptr<ZipPackage> capped = packageOf(spaces, ZipLimits{1u << 19, 1u << 30, 0, 0});
  ASSERT_NE(capped, nullptr);
  // Read whole, this part would answer false, since it holds only blanks. True can therefore come
  // only from the limit.
  EXPECT_TRUE(drawingHasAnchor(*capped, "xl/drawings/d1.xml"));

  FixtureArchive damaged;
  damaged.entries.emplace_back("xl/drawings/d1.xml", "<wsDr/>");
  // Both texts have seven characters, so their lengths agree and the checksum is what tells them
  // apart. As XML, "<wsDx/>" is an element with no child and would answer false, so the true
  // expected below has to come from the mismatch.
  damaged.entries.back().rawData = fixture::rawDeflate("<wsDx/>");  // not the bytes of the stored CRC-32
  // Opened directly because packageOf takes only the text of a part and cannot put other
  // compressed bytes in its place.
  const std::unique_ptr<ZipPackage> package = ZipPackage::open(fixture::buildZipArchive(damaged), kXlsxImportZipLimits);
  ASSERT_NE(package, nullptr);
  EXPECT_TRUE(drawingHasAnchor(*package, "xl/drawings/d1.xml"));
}

// No tree is built: a drawing larger than any part read whole as a tree is answered.
TEST(DrawingQuestions, ADrawingLargerThanAnyTreeIsScanned) {
  // 33 << 20 is 34,603,008 blanks, and both limits passed below are 1 GiB, so neither stops the
  // read.
  const std::string spaces = "<wsDr>" + std::string(33 << 20, ' ') + "</wsDr>";
  const std::unique_ptr<ZipPackage> package = packageOf(spaces, ZipLimits{1u << 30, 1u << 30, 0, 0});
  ASSERT_NE(package, nullptr);
  // False is the telling answer here: a scan that gave up would say true, so the part must have
  // been followed to its closing tag.
  EXPECT_FALSE(drawingHasAnchor(*package, "xl/drawings/d1.xml"));
}

// Every document made here also holds a shape layout and a shape type, so the case without shapes
// proves that neither counts as a shape. The part cut at 300 characters ends inside the closing
// tag of v:shapetype, before the first shape, and is still reported as a drawing.
std::string vml(const std::string& shapes) {
  return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap data=\"1\"/>"
         "</o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\"><v:path o:connecttype=\"rect\"/>"
         "</v:shapetype>" + shapes + "</xml>";
}

// An empty objectType leaves the client data out altogether, which differs from client data that
// names no type. The fill comes first, so client data has to be found past another child; inner
// comes after it, so the shape's own client data is met before that of a nested shape.
std::string shape(const std::string& name, const std::string& objectType, const std::string& inner = "") {
  return "<v:" + name + " style=\"position:absolute\"><v:fill color2=\"#ffffe1\"/>" +
         (objectType.empty() ? "" : "<x:ClientData ObjectType=\"" + objectType + "\"><x:Row>0</x:Row></x:ClientData>") +
         inner + "</v:" + name + ">";
}

// Only client data that is a direct child tells what a shape is, and the first one wins. Note
// counts as nothing, a form control type as a control, and other or missing types as a drawing,
// whatever the letter case. A shape's content is not searched for more shapes, but that of a group
// with client data is: the group marked Note reports the button inside it.
TEST(DrawingQuestions, AVmlDrawingIsToldByTheClientDataOfItsShapes) {
  const struct {
    const char* what;
    std::string part;
    bool controls;
    // The two flags are independent, and one drawing may set both. A part that fails partway gives
    // drawings alone: the button read before the stray "<" does not leave controls set.
    bool drawings;
  } cases[] = {
      {"no shape", vml(""), false, false},
      {"notes", vml(shape("shape", "Note") + shape("shape", "Note")), false, false},
      {"notes named in other letter case, as rectangles and ovals", vml(shape("rect", "note") + shape("oval", "NOTE")),
       false, false},
      {"a note and a button", vml(shape("shape", "Note") + shape("shape", "Button")), true, false},
      {"every kind of form control", vml(shape("shape", "Checkbox") + shape("shape", "Drop") + shape("shape", "GBox") +
                                         shape("shape", "Label") + shape("shape", "List") + shape("shape", "Radio") +
                                         shape("shape", "Scroll") + shape("shape", "Spin") + shape("shape", "Dialog") +
                                         shape("shape", "Edit") + shape("shape", "EditBox") + shape("shape", "button")),
       true, false},
      {"a picture", vml(shape("image", "Pict")), false, true},
      {"a text box without client data", vml(shape("shape", "")), false, true},
      {"a line, a curve and an arc of notes", vml(shape("line", "Note") + shape("curve", "Note") + shape("arc", "Note")),
       false, false},
      {"a control and a drawing", vml(shape("polyline", "Spin") + shape("roundrect", "Rect")), true, true},
      {"the first client data of a shape tells it",
       vml("<v:shape><x:ClientData ObjectType=\"Note\"/><x:ClientData ObjectType=\"Button\"/></v:shape>"), false, false},
      {"client data within another child tells nothing",
       vml("<v:shape><v:textbox><x:ClientData ObjectType=\"Note\"/></v:textbox></v:shape>"), false, true},
      {"client data after other children",
       vml("<v:shape><v:fill/><v:textbox><div>Texto</div></v:textbox><x:ClientData ObjectType=\"Radio\"/></v:shape>"),
       true, false},
      {"a pattern's client data is no shape",
       vml("<v:shapetype id=\"t1\"><x:ClientData ObjectType=\"Button\"/><v:shape/></v:shapetype>"), false, false},
      {"what a shape holds is not walked", vml(shape("shape", "Note", shape("shape", "Button"))), false, false},
      {"a group of notes holds a button", vml(shape("group", "Note", shape("shape", "Note") + shape("shape", "Button"))),
       true, false},
      {"a group without client data is a drawing", vml(shape("group", "", shape("shape", "Note"))), false, true},
      {"shapes within other elements", vml("<o:wrap><x:any>" + shape("shape", "Scroll") + "</x:any></o:wrap>"), true,
       false},
      {"client data that names no type", vml("<v:shape><x:ClientData/></v:shape>"), false, true},
      {"cut short", vml(shape("shape", "Note")).substr(0, 300), false, true},
      {"a button, then the part cut short", vml(shape("shape", "Button")) + "<", false, true},
      {"a DOCTYPE", "<!DOCTYPE xml>" + vml(shape("shape", "Note")), false, true},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<ZipPackage> package = packageOf(c.part);
    ASSERT_NE(package, nullptr);
    const VmlShapeKinds kinds = vmlShapeKinds(*package, "xl/drawings/d1.xml");
    // The flags are checked apart, so a failure shows which of them is wrong.
    EXPECT_EQ(kinds.controls, c.controls) << c.what;
    EXPECT_EQ(kinds.drawings, c.drawings) << c.what;
  }
}

}  // namespace
}  // namespace brivane::io
