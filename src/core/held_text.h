// A text carried by a record on its way from a cell to what shows it: a view of text kept elsewhere (a
// sheet's stored cell) or a text of its own (a formatted number). A cell of megabytes then reaches the
// painters without a copy at every step, and a short text made on the way needs no owner elsewhere.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace brivane::core {

class HeldText {
 public:
  HeldText() = default;
  // Implicit: a text of its own is what most records are given.
  HeldText(std::string text) : own_(std::move(text)) {}
  HeldText(const char* text) : own_(text) {}

  // A view of `text`, which must outlive this and every copy of it; copies share the view.
  static HeldText lent(std::string_view text) {
    HeldText held;
    held.lent_ = text;
    held.isLent_ = true;
    return held;
  }

  std::string_view view() const { return isLent_ ? lent_ : std::string_view(own_); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  bool isLent() const { return isLent_; }

  friend bool operator==(const HeldText& a, const HeldText& b) { return a.view() == b.view(); }
  friend bool operator==(const HeldText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const HeldText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const HeldText& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const HeldText& text) { return out << text.view(); }

 private:
  std::string own_;
  std::string_view lent_;
  bool isLent_ = false;
};

}  // namespace brivane::core
