/*
 * Changes the text behind a name handle without disturbing the handles that share it. An unshared
 * entry is rewritten in place; a shared one is released and the new text gets an entry of its own.
 * Empty text stands either as a null entry or as an entry with an empty string.
 */
#include "io/xml/name.h"

#include <utility>

namespace brivane::io {

XmlName::XmlName(std::string_view text) : entry_(text.empty() ? nullptr : new Entry(std::string(text))) {}

XmlName::XmlName(std::string&& text) : entry_(text.empty() ? nullptr : new Entry(std::move(text))) {}

XmlName& XmlName::operator=(const XmlName& other) noexcept {
  if (entry_ != other.entry_) {
    other.retain();
    release();
    entry_ = other.entry_;
  }
  return *this;
}

XmlName& XmlName::operator=(std::string&& text) {
  if (entry_ != nullptr && !shared()) {
    entry_->text = std::move(text);
  } else {
    release();
    if (!text.empty()) entry_ = new Entry(std::move(text));
  }
  return *this;
}

void XmlName::assign(std::string_view text) {
  if (entry_ != nullptr && !shared()) {
    entry_->text.assign(text);
    return;
  }
  // The text may lie in the shared entry, which the release leaves alive.
  Entry* const fresh = text.empty() ? nullptr : new Entry(std::string(text));
  release();
  entry_ = fresh;
}

void XmlName::clear() noexcept {
  if (entry_ != nullptr && !shared()) {
    entry_->text.clear();
  } else {
    release();
  }
}

std::size_t XmlName::textBytes() const noexcept {
  if (entry_ == nullptr) return 0;
  const std::size_t capacity = entry_->text.capacity();
  // A capacity above an empty string's means a separate heap buffer, with one byte more for the
  // terminator: capacity 30 counts 31.
  return sizeof(Entry) + (capacity > std::string().capacity() ? capacity + 1 : 0);
}

}  // namespace brivane::io
