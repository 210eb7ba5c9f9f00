// The add-once warning list shared by the XLSX reader and writer.
#include "io/xlsx/warning_list.h"

#include <utility>

namespace brivane::io {

XlsxWarningList::XlsxWarningList()
    : texts_(std::make_unique<std::vector<std::string>>()), present_(0, ByText{texts_.get()}, ByText{texts_.get()}) {}

XlsxWarningList::XlsxWarningList(std::vector<std::string> texts) : XlsxWarningList() { addAll(texts); }

bool XlsxWarningList::add(std::string text) {
  if (present_.find(std::string_view(text)) != present_.end()) return false;
  texts_->push_back(std::move(text));
  present_.insert(texts_->size() - 1);
  return true;
}

void XlsxWarningList::addAll(std::vector<std::string>& texts) {
  for (std::string& text : texts) add(std::move(text));
  texts.clear();
}

std::vector<std::string> XlsxWarningList::take() {
  present_.clear();
  return std::exchange(*texts_, {});
}

void XlsxWarningList::leaveOut(LeftOut what, std::string text) {
  add(std::move(text));
  leaveOut(std::move(what));
}

void XlsxWarningList::leaveOut(LeftOut what) {
  std::string key = std::to_string(static_cast<int>(what.kind));
  key += '\0';
  key += what.sheetName;
  key += '\0';
  key += what.partPath;
  if (leftOutKeys_.insert(std::move(key)).second) leftOut_.push_back(std::move(what));
}

void XlsxWarningList::addAll(XlsxWarningList& other, std::string_view sheet) {
  std::vector<std::string> texts = other.take();
  addAll(texts);
  for (LeftOut& what : other.takeLeftOut()) {
    if (what.sheetName.empty()) what.sheetName = sheet;
    leaveOut(std::move(what));
  }
}

std::vector<LeftOut> XlsxWarningList::takeLeftOut() {
  leftOutKeys_.clear();
  return std::exchange(leftOut_, {});
}

void appendWarningOnce(XlsxWarningList* warnings, std::string text) {
  if (warnings != nullptr) warnings->add(std::move(text));
}

void leaveOutOnce(XlsxWarningList* warnings, LeftOut what, std::string text) {
  if (warnings != nullptr) warnings->leaveOut(std::move(what), std::move(text));
}

}  // namespace brivane::io
