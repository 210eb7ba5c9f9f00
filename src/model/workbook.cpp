/*
 * Owns a workbook's sheets, keeping their ids distinct and their names findable. addSheet
 * validates or makes up a name, picks an id and announces the change; adoptSheet and adoptSheets
 * take sheets the caller has built, replace missing or repeated ids and leave names as they are.
 * Both ways end in insertSheet, which links the sheet to the event bus and updates names_. Names
 * are compared in folded form, so case makes no difference, and sheetIdCounter only rises, so new
 * ids continue after those already noted.
 */
#include "model/workbook.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "core/ascii.h"
#include "core/local_time.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "model/workbook_settings.h"

namespace brivane::model {
namespace {

std::u32string trimmedPoints(std::string_view text) {
  std::u32string points = core::utf8ToUtf32(text);
  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && core::isUnicodeSpace(points[begin])) ++begin;
  while (end > begin && core::isUnicodeSpace(points[end - 1])) --end;
  return points.substr(begin, end - begin);
}

std::string sheetIdText(std::uint64_t number) {
  std::string id = "s";
  id += std::to_string(number);
  return id;
}

std::string foldPoints(const std::u32string& points) { return core::utf32ToUtf8(core::toLowerU32(points)); }

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// foldSheetName, a name of ASCII alone without decoding it.
std::string foldName(std::string_view text) {
  return isAscii(text) ? core::asciiLowered(text) : foldPoints(core::utf8ToUtf32(text));
}

// foldSheetName of trimSheetName, the same way.
std::string foldTrimmed(std::string_view text) {
  if (!isAscii(text)) return foldPoints(trimmedPoints(text));
  const auto space = [](char c) { return core::isUnicodeSpace(static_cast<unsigned char>(c)); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return core::asciiLowered(text);
}

// The one rule by which a name asked for finds its sheet, `first` giving the first sheet (in tab order)
// of a folded name: the name as it is asked, blanks at its edges included, since a file may keep a
// sheet's name so ('Datos '!A1); only when no sheet has that name, the name without those blanks.
template <class First>
auto sheetNamed(std::string_view name, const First& first) -> decltype(first(std::string())) {
  const std::string folded = foldName(name);
  if (auto* exact = first(folded)) return exact;
  const std::string trimmed = foldTrimmed(name);
  // Equal lengths mean that no blank was removed, so a second search would repeat the first. "
  // Datos " folds to 7 bytes and trims to 5, so it is looked up again as "datos".
  return trimmed.size() == folded.size() ? nullptr : first(trimmed);
}

// "s" and the number after `counter` that `taken` does not refuse, raising the counter to it.
template <class Taken>
std::string nextFreeSheetId(std::uint64_t& counter, const Taken& taken) {
  while (counter < std::numeric_limits<std::uint64_t>::max()) {
    // From counter 3 with "s4" in use, the result is "s5" and the counter stays at 5, so the next
    // call starts beyond it.
    ++counter;
    std::string id = sheetIdText(counter);
    if (!taken(id)) return id;
  }
  // The counter has reached the largest number (a file can carry such an id): rather than wrap around,
  // take the smallest number no sheet uses. There are fewer sheets than numbers, so this ends.
  for (std::uint64_t n = 1;; ++n) {
    std::string id = sheetIdText(n);
    if (!taken(id)) return id;
  }
}

}  // namespace

std::string foldSheetName(std::string_view text) { return foldName(text); }

std::string trimSheetName(std::string_view text) { return core::utf32ToUtf8(trimmedPoints(text)); }

// The bus is held by pointer so that its address, which insertSheet gives to each sheet, stays the
// same when the workbook is moved.
Workbook::Workbook(std::string name)
    : name(std::move(name)), createdAt(core::utcTimestamp()), modifiedAt(createdAt), bus(std::make_unique<EventBus>()) {}

Workbook makeBlankWorkbook(std::string name) {
  Workbook workbook(std::move(name));
  for (const char* sheetName : {"Hoja1", "Hoja2", "Hoja3"}) (void)workbook.addSheet(sheetName);
  if (workbook.sheetCount() > 0) workbook.activeSheetId = workbook.sheetAt(0)->id;
  return workbook;
}

std::string Workbook::nextSheetId() {
  return nextFreeSheetId(sheetIdCounter, [&](const std::string& id) { return findSheetById(id) != nullptr; });
}

// Raises the counter to the number of an id such as "s12", so that nextSheetId continues with
// "s13". Ids of another form, such as "s12a", are ignored, as they cannot clash with generated
// ones.
void Workbook::noteSheetId(std::string_view id) {
  if (id.size() < 2 || id.front() != 's') return;
  std::uint64_t value = 0;
  for (char c : id.substr(1)) {
    if (c < '0' || c > '9') return;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap around silently and give a
    // wrong number.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return;  // does not fit in 64 bits
    value = value * 10 + digit;
  }
  if (value > sheetIdCounter) sheetIdCounter = value;
}

// On success the result is the trimmed name, which is the one to store. exceptId leaves one sheet
// out of the duplicate check, so that a sheet can be given its own name again or in another case;
// empty leaves none out.
core::Result<std::string> Workbook::validateSheetName(std::string_view name, std::string_view exceptId) const {
  using R = core::Result<std::string>;
  const std::u32string points = trimmedPoints(name);
  if (points.empty()) return R::failure("El nombre de la hoja no puede estar vacío");
  // Counted in UTF-16 units, so a character beyond U+FFFF counts twice: 16 of them make 32 and are
  // refused.
  if (core::utf16Length(points) > 31) return R::failure("El nombre de la hoja no puede superar 31 caracteres");
  for (char32_t c : points) {
    if (c == U'\\' || c == U'/' || c == U'?' || c == U'*' || c == U'[' || c == U']' || c == U':') {
      return R::failure("El nombre de la hoja contiene caracteres no permitidos: \\ / ? * [ ] :");
    }
  }
  if (points.front() == U'\'' || points.back() == U'\'') {
    return R::failure("El nombre de la hoja no puede empezar ni terminar con un apóstrofo");
  }
  const std::string folded = foldPoints(points);
  // The folded form is compared, so "HISTORY" is refused as well.
  if (folded == "history") return R::failure("El nombre de hoja \"History\" está reservado");
  std::string trimmed = core::utf32ToUtf8(points);
  const Sheet* same = names_.find(folded, sheets_);
  // The first sheet of that name may be the one left out: another after it would count.
  if (same != nullptr && !exceptId.empty() && same->id == exceptId) {
    same = nullptr;
    for (const auto& sheet : sheets_) {
      if (sheet->id != exceptId && foldSheetName(sheet->name) == folded) {
        same = sheet.get();
        break;
      }
    }
  }
  if (same != nullptr) return R::failure("Ya existe una hoja llamada \"" + trimmed + "\"");
  return R::success(std::move(trimmed));
}

core::Result<Sheet*> Workbook::addSheet(std::optional<std::string_view> name) {
  std::string sheetName;
  if (name) {
    auto valid = validateSheetName(*name, "");
    if (!valid.ok()) return core::Result<Sheet*>::failure(std::move(valid).message());
    sheetName = std::move(valid).value();
  } else {
    // Starts at the sheet count plus one and skips names in use: with "Hoja1" and "Hoja3" present,
    // n = 3 is taken and the new sheet becomes "Hoja4". The search text is in lower case because
    // names_ is asked for folded names.
    for (std::size_t n = sheets_.size() + 1;; ++n) {
      if (names_.find("hoja" + std::to_string(n), sheets_) == nullptr) {
        sheetName = "Hoja" + std::to_string(n);
        break;
      }
    }
  }
  Sheet* sheet = insertSheet(std::make_unique<Sheet>(nextSheetId(), std::move(sheetName)), sheets_.size());
  if (!activeSheetId) activeSheetId = sheet->id;
  bus->emitSheetsChanged();
  return core::Result<Sheet*>::success(sheet);
}

Sheet* Workbook::adoptSheet(std::unique_ptr<Sheet> sheet) {
  if (!sheet) throw std::invalid_argument("Workbook::adoptSheet: null sheet");
  // An id already in use is replaced rather than refused, so the caller must read the id back from
  // the returned sheet.
  if (sheet->id.empty() || findSheetById(sheet->id) != nullptr) sheet->id = nextSheetId();
  noteSheetId(sheet->id);
  return insertSheet(std::move(sheet), sheets_.size());
}

void Workbook::adoptSheets(std::vector<std::unique_ptr<Sheet>> sheets) {
  // All pointers are tested before the first sheet moves in, so a null one leaves the workbook
  // unchanged.
  for (const auto& sheet : sheets) {
    if (!sheet) throw std::invalid_argument("Workbook::adoptSheet: null sheet");
  }
  // The ids held, kept up to date as sheets arrive, answer what findSheetById would.
  std::unordered_set<std::string> held;
  held.reserve(sheets_.size() + sheets.size());
  for (const auto& sheet : sheets_) held.insert(sheet->id);
  const auto taken = [&](const std::string& id) { return held.count(id) != 0; };
  sheets_.reserve(sheets_.size() + sheets.size());
  for (auto& sheet : sheets) {
    if (sheet->id.empty() || taken(sheet->id)) sheet->id = nextFreeSheetId(sheetIdCounter, taken);
    noteSheetId(sheet->id);
    // Recorded before the sheet is moved away; a second "s1" in the same batch is then seen as
    // taken and gets a new id.
    held.insert(sheet->id);
    insertSheet(std::move(sheet), sheets_.size());
  }
}

Sheet* Workbook::insertSheet(std::unique_ptr<Sheet> sheet, std::size_t index) {
  if (!sheet) throw std::invalid_argument("Workbook::insertSheet: null sheet");
  if (index > sheets_.size()) throw std::out_of_range("Workbook::insertSheet: index out of range");
  sheet->bus = bus.get();
  Sheet* raw = sheet.get();
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(index), std::move(sheet));
  // A sheet put before others may become the first of its name, so names_ is extended only for an
  // insertion at the end and cleared otherwise.
  if (index + 1 == sheets_.size()) {
    names_.appended(sheets_);
  } else {
    names_.clear();
  }
  return raw;
}

Sheet* Workbook::sheetAt(std::size_t index) const {
  if (index >= sheets_.size()) throw std::out_of_range("Workbook::sheetAt: index out of range");
  return sheets_[index].get();
}

std::vector<Sheet*> Workbook::sheets() const {
  std::vector<Sheet*> out;
  out.reserve(sheets_.size());
  for (const auto& sheet : sheets_) out.push_back(sheet.get());
  return out;
}

Sheet* Workbook::findSheetById(std::string_view id) const {
  for (const auto& sheet : sheets_) {
    if (sheet->id == id) return sheet.get();
  }
  return nullptr;
}

std::optional<std::size_t> Workbook::indexOfSheet(std::string_view id) const {
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    if (sheets_[i]->id == id) return i;
  }
  return std::nullopt;
}

Sheet* Workbook::findSheetByName(std::string_view name) const {
  return sheetNamed(name, [this](const std::string& folded) { return names_.find(folded, sheets_); });
}

bool namesSheet(std::string_view name, const Sheet& sheet, const Workbook* workbook) {
  // The name must lead to this very sheet: when two sheets share a name, the later one gives
  // false.
  if (workbook != nullptr) return workbook->findSheetByName(name) == &sheet;
  const std::string own = foldName(sheet.name);
  return sheetNamed(name, [&](const std::string& folded) { return folded == own ? &sheet : nullptr; }) != nullptr;
}

// A stored id that matches no sheet falls back to the first tab; null comes back only when there
// are no sheets.
Sheet* Workbook::activeSheet() const {
  if (activeSheetId) {
    if (Sheet* sheet = findSheetById(*activeSheetId)) return sheet;
  }
  return sheets_.empty() ? nullptr : sheets_.front().get();
}

core::Result<void> Workbook::setActiveSheet(std::string_view id) {
  if (findSheetById(id) == nullptr) {
    return core::Result<void>::failure("No existe la hoja con id \"" + std::string(id) + "\"");
  }
  activeSheetId = std::string(id);
  return core::Result<void>::success();
}

bool precisionAsDisplayed(const Workbook& workbook) {
  // Without the member the answer is false, so full precision is the default; a stored value that
  // is not truthy, such as false, makes it true.
  const core::Json* fullPrecision = workbook.extra[kCalculationMember].find("fullPrecision");
  // As the writer takes the flag: any value but a true one is written "0".
  return fullPrecision != nullptr && !fullPrecision->truthy();
}

}  // namespace brivane::model
