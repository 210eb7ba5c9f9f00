// An element kept as text means, once written among the workbook's elements, what it meant in its file:
// the same names in the same namespaces (the strict form's read as the transitional ones), attributes
// and text, however its file bound its prefixes. What is no such element is not written.
#include "io/xlsx/kept_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

std::string transitional(const std::string& uri) {
  if (uri == "http://purl.oclc.org/ooxml/spreadsheetml/main") return "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  if (uri == "http://purl.oclc.org/ooxml/officeDocument/relationships") {
    return "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  }
  return uri;
}

// The element as its names expand: {namespace}name, attributes, text, children.
std::string expanded(const XmlNode& node) {
  if (!node.isElement()) return "'" + node.value + "'";
  std::string out = "{" + transitional(node.namespaceUri) + "}" + node.localName + "(";
  for (const XmlAttribute& attribute : node.attributes) {
    if (isNamespaceDeclaration(attribute)) continue;
    out += " {" + transitional(attribute.namespaceUri) + "}" + attribute.localName + "=" + attribute.value;
  }
  out += ")[";
  for (const XmlNode& child : node.childNodes) out += expanded(child);
  return out + "]";
}

TEST(XlsxKeptXml, MeansInTheWorkbookWhatItMeantInItsFile) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const char* cases[] = {
      // The spreadsheet's names under a prefix, a foreign namespace declared above the element.
      R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:x14="urn:x14">)"
      R"(<x:ext uri="{A}"><x14:a v="1"><x:b/></x14:a></x:ext></x:workbook>)",
      // The strict form, a foreign default namespace with the spreadsheet's names inside it.
      R"(<workbook xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main" )"
      R"(xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships"><ext uri="{B}"><foo xmlns="urn:f">)"
      R"(<bar xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main" r:id="rId1"/></foo></ext></workbook>)",
      // A prefix bound again within, text with markup characters and kept spaces.
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><ext uri="{C}" xmlns:p="urn:1">)"
      R"(<p:a><p:b xmlns:p="urn:2" p:c="&lt;&amp;&quot;"/><t xml:space="preserve"> a &lt; b &amp; c </t></p:a></ext>)"
      R"(</workbook>)",
  };
  for (const char* text : cases) {
    const XmlNode file = fixture::xmlElement(text);
    const XmlNode& ext = file.childNodes.front();
    const std::string kept = keptXmlText(ext).value_or("");
    const XmlNode written = fixture::xmlElement("<workbook xmlns=\"" + main + "\" xmlns:r=\"urn:not-used\">" + kept +
                                                "</workbook>");
    EXPECT_EQ(expanded(written.childNodes.front()), expanded(ext)) << kept;
    EXPECT_EQ(rewrittenKeptXml(kept, "ext"), kept);
  }
}

TEST(XlsxKeptXml, WhatIsNoSuchElementIsNotWritten) {
  for (const char* text : {"<ext", "<ext/><ext/>", "texto", "<otro/>", "<!DOCTYPE ext><ext/>",
                           "<a:ext xmlns:a=\"urn:a\"/>", "<ext><p:b/></ext>", "<ext p:c=\"1\"/>"}) {
    EXPECT_EQ(rewrittenKeptXml(text, "ext"), std::nullopt) << text;
  }
  EXPECT_EQ(keptXmlText(fixture::xmlElement("<ext><p:b/></ext>")), std::nullopt);
}

}  // namespace
}  // namespace brivane::io
