// The workbook's settings that the model keeps for the file form: protection attributes read and written
// back, iterative calculation, and both in and out of the workbook part.
#include "io/xlsx/kept_settings.h"

#include <gtest/gtest.h>

#include "io/xlsx/export_test_util.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/workbook.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using core::Json;
using fixture::xmlElement;
using test::contains;

// Modern hashes, the legacy password and the structure lock; a value of the wrong form is left out
// when read and named when written.
TEST(XlsxKeptSettings, WorkbookProtection) {
  const Json read = readProtection(
      xmlElement(R"(<workbookProtection workbookAlgorithmName="SHA-512" workbookHashValue="ab+/cd==" )"
                 R"(workbookSaltValue="" workbookSpinCount="100000" lockStructure="1" lockWindows="0" )"
                 R"(workbookPassword="83af1" revisionsPassword="3d" lockRevision="yes"/>)"),
      ProtectionScope::Workbook);
  EXPECT_EQ(read.dump(-1), R"({"revisionsPassword":"003D","lockStructure":true,"lockWindows":false,)"
                           R"("workbookAlgorithmName":"SHA-512","workbookHashValue":"ab+/cd==","workbookSpinCount":100000})");
  std::vector<std::string> unwritable;
  EXPECT_EQ(protectionAttributes(read, ProtectionScope::Workbook, unwritable),
            R"( revisionsPassword="003D" lockStructure="1" lockWindows="0" workbookAlgorithmName="SHA-512")"
            R"( workbookHashValue="ab+/cd==" workbookSpinCount="100000")");
  EXPECT_TRUE(unwritable.empty());

  const Json bad = Json::parse(R"({"workbookPassword":"zz","workbookHashValue":"a b","workbookSpinCount":1.5,)"
                               R"("workbookAlgorithmName":"<x>","lockStructure":"1","sheet":true})")
                       .value();
  EXPECT_EQ(protectionAttributes(bad, ProtectionScope::Workbook, unwritable),
            R"( lockStructure="1" workbookAlgorithmName="&lt;x&gt;")");
  EXPECT_EQ(unwritable, (std::vector<std::string>{"workbookPassword", "workbookHashValue", "workbookSpinCount"}));
  EXPECT_TRUE(readProtection(xmlElement("<workbookProtection/>"), ProtectionScope::Workbook).empty());
}

// calcPr's attributes come back as the file held them, but the engine's id and the full calculation on
// loading, which the writer sets; an iterating workbook always gets a count and a delta.
TEST(XlsxKeptSettings, CalculationSettings) {
  const struct {
    const char* xml;
    const char* json;
    const char* attributes;
  } cases[] = {
      {R"(<calcPr calcId="191029" iterate="1" iterateCount="50" iterateDelta="0.0001"/>)",
       R"({"iterate":true,"iterateCount":50,"iterateDelta":1e-04})",
       R"( iterate="1" iterateCount="50" iterateDelta="0.0001")"},
      {R"(<calcPr iterate="true"/>)", R"({"iterate":true,"iterateCount":100,"iterateDelta":0.001})",
       R"( iterate="1" iterateCount="100" iterateDelta="0.001")"},
      {R"(<calcPr iterate="1" iterateCount="-3" iterateDelta="x"/>)",
       R"({"iterate":true,"iterateCount":100,"iterateDelta":0.001})",
       R"( iterate="1" iterateCount="100" iterateDelta="0.001")"},
      {R"(<calcPr iterate="0" iterateCount="50"/>)", R"({"iterate":false,"iterateCount":50})",
       R"( iterate="0" iterateCount="50")"},
      {R"(<calcPr calcId="191029" fullCalcOnLoad="1"/>)", "null", ""},
      {R"(<calcPr calcMode="manual" refMode="R1C1" fullPrecision="0" calcCompleted="0" calcOnSave="false" )"
       R"(concurrentCalc="0" concurrentManualCount="4" forceFullCalc="1"/>)",
       R"({"calcMode":"manual","refMode":"R1C1","fullPrecision":false,"calcCompleted":false,"calcOnSave":false,)"
       R"("concurrentCalc":false,"concurrentManualCount":4,"forceFullCalc":true})",
       R"( calcMode="manual" refMode="R1C1" fullPrecision="0" calcCompleted="0" calcOnSave="0" concurrentCalc="0")"
       R"( concurrentManualCount="4" forceFullCalc="1")"},
      {R"(<calcPr calcMode="Manual" refMode="a1" concurrentManualCount="-1"/>)", "null", ""},
  };
  for (const auto& c : cases) {
    const Json calculation = readCalculation(xmlElement(c.xml));
    EXPECT_EQ(calculation.dump(-1), c.json) << c.xml;
    EXPECT_EQ(calculationAttributes(calculation), c.attributes) << c.xml;
  }
  EXPECT_EQ(calculationAttributes(Json::parse(R"({"iterate":1,"iterateCount":"x","iterateDelta":-1})").value()),
            R"( iterate="1" iterateCount="100" iterateDelta="0.001")");
}

// The workbook part keeps both among the workbook's extra members and writes them where the file form
// puts them: the protection after workbookPr, the iteration on calcPr.
TEST(XlsxKeptSettings, ThroughTheWorkbookPart) {
  model::Workbook workbook("Libro");
  XlsxWarningList warnings;
  const XmlNode root =
      xmlElement(R"(<workbook><workbookPr/><workbookProtection lockStructure="1" workbookPassword="CC3D"/>)"
                 R"(<calcPr calcId="191029" iterate="1" iterateCount="10"/></workbook>)");
  readWorkbookSettings(chosenElements(root), workbook, warnings);
  EXPECT_EQ(workbook.extra.dump(-1), R"({"protection":{"workbookPassword":"CC3D","lockStructure":true},)"
                                     R"("calculation":{"iterate":true,"iterateCount":10,"iterateDelta":0.001}})");
  EXPECT_EQ(warnings.texts(), std::vector<std::string>{"El libro calcula por iteración: el ajuste se conserva al guardar, "
                                                       "pero este programa no itera y sus referencias circulares dan "
                                                       "#¡CIRCULAR! al recalcular"});
  workbook.adoptSheet(std::make_unique<model::Sheet>("s1", "Hoja1"));
  const std::string xml = writeWorkbookXml(workbook, 0, {"Hoja1"}, {}, {}, nullptr);
  EXPECT_TRUE(contains(xml, R"(<workbookPr defaultThemeVersion="166925"/>)"
                            R"(<workbookProtection workbookPassword="CC3D" lockStructure="1"/><bookViews>)"));
  EXPECT_TRUE(contains(xml, R"(<calcPr calcId="191029" fullCalcOnLoad="1" iterate="1" iterateCount="10" iterateDelta="0.001"/>)"));

  model::Workbook plain("Libro");
  XlsxWarningList none;
  const XmlNode bare = xmlElement(R"(<workbook><workbookProtection/><calcPr calcId="1"/></workbook>)");
  readWorkbookSettings(chosenElements(bare), plain, none);
  EXPECT_EQ(plain.extra.dump(-1), "{}");
  EXPECT_TRUE(none.texts().empty());
}

}  // namespace
}  // namespace brivane::io
