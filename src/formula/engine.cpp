// The recalculation engine: registration of formula cells, recalculation in dependency order with the
// circular error for cycles, typed input, and the changed-cell list with one "cells:changed" per sheet.
#include "formula/engine.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "formula/evaluator.h"
#include "formula/input.h"
#include "formula/names.h"
#include "formula/parser.h"
#include "formula/recalc_progress.h"
#include "formula/tree_sharing.h"
#include "model/a1.h"
#include "model/date_serial.h"
#include "model/workbook.h"
#include "model/workbook_settings.h"

namespace brivane::formula {

namespace {

bool hasFormula(const model::Cell& cell) { return cell.formula && !cell.formula->empty(); }

// The value a file computed for a formula cell, if it holds one.
bool holdsValue(const model::Cell& cell) { return !std::holds_alternative<std::monostate>(cell.value); }

// The formula text lives behind a pointer of its own; reading it for every cell of a recalculation costs
// a cache miss per cell. A registered cell's text was not empty when it was registered, and edits by
// other means are not the engine's to see, so the pointer is enough for it.
bool hasFormula(const model::Cell& cell, bool registered) {
  return registered ? static_cast<bool>(cell.formula) : hasFormula(cell);
}

// A result as the type and value its cell stores: what toCellResult and cellPatchFromResult make of the
// Value, without building a patch. Results are written through the store, which keeps a formula cell in
// its compact record, and are announced together in one "cells:changed" per sheet.
std::pair<model::CellType, model::CellValue> storedResult(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Number:
      if (std::isfinite(value.number())) return {model::CellType::Number, value.number()};
      break;
    case ValueKind::Blank:
    case ValueKind::Missing:
      return {model::CellType::Number, 0.0};
    case ValueKind::Boolean:
      return {model::CellType::Boolean, value.boolean()};
    case ValueKind::Text:
      return {model::CellType::Text, model::CellValue(std::in_place_index<3>, value.text())};
    default: break;
  }
  model::CellPatch patch = cellPatchFromResult(toCellResult(value));  // errors, ranges, non-finite numbers
  return {*patch.type, std::move(*patch.value)};
}

void writeResult(model::Sheet& sheet, CellId id, const Value& value) {
  auto [type, stored] = storedResult(value);
  sheet.cells.assignValue(DependencyGraph::rowOf(id), DependencyGraph::colOf(id), type, std::move(stored));
}

std::string_view formulaBody(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

}  // namespace

// ---- free functions ----

std::string cellAddressText(std::int32_t row, std::int32_t col) {
  return core::columnLetters(col) + std::to_string(row);
}

model::CellPatch errorCellPatch(ErrorCode code) {
  model::CellPatch patch;
  patch.type = model::CellType::Error;
  patch.value = model::CellValue(std::in_place_index<3>, std::string(errorText(code)));
  return patch;
}

model::CellPatch cellPatchFromResult(const CellResult& result) {
  model::CellPatch patch;
  switch (result.kind) {
    case kResultNumber:
      patch.type = model::CellType::Number;
      patch.value = result.number;
      break;
    case kResultText:
      patch.type = model::CellType::Text;
      patch.value = model::CellValue(std::in_place_index<3>, result.text);
      break;
    case kResultBoolean:
      patch.type = model::CellType::Boolean;
      patch.value = result.boolean;
      break;
    default: return errorCellPatch(result.error);
  }
  return patch;
}

bool isVolatileFormula(const Node& tree, model::Workbook& workbook, const model::Sheet* sheet,
                       NameDefinitions* definitions) {
  if (definitions != nullptr) return definitions->reachesVolatile(&workbook, sheet, tree);
  NameDefinitions own;
  return own.reachesVolatile(&workbook, sheet, tree);
}

// ---- registration ----

Engine::Engine(model::Workbook& workbook) : workbook_(workbook) { rebuild(); }

Engine::~Engine() = default;

void Engine::forgetFormula(CellId id) {
  trees_.forget(id);
  volatileCells_.erase(id);
  kept_.erase(id);
}

void Engine::rebuild() {
  nameCache_.clear();  // the names may have changed with the cells
  // Everything registered is forgotten at once, and each sheet then registers its formulas with nothing
  // of its own to look for: forgetting sheet by sheet would walk every formula of the workbook once
  // for each sheet, and a first build has nothing to forget.
  graph_.clear();
  trees_.clear();
  volatileCells_.clear();
  kept_.clear();
  arrayAnchors_.clear();
  // A sheet id that two sheets share names the first of them (as findSheetById finds it), registered once.
  const std::vector<model::Sheet*> sheets = workbook_.sheets();
  std::unordered_set<std::string_view> registered;
  registered.reserve(sheets.size());
  for (model::Sheet* sheet : sheets) {
    if (registered.insert(sheet->id).second) rebuildSheet(*sheet);
  }
}

void Engine::rebuildSheet(model::Sheet& target) {
  model::Sheet* sheet = &target;
  keepArrayFormulas(*sheet);
  std::size_t formulaCells = 0;
  sheet->peekEachFormulaCell([&](std::int32_t, std::int32_t, const model::Cell&) { ++formulaCells; });
  graph_.reserve(formulaCells);
  trees_.reserve(formulaCells);
  TreeSharing sharing;
  ComputabilityCheck computability(workbook_, sheet, &nameCache_.definitions());
  const bool asDisplayed = model::precisionAsDisplayed(workbook_);
  sheet->peekEachFormulaCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (!hasFormula(cell)) return;
    const auto id = graph_.idOf(sheet->id, row, col);
    if (!id || (!kept_.empty() && kept_.contains(*id))) return;
    // A formula the engine cannot compute keeps the value its file holds; without one it is computed
    // like any other, and ends in the error that gives.
    const auto keep = [&](Uncomputable reason) {
      if (reason == Uncomputable::None || !holdsValue(cell)) return false;
      *kept_.tryEmplace(*id).first = reason;
      return true;
    };
    // Values rounded as they are shown are the file program's alone.
    if (asDisplayed && keep(Uncomputable::AsDisplayed)) return;
    const std::optional<TreeSharing::Shared> shared = sharing.find(formulaBody(*cell.formula), row, col);
    std::vector<RangeRef>& refs = sharing.references();  // the column's
    if (shared) {
      if (!shared->sameText) {
        collectFormulaReferences(workbook_, trees_.tree(shared->slot), *sheet, refs, shared->shift,
                                 &nameCache_.definitions());
      }
      trees_.share(*id, shared->slot, shared->shift);
      if (keep(shared->uncomputable)) return;
      graph_.addDependencies(*id, refs);
      if (shared->isVolatile) volatileCells_.tryEmplace(*id);
      return;
    }
    ParseFailure failure = ParseFailure::Syntax;
    std::optional<Node> tree = sharing.parse(&failure);
    if (!tree) {
      keep(unparsedFormula(formulaBody(*cell.formula), failure));
      return;  // otherwise its error comes when it is evaluated
    }
    collectFormulaReferences(workbook_, *tree, *sheet, refs, {}, &nameCache_.definitions());
    const Uncomputable reason = computability.check(*tree);
    const bool isVolatile = isVolatileFormula(*tree, workbook_, sheet, &nameCache_.definitions());
    sharing.remember(trees_.store(*id, std::move(*tree)), isVolatile, reason);
    if (keep(reason)) return;
    graph_.addDependencies(*id, refs);
    if (isVolatile) volatileCells_.tryEmplace(*id);
  });
}

void Engine::keepArrayFormulas(const model::Sheet& sheet) {
  if (sheet.arrayFormulas.kind() != core::Json::Kind::Object) return;
  model::Cell scratch;
  for (const auto& [address, range] : sheet.arrayFormulas.members()) {
    const std::optional<core::CellRef> anchor = core::tryParseCellRef(address);
    if (!anchor) continue;
    const auto id = graph_.idOf(sheet.id, anchor->row, anchor->col);
    if (!id) continue;
    arrayAnchors_.tryEmplace(*id);
    // Without a value from its file, an array formula is computed as an ordinary formula.
    const model::Cell* cell = sheet.peekCell(anchor->row, anchor->col, scratch);
    if (cell != nullptr && hasFormula(*cell) && holdsValue(*cell)) {
      *kept_.tryEmplace(*id).first = Uncomputable::ArrayFormula;
    }
  }
}

void Engine::dropArrayFormula(model::Sheet& sheet, std::int32_t row, std::int32_t col, CellId id) {
  if (!arrayAnchors_.erase(id) || sheet.arrayFormulas.kind() != core::Json::Kind::Object) return;
  auto& members = sheet.arrayFormulas.objectMembers();
  std::erase_if(members, [&](const auto& member) {
    const std::optional<core::CellRef> anchor = core::tryParseCellRef(member.first);
    return anchor && anchor->row == row && anchor->col == col;
  });
}

void Engine::setFormula(const CellKey& key, Node&& tree, model::Sheet& sheet) {
  if (const auto id = graph_.idOf(key.sheet, key.row, key.col)) setFormula(*id, std::move(tree), sheet);
}

void Engine::setFormula(CellId id, Node&& tree, model::Sheet& sheet) {
  kept_.erase(id);  // a formula set now is computed
  const std::vector<RangeRef> refs = collectFormulaReferences(workbook_, tree, sheet, &nameCache_.definitions());
  graph_.addDependencies(id, refs);
  if (isVolatileFormula(tree, workbook_, &sheet, &nameCache_.definitions())) volatileCells_.tryEmplace(id);
  trees_.store(id, std::move(tree));
}

void Engine::setClock(ClockFunction clock) { clock_ = clock ? std::move(clock) : model::systemClock(); }

ClockFunction Engine::clock() const { return clock_ ? clock_ : model::systemClock(); }

// ---- recalculation ----

Value Engine::evaluateCell(model::Sheet& sheet, CellId id, const model::Cell& cell, TreeStore::CellTree tree,
                           RecalcProgress& progress) {
  if (tree.tree == nullptr) {
    // A formula cell the engine never registered (written by other means): parsed now, not registered.
    ParseFailure failure = ParseFailure::Syntax;
    ParseResult parsed = parseFormula(formulaBody(*cell.formula), FormulaLocale::Spanish, &failure);
    // A formula nested past the limits is refused as evaluation past its depth is: it names nothing unknown.
    if (parsed.index() != 0) return failure == ParseFailure::TooNested ? ErrorCode::Value : ErrorCode::Name;
    tree.tree = &trees_.tree(trees_.store(id, std::move(std::get<0>(parsed))));
    tree.shift = ReferenceShift{};
  }
  WorkbookContext context(workbook_, &sheet, DependencyGraph::rowOf(id), DependencyGraph::colOf(id));
  const FunctionContext::ShiftScope shift(context, tree.shift);
  if (clock_) context.clockFunction = [clock = &clock_] { return (*clock)(); };
  context.setRangeCache(&rangeCache_);
  context.setReadWatch(&progress, progress.topAhead());
  context.setNameCache(&nameCache_);
  return evaluateToScalar(*tree.tree, context);
}

std::vector<Engine::SheetChanges> Engine::recalculateFrom(std::span<const CellId> seeds) {
  std::vector<CellId> start;
  start.reserve(volatileCells_.size() + seeds.size());
  volatileCells_.forEach([&](CellId id, const detail::Present&) { start.push_back(id); });
  std::sort(start.begin(), start.end(), [&](CellId a, CellId b) {
    const std::string& sa = graph_.sheetIdOf(a);
    const std::string& sb = graph_.sheetIdOf(b);
    if (sa != sb) return sa < sb;
    const std::int32_t ra = DependencyGraph::rowOf(a);
    const std::int32_t rb = DependencyGraph::rowOf(b);
    return ra != rb ? ra < rb : DependencyGraph::colOf(a) < DependencyGraph::colOf(b);
  });
  start.insert(start.end(), seeds.begin(), seeds.end());
  const DependencyGraph::IdPlan plan = graph_.evaluationOrder(start);

  // Sheets by the graph's interned index, looked up once; changes grouped by sheet in first appearance.
  constexpr std::uint32_t kUnknown = ~std::uint32_t{0};
  std::vector<model::Sheet*> sheets(graph_.sheetIndexCount(), nullptr);
  std::vector<std::uint8_t> resolved(graph_.sheetIndexCount(), 0);
  std::vector<std::uint32_t> changeSlot(graph_.sheetIndexCount(), kUnknown);
  std::vector<SheetChanges> changes;
  // With many sheets involved, a map of ids (to the first sheet that has each, as findSheetById
  // answers) replaces a search of the whole list for each of them.
  constexpr std::size_t kSearchedSheets = 8;
  std::size_t searches = 0;
  std::unordered_map<std::string_view, model::Sheet*> byId;
  const auto findSheet = [&](const std::string& sheetId) -> model::Sheet* {
    if (++searches <= kSearchedSheets) return workbook_.findSheetById(sheetId);
    if (byId.empty()) {
      for (model::Sheet* sheet : workbook_.sheets()) byId.try_emplace(sheet->id, sheet);
    }
    const auto found = byId.find(sheetId);
    return found != byId.end() ? found->second : nullptr;
  };
  rangeCache_.clear();
  nameCache_.clear();
  // A formula cell later in the order is still to change: rectangles holding one are not shared yet.
  RecalcProgress progress(graph_, plan);
  rangeCache_.setPending([&progress](const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
    return progress.laterInOrder(sheet, row, col);
  });
  const auto sheetOf = [&](CellId id) {
    const std::uint32_t sheetIndex = DependencyGraph::sheetIndexOf(id);
    if (resolved[sheetIndex] == 0) {
      sheets[sheetIndex] = findSheet(graph_.sheetIdOf(id));
      resolved[sheetIndex] = 1;
    }
    return sheets[sheetIndex];
  };
  model::Cell scratch;  // the cell being brought up to date, when its entry holds it
  for (std::size_t i = 0; i < plan.order.size(); ++i) {
    const CellId id = plan.order[i];
    model::Sheet* sheet = sheetOf(id);
    if (sheet == nullptr) continue;
    progress.setCurrent(i);
    // The cell, and whatever it reads at evaluation time that the order puts later, brought up to date.
    if (!progress.done(i)) {
      for (progress.begin(); !progress.empty();) {
        const std::size_t at = progress.top();
        const CellId atId = plan.order[at];
        model::Sheet* atSheet = at == i ? sheet : sheetOf(atId);
        const model::Cell* cell =
            (progress.done(at) || atSheet == nullptr)
                ? nullptr
                : atSheet->peekCell(DependencyGraph::rowOf(atId), DependencyGraph::colOf(atId), scratch);
        if (cell == nullptr) {
          progress.finishTop();
        } else if (plan.circular[at] != 0 || progress.topCircular()) {
          if (!hasFormula(*cell)) rangeCache_.clear();  // shared rectangles may hold this cell
          writeResult(*atSheet, atId, Value(ErrorCode::Circular));
          progress.finishTop();
        } else {
          const TreeStore::CellTree tree = trees_.find(atId);
          if (hasFormula(*cell, tree.tree != nullptr)) {
            progress.startAttempt();
            const Value value = evaluateCell(*atSheet, atId, *cell, tree, progress);
            if (progress.abandoned()) {
              progress.queueWanted();
              continue;
            }
            writeResult(*atSheet, atId, progress.topCircular() ? Value(ErrorCode::Circular) : value);
          }
          progress.finishTop();
        }
      }
    }
    const std::uint32_t sheetIndex = DependencyGraph::sheetIndexOf(id);
    if (changeSlot[sheetIndex] == kUnknown) {
      changeSlot[sheetIndex] = static_cast<std::uint32_t>(changes.size());
      changes.push_back(SheetChanges{sheetIndex, {}});
      if (changes.size() == 1) changes.back().cells.reserve(plan.order.size() - i);
    }
    changes[changeSlot[sheetIndex]].cells.push_back(id);
  }
  rangeCache_.clear();
  nameCache_.clear();
  rangeCache_.setPending(nullptr);
  return changes;
}

std::vector<std::string> Engine::publishChanges(std::vector<SheetChanges> changes, std::string_view current,
                                                std::optional<CellId> edited, bool wanted) {
  if (edited) {
    auto entry = std::find_if(changes.begin(), changes.end(),
                              [&](const SheetChanges& c) { return graph_.sheetIdAt(c.sheet) == current; });
    if (entry == changes.end()) {
      changes.push_back(SheetChanges{DependencyGraph::sheetIndexOf(*edited), {*edited}});
    } else if (std::find(entry->cells.begin(), entry->cells.end(), *edited) == entry->cells.end()) {
      entry->cells.push_back(*edited);
    }
  }
  std::vector<std::string> result;
  model::EventBus* bus = workbook_.bus.get();
  const bool announce = bus != nullptr && bus->delivers("cells:changed");
  if (!wanted && !announce) return result;
  if (wanted) {
    std::size_t total = 0;
    for (const SheetChanges& entry : changes) total += entry.cells.size();
    result.reserve(total);
  }
  for (const SheetChanges& entry : changes) {
    // The recalculation order names every cell once, so the addresses need no further deduplication.
    const std::string& sheetId = graph_.sheetIdAt(entry.sheet);
    const bool here = sheetId == current;
    std::vector<std::string> addresses;  // for the event, only when somebody listens
    if (announce) addresses.reserve(entry.cells.size());
    for (const CellId id : entry.cells) {
      std::string address = cellAddressText(DependencyGraph::rowOf(id), DependencyGraph::colOf(id));
      if (wanted) result.push_back(here ? address : sheetId + "!" + address);
      if (announce) addresses.push_back(std::move(address));
    }
    if (announce) bus->emitCellsChanged(sheetId, std::move(addresses));
  }
  return result;
}

std::vector<CellId> Engine::allFormulaCells() const {
  std::vector<CellId> seeds;
  seeds.reserve(trees_.size());
  for (const model::Sheet* sheet : workbook_.sheets()) {
    sheet->peekEachFormulaCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      if (!hasFormula(cell)) return;
      const auto id = graph_.idOf(sheet->id, row, col);
      if (id && (kept_.empty() || !kept_.contains(*id))) seeds.push_back(*id);
    });
  }
  return seeds;
}

std::vector<KeptFormula> Engine::keptFormulas() const {
  std::vector<KeptFormula> kept;
  kept.reserve(kept_.size());
  kept_.forEach([&](CellId id, Uncomputable reason) {
    kept.push_back({graph_.sheetIdOf(id), DependencyGraph::rowOf(id), DependencyGraph::colOf(id), reason});
  });
  std::unordered_map<std::string_view, std::size_t> position;
  for (const model::Sheet* sheet : workbook_.sheets()) position.try_emplace(sheet->id, position.size());
  const auto place = [&](const KeptFormula& k) {
    const auto found = position.find(k.sheetId);
    return std::tuple(found != position.end() ? found->second : position.size(), k.row, k.col);
  };
  std::sort(kept.begin(), kept.end(), [&](const KeptFormula& a, const KeptFormula& b) { return place(a) < place(b); });
  return kept;
}

std::vector<std::string> Engine::recalculateAll() {
  const std::string current = workbook_.activeSheetId.value_or(std::string());
  return publishChanges(recalculateFrom(allFormulaCells()), current, std::nullopt);
}

void Engine::recalculateAllUnlisted() {
  const std::string current = workbook_.activeSheetId.value_or(std::string());
  publishChanges(recalculateFrom(allFormulaCells()), current, std::nullopt, false);
}

// ---- input ----

std::optional<std::string> Engine::applyInput(model::Sheet& sheet, std::int32_t row, std::int32_t col,
                                              std::optional<CellId> id, const model::CellValue* input) {
  model::Cell scratch;
  const model::Cell* existing = sheet.peekCell(row, col, scratch);
  const std::int32_t style = existing != nullptr ? existing->styleIndex : 0;
  const InputInterpretation interpretation = interpretCellValue(input, clock_ ? clock_ : model::systemClock());
  if (!id) {
    // Nothing can be stored outside the sheet: the model refuses non-empty input with std::out_of_range.
    if (interpretation.kind != kInputEmpty) model::CellStore::checkPosition(row, col);
    return std::nullopt;
  }
  // The array formula is dropped first: whether there was one is asked of the list of anchors.
  if (!arrayAnchors_.empty()) dropArrayFormula(sheet, row, col, *id);
  forgetFormula(*id);
  switch (interpretation.kind) {
    case kInputEmpty:
      graph_.removeCell(*id);
      if (existing == nullptr) return std::nullopt;
      if (style != 0) {
        sheet.setCell(row, col, model::Cell{model::CellType::Text, {}, {}, style});
      } else {
        sheet.eraseCell(row, col);
      }
      return std::nullopt;
    case kInputFormula: {
      const std::string& text = interpretation.formula;
      ParseResult parsed = parseFormula(std::string_view(text).substr(1), FormulaLocale::Spanish);
      if (parsed.index() != 0) {
        graph_.removeCell(*id);
        sheet.setCell(row, col, model::Cell::text(text, style));
        return std::move(std::get<1>(parsed));
      }
      sheet.setCell(row, col, model::Cell{model::CellType::Number, {}, text, style});
      Node& tree = std::get<0>(parsed);
      const std::optional<std::string> format = inferNumberFormat(tree);
      setFormula(*id, std::move(tree), sheet);
      if (format) applyNumberFormat(sheet, row, col, *format);
      return std::nullopt;
    }
    default:
      graph_.removeCell(*id);
      sheet.setCell(row, col, model::Cell{interpretation.type, interpretation.value, {}, style});
      if (interpretation.numberFormat) applyNumberFormat(sheet, row, col, *interpretation.numberFormat);
      return std::nullopt;
  }
}

EvalResult Engine::setCellInput(model::Sheet& sheet, std::int32_t row, std::int32_t col,
                                const model::CellValue* input) {
  const std::optional<CellId> id = graph_.idOf(sheet.id, row, col);
  EvalResult result;
  result.error = applyInput(sheet, row, col, id, input);
  std::vector<CellId> seeds;
  if (id) seeds.push_back(*id);
  result.changed = publishChanges(recalculateFrom(seeds), sheet.id, id);
  model::Cell scratch;
  if (const model::Cell* cell = sheet.peekCell(row, col, scratch)) result.cell = *cell;
  return result;
}

}  // namespace brivane::formula
