// The in-memory document: metadata, the sheets it owns in tab order, the active sheet, the workbook-level
// JSON slots and the bus on which the model announces its changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/event_bus.h"
#include "model/kept_part_source.h"
#include "model/sheet.h"
#include "model/sheet_name_index.h"

namespace brivane::model {

class Workbook {
 public:
  explicit Workbook(std::string name);
  Workbook(Workbook&&) noexcept = default;
  Workbook& operator=(Workbook&&) noexcept = default;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  std::string name;
  std::string locale = "es-ES";
  std::string createdAt;
  std::string modifiedAt;
  core::Json charts = core::Json::array();
  core::Json definedNames = core::Json::object();
  core::Json extra = core::Json::object();
  std::optional<std::string> activeSheetId;
  // The bytes of the parts the kept members name without holding them; null when they name none.
  std::shared_ptr<const KeptPartSource> keptSource;
  // Declared before the sheets: they hold its address and are destroyed first.
  std::unique_ptr<EventBus> bus;
  // The number behind the last generated id; ids read from files raise it.
  std::uint64_t sheetIdCounter = 0;

  // Validates the name (or generates "HojaN" without one), appends the sheet, makes it active when no
  // sheet is, and publishes "sheets:changed".
  core::Result<Sheet*> addSheet(std::optional<std::string_view> name = std::nullopt);
  // Takes a sheet built by a reader as it is; only a missing or repeated id is replaced.
  Sheet* adoptSheet(std::unique_ptr<Sheet> sheet);
  // adoptSheet for each sheet in order, in time linear in the number of sheets.
  void adoptSheets(std::vector<std::unique_ptr<Sheet>> sheets);
  Sheet* insertSheet(std::unique_ptr<Sheet> sheet, std::size_t index);

  Sheet* sheetAt(std::size_t index) const;
  std::vector<Sheet*> sheets() const;
  std::size_t sheetCount() const { return sheets_.size(); }
  Sheet* findSheetById(std::string_view id) const;
  // The sheet a name asked for names (a reference, a defined name, a rule, a print area, --sheet): the
  // first in tab order whose name is the name as asked, regardless of case; only when none is, the first
  // whose name is the name asked without the blanks around it. Every look-up by name comes here.
  Sheet* findSheetByName(std::string_view name) const;
  std::optional<std::size_t> indexOfSheet(std::string_view id) const;
  Sheet* activeSheet() const;
  core::Result<void> setActiveSheet(std::string_view id);

  // "s" and the next number; never an id a sheet already has.
  std::string nextSheetId();
  void noteSheetId(std::string_view id);
  // The name as it will be stored (trimmed), or the reason it cannot be used. The sheet whose id is
  // exceptId (when not empty) is left out of the duplicate test.
  core::Result<std::string> validateSheetName(std::string_view name, std::string_view exceptId) const;

 private:
  std::vector<std::unique_ptr<Sheet>> sheets_;
  mutable SheetNameIndex names_;  // one workbook, one thread: look-ups may build it
};

// Whether `name` names `sheet`: the workbook's findSheetByName finds it; for a sheet in no workbook,
// as the look-up of a workbook of that sheet alone would.
bool namesSheet(std::string_view name, const Sheet& sheet, const Workbook* workbook);

// A workbook with the sheets "Hoja1", "Hoja2", "Hoja3", the first one active.
Workbook makeBlankWorkbook(std::string name);

// Lower-cased code point by code point.
std::string foldSheetName(std::string_view text);
// Without leading and trailing Unicode spaces.
std::string trimSheetName(std::string_view text);

}  // namespace brivane::model
