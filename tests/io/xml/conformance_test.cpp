// Walks tests/data/xml/, whose file names say what the readers must do with each file (the names
// are checked against libxml2 by tools/xml_conformance_oracle.sh): ok_ files are read by the pull
// scanner and parsed whole; bad_ files are refused by both, but for the one that parseXml repairs;
// refused_ files are well-formed but refused by both for safety; lenient_ files are read by both
// although libxml2 refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/common/byte_source.h"
#include "io/file_fixture.h"
#include "io/xml/node.h"
#include "io/xml/parse.h"
#include "io/xml/scanner.h"

namespace brivane::io {
namespace {

bool scansToTheEnd(const std::string& doc, std::string& error) {
  MemorySource source(doc);
  XmlPullScanner scanner(source);
  scanner.start();
  for (;;) {
    const XmlPullEvent event = scanner.next();
    if (event == XmlPullEvent::EndOfDocument) return true;
    if (event == XmlPullEvent::Error) {
      error = scanner.error;
      return false;
    }
  }
}

TEST(XmlConformance, FilesBehaveAsNamed) {
  const std::filesystem::path folder = std::filesystem::path(BRIVANE_TEST_DATA_DIR) / "xml";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string doc = fixture::readBytes(entry.path());
    std::string error;
    const bool scanned = scansToTheEnd(doc, error);
    const XmlParseResult parsed = parseXml(doc, XmlParseLimits{512, false});
    ++files;
    if (name.starts_with("ok_")) {
      EXPECT_TRUE(scanned) << name << ": " << error;
      EXPECT_EQ(parsed.errorCode, 0) << name << ": " << parsed.message;
    } else if (name == "bad_invalid_utf8.xml") {
      // The scanner refuses the malformed byte; parseXml reads a whole text and rightly repairs it.
      EXPECT_FALSE(scanned) << name;
      ASSERT_EQ(parsed.errorCode, 0) << name << ": " << parsed.message;
      EXPECT_EQ(parsed.root->text(), "caf\uFFFD");
    } else if (name.starts_with("bad_")) {
      EXPECT_FALSE(scanned) << name;
      EXPECT_NE(parsed.errorCode, 0) << name;
    } else if (name.starts_with("refused_")) {
      EXPECT_FALSE(scanned) << name;
      EXPECT_NE(parsed.errorCode, 0) << name;
    } else if (name.starts_with("lenient_")) {
      EXPECT_TRUE(scanned) << name << ": " << error;
      EXPECT_EQ(parsed.errorCode, 0) << name << ": " << parsed.message;
    } else {
      ADD_FAILURE() << "file name without a kind: " << name;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace brivane::io
