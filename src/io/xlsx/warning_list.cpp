// The add-once warning list shared by the XLSX reader and writer.
#include "io/xlsx/warning_list.h"

#include <utility>

namespace brivane::io {

XlsxWarningList::XlsxWarningList() = default;

XlsxWarningList::XlsxWarningList(std::vector<std::string> texts) : XlsxWarningList() { addAll(texts); }

bool XlsxWarningList::add(std::string text) { return texts_.add(std::move(text)); }

void XlsxWarningList::addAll(std::vector<std::string>& texts) {
  for (std::string& text : texts) add(std::move(text));
  texts.clear();
}

std::vector<std::string> XlsxWarningList::take() { return texts_.take(); }

// The text and the record are deduplicated apart: when a second piece of content raises a text
// already listed, the text is dropped but its record is still offered to `leftOut_`.
void XlsxWarningList::leaveOut(LeftOut what, std::string text) {
  add(std::move(text));
  leaveOut(std::move(what));
}

void XlsxWarningList::leaveOut(LeftOut what) { leftOut_.add(std::move(what)); }

// Both lists of `other` are drained through the add-once paths, so a text or record that is
// already here is not repeated.
void XlsxWarningList::addAll(XlsxWarningList& other, std::string_view sheet) {
  std::vector<std::string> texts = other.take();
  addAll(texts);
  for (LeftOut& what : other.takeLeftOut()) {
    // Filled in before the record is added, so the add-once list compares it with its sheet; a
    // record that names a sheet keeps it.
    if (what.sheetName.empty()) what.sheetName = sheet;
    leaveOut(std::move(what));
  }
}

std::vector<LeftOut> XlsxWarningList::takeLeftOut() { return leftOut_.take(); }

void appendWarningOnce(XlsxWarningList* warnings, std::string text) {
  if (warnings != nullptr) warnings->add(std::move(text));
}

void leaveOutOnce(XlsxWarningList* warnings, LeftOut what, std::string text) {
  if (warnings != nullptr) warnings->leaveOut(std::move(what), std::move(text));
}

}  // namespace brivane::io
