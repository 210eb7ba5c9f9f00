// The attendance list: ten weekly meetings from the build day, each entry P, A or J from a drop-down
// list and coloured green, red or yellow, with each participant's attendances and rate.
#include <string>
#include <vector>

#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {
namespace {

// Builds the attendance sheet from one set of positions: column letters are derived from the
// constants and reused by the formulas, lists and colours. The table goes in first with blank
// meeting headers, the weekly dates then fill those headers, and the rows the table returns bound
// the lists and colour rules.
constexpr std::int32_t kMeetings = 10;
// Must stay one more than the number of columns pushed before the meetings, here two; otherwise
// dates and formulas miss the meeting columns.
constexpr std::int32_t kFirstMeetingColumn = 3;  // C
constexpr std::int32_t kHeaderRow = 5;

}  // namespace

void buildAsistencia(TemplateBook& book) {
  const double firstMeeting = dateSerial(book.date);
  const std::string firstMeetingColumn = core::columnLetters(kFirstMeetingColumn);
  // Inclusive, hence the minus one: 3 + 10 - 1 = 12, column L. The count then falls in M and the
  // rate in N.
  const std::string lastMeetingColumn = core::columnLetters(kFirstMeetingColumn + kMeetings - 1);
  const std::string countColumn = core::columnLetters(kFirstMeetingColumn + kMeetings);
  const std::string rateColumn = core::columnLetters(kFirstMeetingColumn + kMeetings + 1);

  TemplateSheet& sheet = book.addSheet("Asistencia");
  sheet.addTitle("Lista de asistencia", rateColumn, TitleRow{1, 32});
  sheet.addSubtitle("[Curso o actividad] · [Docente o responsable]", rateColumn, TitleRow{2, 0});
  sheet.addNote("A3", "P = presente · A = ausente · J = justificado");

  std::vector<TableColumn> columns = {TableColumn::of("N.º", "center", 46),
                                      TableColumn::of("Participante", "text", 220)};
  for (std::int32_t i = 0; i < kMeetings; ++i) {
    TableColumn meeting = TableColumn::of("", "center", 50);
    meeting.headerStyle = StyleRef::named("cabeceraFecha");
    columns.push_back(std::move(meeting));
  }
  const std::string headerRow = std::to_string(kHeaderRow);
  // Counts P alone, so A and J add nothing: P, A, J, P gives 2, and with ten dated headers a rate
  // of 20 %.
  columns.push_back(TableColumn::of("Asistencias", "int", 90,
                                    "=CONTAR.SI(" + firstMeetingColumn + "{r}:" + lastMeetingColumn + "{r};\"P\")"));
  // The rate counts the dated meeting headers, so a column whose date is cleared stops counting.
  columns.push_back(TableColumn::of("%", "pct0", 70,
                                    "=SI.ERROR(" + countColumn + "{r}/CONTARA($" + firstMeetingColumn + "$" +
                                        headerRow + ":$" + lastMeetingColumn + "$" + headerRow + ");0)"));

  // Entries fill the columns from C onwards and may be fewer than the meetings; more than ten
  // would run into the count column.
  const auto participant = [](double number, const char* name, std::vector<const char*> entries) {
    std::vector<CellSpec> specs{CellSpec::ofNumber(number), CellSpec::ofText(name)};
    for (const char* entry : entries) specs.push_back(CellSpec::ofText(entry));
    return specs;
  };
  const std::vector<std::vector<CellSpec>> rows = {
      participant(1, "Alonso, Irene", {"P", "P", "P", "A"}),
      participant(2, "Blanco, Tomás", {"P", "A", "J", "P"}),
      participant(3, "Campos, Sofía", {"P", "P", "P", "P"}),
      participant(4, "Duarte, Bruno", {"A", "P", "P", "P"}),
      participant(5, "[Participante]", {}),
  };
  const TableResult table = sheet.addTable(kHeaderRow, columns, rows, TableOptions{"A", 7, "", "", 22});

  // Weekly steps: i = 9 puts the first date plus 63 days in L5.
  for (std::int32_t i = 0; i < kMeetings; ++i) {
    sheet.setCell(cellAddress(kHeaderRow, kFirstMeetingColumn + i), "d", core::Json(firstMeeting + 7 * i), core::Json(),
                  StyleRef::named("cabeceraFecha"));
  }
  const std::string entries =
      addressAt(firstMeetingColumn, table.firstRow) + ":" + addressAt(lastMeetingColumn, table.lastRow);
  sheet.addListValidation({entries}, {"P", "A", "J"}, InputPrompt{});
  // The last argument picks the colour: 1 red, 2 yellow, 0 green. A cell matches at most one rule,
  // so their order does not matter.
  sheet.addCellIsRule({entries}, core::Json("A"), 1);
  sheet.addCellIsRule({entries}, core::Json("J"), 2);
  sheet.addCellIsRule({entries}, core::Json("P"), 0);
  sheet.setFreeze(kHeaderRow, 2);
}

}  // namespace brivane::templates
