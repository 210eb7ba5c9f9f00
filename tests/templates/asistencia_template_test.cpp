// The attendance list. Serials of the build days come from python3's datetime (build_days.h).
#include <gtest/gtest.h>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// Checks the attendance list both as its builder stores it and as the recalculated workbook shows
// it. The fixture tests read a build for 15 March 2025, covering layout, entries, the drop-down
// and colour rules, and then the counts. The last test builds the sheet anew for each of the build
// days and compares it with a March build. The ten columns named here hold one weekly meeting
// apiece, with its date in row 5 and the marks in rows 6 to 17, and both the header check and the
// list of date cells walk them in this order.
const char* const kMeetingColumns[] = {"C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};

// The leading :: is needed: inside brivane::templates a bare testing names the project's helper
// namespace, not GoogleTest's.
class Asistencia : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildAsistencia, "asistencia", TemplateDate{2025, 3, 15}};
};

TEST_F(Asistencia, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Asistencia");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Lista de asistencia");
  EXPECT_EQ(built.cell("A2").value.stringValue(), "[Curso o actividad] · [Docente o responsable]");
  EXPECT_EQ(built.cell("A3").value.stringValue(), "P = presente · A = ausente · J = justificado");
  EXPECT_EQ(built.cell("A3").style, built.preset("nota"));
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:N1", "A2:N2"}));
  EXPECT_EQ(sheet.colWidths.dump(-1),
            R"({"A":46,"B":220,"C":50,"D":50,"E":50,"F":50,"G":50,"H":50,"I":50,"J":50,"K":50,"L":50,)"
            R"("M":90,"N":70})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":32,"5":22})");
  EXPECT_EQ(sheet.freezeRows, 5);
  EXPECT_EQ(sheet.freezeCols, 2);
  EXPECT_TRUE(built.book.charts.empty());

  EXPECT_EQ(built.cell("A5").value.stringValue(), "N.º");
  EXPECT_EQ(built.cell("B5").value.stringValue(), "Participante");
  EXPECT_EQ(built.cell("M5").value.stringValue(), "Asistencias");
  EXPECT_EQ(built.cell("N5").value.stringValue(), "%");
  EXPECT_EQ(built.cell("N5").style, built.preset("cabecera"));
  for (int i = 0; i < 10; ++i) {
    const std::string address = std::string(kMeetingColumns[i]) + "5";
    const TemplateCell& meeting = built.cell(address.c_str());
    EXPECT_EQ(meeting.type, "d") << address;
    // Meetings lie seven days apart, starting from the build day: C5 holds 45731, D5 holds 45738
    // and L5 holds 45731 + 7 * 9 = 45794.
    EXPECT_EQ(meeting.value.asNumber(0), 45731 + 7 * i) << address;
    EXPECT_EQ(meeting.style, built.preset("cabeceraFecha")) << address;
  }
  EXPECT_EQ(built.cell("L5").value.asNumber(0), 45794);
  // No total row.
  EXPECT_EQ(built.sheet().findCell("A18"), nullptr);
  EXPECT_EQ(built.sheet().findCell("M18"), nullptr);
}

TEST_F(Asistencia, Entries) {
  EXPECT_EQ(built.cell("A6").value.asNumber(0), 1);
  EXPECT_EQ(built.cell("A6").style, built.preset("centro"));
  EXPECT_EQ(built.cell("B9").value.stringValue(), "Duarte, Bruno");
  EXPECT_EQ(built.cell("B10").value.stringValue(), "[Participante]");
  EXPECT_EQ(built.cell("E7").value.stringValue(), "J");
  EXPECT_EQ(built.cell("E7").style, built.preset("centro"));
  // Meetings without a sample entry are empty centred boxes.
  for (const char* address : {"G6", "L9", "C10", "L17"}) {
    // These boxes are stored for their look alone, so the value is null while the style is still
    // the centred preset.
    EXPECT_EQ(built.cell(address).value.kind(), Json::Kind::Null) << address;
    EXPECT_EQ(built.cell(address).style, built.preset("centro")) << address;
  }
  EXPECT_EQ(built.cell("M6").formula.stringValue(), R"(=CONTAR.SI(C6:L6;"P"))");
  EXPECT_EQ(built.cell("M17").formula.stringValue(), R"(=CONTAR.SI(C17:L17;"P"))");
  EXPECT_EQ(built.cell("M17").style, built.preset("entero"));
  // The divisor counts the dates in the header, not the marks in the row. A participant with no
  // marks therefore gets 0 / 10 = 0, and the $ signs keep C5:L5 fixed while M6 moves down with the
  // row.
  EXPECT_EQ(built.cell("N6").formula.stringValue(), "=SI.ERROR(M6/CONTARA($C$5:$L$5);0)");
  EXPECT_EQ(built.cell("N17").style, built.preset("pct0"));
}

TEST_F(Asistencia, ListAndColours) {
  const Json& lists = built.sheet().dataValidations;
  // ASSERT rather than EXPECT, because the next check reads entry 0 and must not run on an empty
  // list.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.at(0).dump(-1),
            R"({"ranges":["C6:L17"],"rule":{"type":"list","list":["P","A","J"],"ignoreBlank":true,)"
            R"("showDropdown":true,"showInput":false,"inputTitle":"","inputMessage":"","showError":true,)"
            R"("errorStyle":"stop","errorTitle":"Valor no válido",)"
            R"("errorMessage":"Selecciona un valor de la lista: P, A, J."}})");
  const Json& rules = built.sheet().conditionalFormats;
  // The three rules test for different letters, so a mark matches at most one of them and their
  // priorities never compete.
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules.at(0).dump(-1),
            R"({"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["C6:L17"],"values":["A"],)"
            R"("format":{"fill":"#FFC7CE","fontColor":"#9C0006"}})");
  EXPECT_EQ(rules.at(1).dump(-1),
            R"({"id":"cf2","priority":2,"type":"cellIs","operator":"eq","ranges":["C6:L17"],"values":["J"],)"
            R"("format":{"fill":"#FFEB9C","fontColor":"#9C5700"}})");
  EXPECT_EQ(rules.at(2).dump(-1),
            R"({"id":"cf3","priority":3,"type":"cellIs","operator":"eq","ranges":["C6:L17"],"values":["P"],)"
            R"("format":{"fill":"#C6EFCE","fontColor":"#006100"}})");
}

TEST_F(Asistencia, RecalculatedCounts) {
  // Counts of P for rows 6 to 10. Row 10 is the first placeholder participant and has no marks,
  // hence the 0.
  const double counts[] = {3, 2, 4, 3, 0};
  for (int i = 0; i < 5; ++i) {
    const std::string r = std::to_string(6 + i);
    EXPECT_DOUBLE_EQ(built.number(("M" + r).c_str()), counts[i]) << r;
    // Ten meetings make each P worth 0.1, so row 6 with 3 gives 0.3. The tolerance absorbs the
    // rounding of the division.
    EXPECT_NEAR(built.number(("N" + r).c_str()), counts[i] / 10, 1e-12) << r;
  }
  EXPECT_DOUBLE_EQ(built.number("M17"), 0);
  EXPECT_DOUBLE_EQ(built.number("N17"), 0);
}

// The first meeting is the build day itself, not the Monday of its week; nothing else follows the day.
TEST(AsistenciaBuildDays, MeetingsStartOnTheBuildDay) {
  // The addresses C5 to L5, which are left out of both dumps below because they are the only cells
  // allowed to differ between build days.
  std::vector<std::string> dated;
  for (const char* column : kMeetingColumns) dated.push_back(std::string(column) + "5");
  BuiltTemplate reference{&buildAsistencia, "asistencia", TemplateDate{2025, 3, 15}};
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildAsistencia, "asistencia", day.date};
    for (int i = 0; i < 10; ++i) {
      // Plain serial arithmetic carries the series over month and year ends: built on 31 December
      // 2025, C5 is 46022 and L5 is 46085.
      EXPECT_EQ(built.cell(dated[i].c_str()).value.asNumber(0), day.serial + 7 * i) << day << ' ' << dated[i];
    }
    // Comparing whole dumps catches a dependence on the date anywhere else in the sheet, including
    // widths, merges and rules.
    EXPECT_EQ(testing::dumpWithout(built.sheet(), dated), testing::dumpWithout(reference.sheet(), dated)) << day;
    // Row 8 has 4 marks of P over 10 header dates, so its share stays 0.4 whichever dates the
    // header holds.
    EXPECT_NEAR(built.number("N8"), 0.4, 1e-12) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
