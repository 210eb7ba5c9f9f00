// The add-once warning list shared by the XLSX reader and writer.
#include "io/xlsx/warning_list.h"

#include <utility>

namespace brivane::io {

XlsxWarningList::XlsxWarningList(std::vector<std::string> texts) { addAll(texts); }

bool XlsxWarningList::add(std::string text) {
  if (present_.contains(text)) return false;
  present_.insert(text);
  texts_.push_back(std::move(text));
  return true;
}

void XlsxWarningList::addAll(std::vector<std::string>& texts) {
  for (std::string& text : texts) add(std::move(text));
  texts.clear();
}

std::vector<std::string> XlsxWarningList::take() {
  present_.clear();
  return std::exchange(texts_, {});
}

void appendWarningOnce(XlsxWarningList* warnings, std::string text) {
  if (warnings != nullptr) warnings->add(std::move(text));
}

}  // namespace brivane::io
