// The names of an XML tree's elements (qualified, local, namespace URI), held as handles to text the
// nodes share: a tree of a million elements of a few names holds each name once, and a node costs its
// handles rather than three strings. A handle reads like the std::string it stands for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::io {

class XmlName {
 public:
  XmlName() noexcept = default;
  explicit XmlName(std::string_view text);
  explicit XmlName(std::string&& text);
  XmlName(const XmlName& other) noexcept : entry_(other.entry_) { retain(); }
  XmlName(XmlName&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
  XmlName& operator=(const XmlName& other) noexcept;
  XmlName& operator=(XmlName&& other) noexcept {
    if (this != &other) {
      release();
      entry_ = other.entry_;
      other.entry_ = nullptr;
    }
    return *this;
  }
  ~XmlName() { release(); }

  // Setting the text of a handle that shares it gives the handle text of its own; the text of one that
  // does not is changed in place, its storage reused.
  XmlName& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  XmlName& operator=(const std::string& text) { return *this = std::string_view(text); }
  XmlName& operator=(const char* text) { return *this = std::string_view(text); }
  XmlName& operator=(std::string&& text);
  void assign(std::string_view text);
  // Empty; a handle that does not share its text keeps its storage for the next text.
  void clear() noexcept;

  const std::string& str() const noexcept { return entry_ != nullptr ? entry_->text : kEmpty; }
  operator const std::string&() const noexcept { return str(); }
  operator std::string_view() const noexcept { return str(); }

  std::size_t size() const noexcept { return str().size(); }
  bool empty() const noexcept { return entry_ == nullptr || entry_->text.empty(); }
  const char* data() const noexcept { return str().data(); }
  const char* c_str() const noexcept { return str().c_str(); }
  char operator[](std::size_t index) const noexcept { return str()[index]; }
  std::string::const_iterator begin() const noexcept { return str().begin(); }
  std::string::const_iterator end() const noexcept { return str().end(); }
  bool starts_with(std::string_view text) const noexcept { return std::string_view(str()).starts_with(text); }
  bool ends_with(std::string_view text) const noexcept { return std::string_view(str()).ends_with(text); }

  // Whether another handle shares this one's text.
  bool shared() const noexcept { return entry_ != nullptr && entry_->references.load(std::memory_order_acquire) > 1; }
  // The heap bytes the text takes, counted once however many handles share it.
  std::size_t textBytes() const noexcept;

  friend bool operator==(const XmlName& a, const XmlName& b) noexcept {
    return a.entry_ == b.entry_ || a.str() == b.str();
  }
  friend bool operator==(const XmlName& a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
  friend bool operator==(const XmlName& a, const char* b) noexcept { return std::string_view(a.str()) == b; }
  friend std::string operator+(std::string a, const XmlName& b) { return std::move(a.append(b.str())); }
  friend std::string operator+(const XmlName& a, std::string_view b) { return std::string(a.str()).append(b); }
  friend std::string operator+(const XmlName& a, const char* b) { return std::string(a.str()).append(b); }

 private:
  struct Entry {
    explicit Entry(std::string&& value) : text(std::move(value)) {}
    std::atomic<std::uint32_t> references{1};
    std::string text;
  };

  void retain() const noexcept {
    if (entry_ != nullptr) entry_->references.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (entry_ == nullptr) return;
    if (entry_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete entry_;
    entry_ = nullptr;
  }

  static inline const std::string kEmpty;
  Entry* entry_ = nullptr;
};

}  // namespace brivane::io
