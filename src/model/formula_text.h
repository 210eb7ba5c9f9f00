// A cell's optional formula text, with the interface of std::optional<std::string>, held in one pointer.
// Copies share one immutable text and count their owners: a formula filled down a column with only
// absolute references is the same text a hundred thousand times, and a cell read into a temporary copies
// no bytes. Writing through a shared copy first gives it a text of its own, so copies behave as deep ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace brivane::model {

class FormulaText {
 public:
  FormulaText() noexcept = default;
  FormulaText(std::nullopt_t) noexcept {}
  template <class S>
    requires std::is_constructible_v<std::string, S&&> && (!std::is_same_v<std::remove_cvref_t<S>, FormulaText>)
  FormulaText(S&& text) : shared_(new Shared(std::forward<S>(text))) {}
  FormulaText(const std::optional<std::string>& text) {
    if (text) shared_ = new Shared(*text);
  }
  FormulaText(std::optional<std::string>&& text) {
    if (text) shared_ = new Shared(std::move(*text));
  }
  FormulaText(const FormulaText& other) noexcept : shared_(acquire(other.shared_)) {}
  FormulaText(FormulaText&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  ~FormulaText() { release(shared_); }

  FormulaText& operator=(const FormulaText& other) noexcept {
    Shared* next = acquire(other.shared_);
    release(std::exchange(shared_, next));
    return *this;
  }
  FormulaText& operator=(FormulaText&& other) noexcept {
    if (this != &other) release(std::exchange(shared_, std::exchange(other.shared_, nullptr)));
    return *this;
  }
  FormulaText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  FormulaText& operator=(const std::optional<std::string>& text) { return *this = FormulaText(text); }
  FormulaText& operator=(std::optional<std::string>&& text) { return *this = FormulaText(std::move(text)); }
  template <class S>
    requires std::is_constructible_v<std::string, S&&> && (!std::is_same_v<std::remove_cvref_t<S>, FormulaText>)
  FormulaText& operator=(S&& text) {
    if (shared_ != nullptr && shared_->owners.load(std::memory_order_acquire) == 1) {
      shared_->text = std::string(std::forward<S>(text));
    } else {
      release(std::exchange(shared_, new Shared(std::forward<S>(text))));
    }
    return *this;
  }

  bool has_value() const noexcept { return shared_ != nullptr; }
  explicit operator bool() const noexcept { return shared_ != nullptr; }
  const std::string& operator*() const noexcept { return shared_->text; }
  std::string& operator*() { return own(); }
  const std::string* operator->() const noexcept { return &shared_->text; }
  std::string* operator->() { return &own(); }
  const std::string& value() const {
    if (shared_ == nullptr) throw std::bad_optional_access();
    return shared_->text;
  }
  std::string value_or(std::string_view fallback) const { return shared_ ? shared_->text : std::string(fallback); }
  void reset() noexcept { release(std::exchange(shared_, nullptr)); }
  template <class... Args>
  std::string& emplace(Args&&... args) {
    release(std::exchange(shared_, new Shared(std::forward<Args>(args)...)));
    return shared_->text;
  }
  operator std::optional<std::string>() const {
    return shared_ ? std::optional<std::string>(shared_->text) : std::nullopt;
  }
  // The shared text as an opaque handle, for a store that keeps formulas in records of its own:
  // detach() hands this copy's ownership over, adopt() takes such an ownership back, and share()
  // makes one more owner of a handle that stays held elsewhere.
  void* detach() noexcept { return std::exchange(shared_, nullptr); }
  static FormulaText adopt(void* handle) noexcept { return FormulaText(static_cast<Shared*>(handle)); }
  static FormulaText share(void* handle) noexcept { return adopt(acquire(static_cast<Shared*>(handle))); }
  static const std::string& textOf(const void* handle) noexcept { return static_cast<const Shared*>(handle)->text; }
  // Whether the two hold one text, not merely equal ones.
  bool sharesTextWith(const FormulaText& other) const noexcept {
    return shared_ != nullptr && shared_ == other.shared_;
  }

  friend bool operator==(const FormulaText& a, const FormulaText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.shared_ == b.shared_ || *a == *b);
  }
  friend bool operator==(const FormulaText& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const FormulaText& a, std::string_view text) { return a.has_value() && *a == text; }
  friend bool operator==(const FormulaText& a, const std::string& text) { return a.has_value() && *a == text; }
  friend bool operator==(const FormulaText& a, const char* text) { return a.has_value() && *a == text; }

 private:
  struct Shared {
    template <class... Args>
    explicit Shared(Args&&... args) : text(std::forward<Args>(args)...) {}
    std::atomic<std::uint32_t> owners{1};
    std::string text;
  };

  explicit FormulaText(Shared* shared) noexcept : shared_(shared) {}

  static Shared* acquire(Shared* shared) noexcept {
    if (shared != nullptr) shared->owners.fetch_add(1, std::memory_order_relaxed);
    return shared;
  }
  static void release(Shared* shared) noexcept {
    if (shared != nullptr && shared->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
  }
  // The text, made this copy's own first when other copies share it.
  std::string& own() {
    if (shared_->owners.load(std::memory_order_acquire) != 1) {
      release(std::exchange(shared_, new Shared(shared_->text)));
    }
    return shared_->text;
  }

  Shared* shared_ = nullptr;
};

}  // namespace brivane::model
