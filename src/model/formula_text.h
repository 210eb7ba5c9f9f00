// A cell's optional formula text, with the interface of std::optional<std::string>, held in one pointer.
// Copies share one immutable text and count their owners: a formula filled down a column with only
// absolute references is the same text a hundred thousand times, and a cell read into a temporary copies
// no bytes. Writing through a shared copy first gives it a text of its own, so copies behave as deep ones.
//
// A cell store may also lend its text to a cell it fills for reading now: a borrowed text is not counted
// (reading a formula cell then touches neither the count nor the text), and it lives only as long as the
// store keeps the cell. Any copy or move of a borrowed text is an owner of its own.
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
  FormulaText(S&& text) : bits_(owned(new Shared(std::forward<S>(text)))) {}
  FormulaText(const std::optional<std::string>& text) {
    if (text) bits_ = owned(new Shared(*text));
  }
  FormulaText(std::optional<std::string>&& text) {
    if (text) bits_ = owned(new Shared(std::move(*text)));
  }
  FormulaText(const FormulaText& other) noexcept : bits_(owned(acquire(other.target()))) {}
  FormulaText(FormulaText&& other) noexcept : bits_(other.takeOwned()) {}
  ~FormulaText() { release(bits_); }

  FormulaText& operator=(const FormulaText& other) noexcept {
    const std::uintptr_t next = owned(acquire(other.target()));
    release(std::exchange(bits_, next));
    return *this;
  }
  FormulaText& operator=(FormulaText&& other) noexcept {
    if (this != &other) release(std::exchange(bits_, other.takeOwned()));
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
    if (bits_ != 0 && !borrowed() && target()->owners.load(std::memory_order_acquire) == 1) {
      target()->text = std::string(std::forward<S>(text));
    } else {
      release(std::exchange(bits_, owned(new Shared(std::forward<S>(text)))));
    }
    return *this;
  }

  bool has_value() const noexcept { return bits_ != 0; }
  explicit operator bool() const noexcept { return bits_ != 0; }
  const std::string& operator*() const noexcept { return target()->text; }
  std::string& operator*() { return own(); }
  const std::string* operator->() const noexcept { return &target()->text; }
  std::string* operator->() { return &own(); }
  const std::string& value() const {
    if (bits_ == 0) throw std::bad_optional_access();
    return target()->text;
  }
  std::string value_or(std::string_view fallback) const { return bits_ != 0 ? target()->text : std::string(fallback); }
  void reset() noexcept { release(std::exchange(bits_, 0)); }
  template <class... Args>
  std::string& emplace(Args&&... args) {
    release(std::exchange(bits_, owned(new Shared(std::forward<Args>(args)...))));
    return target()->text;
  }
  operator std::optional<std::string>() const {
    return bits_ != 0 ? std::optional<std::string>(target()->text) : std::nullopt;
  }
  // Whether the two hold one text, not merely equal ones.
  bool sharesTextWith(const FormulaText& other) const noexcept {
    return bits_ != 0 && target() == other.target();
  }

  // The shared text as an opaque handle, for a store that keeps formulas in records of its own:
  // detach() hands an owner over (this copy is left empty), adopt() takes such an owner back, share()
  // makes one more owner of a handle held elsewhere, and borrow() makes this copy a borrower of it
  // (see above).
  void* detach() noexcept { return reinterpret_cast<Shared*>(takeOwned()); }
  static FormulaText adopt(void* handle) noexcept { return FormulaText(owned(static_cast<Shared*>(handle))); }
  static FormulaText share(void* handle) noexcept { return adopt(acquire(static_cast<Shared*>(handle))); }
  void borrow(void* handle) noexcept {
    release(std::exchange(bits_, handle == nullptr ? 0 : owned(static_cast<Shared*>(handle)) | kBorrowed));
  }
  static const std::string& textOf(const void* handle) noexcept { return static_cast<const Shared*>(handle)->text; }

  friend bool operator==(const FormulaText& a, const FormulaText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.target() == b.target() || *a == *b);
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
  static constexpr std::uintptr_t kBorrowed = 1;  // the low bit; a Shared is aligned beyond it

  explicit FormulaText(std::uintptr_t bits) noexcept : bits_(bits) {}

  static std::uintptr_t owned(Shared* shared) noexcept { return reinterpret_cast<std::uintptr_t>(shared); }
  Shared* target() const noexcept { return reinterpret_cast<Shared*>(bits_ & ~kBorrowed); }
  bool borrowed() const noexcept { return (bits_ & kBorrowed) != 0; }
  // This copy's text as an owner for another copy, leaving this one empty.
  std::uintptr_t takeOwned() noexcept {
    const std::uintptr_t bits = std::exchange(bits_, 0);
    return (bits & kBorrowed) != 0 ? owned(acquire(reinterpret_cast<Shared*>(bits & ~kBorrowed))) : bits;
  }

  static Shared* acquire(Shared* shared) noexcept {
    if (shared != nullptr) shared->owners.fetch_add(1, std::memory_order_relaxed);
    return shared;
  }
  static void release(std::uintptr_t bits) noexcept {
    if (bits == 0 || (bits & kBorrowed) != 0) return;
    Shared* shared = reinterpret_cast<Shared*>(bits);
    if (shared->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
  }
  // The text, made this copy's own first when other copies share it or it is borrowed.
  std::string& own() {
    if (borrowed() || target()->owners.load(std::memory_order_acquire) != 1) {
      release(std::exchange(bits_, owned(new Shared(target()->text))));
    }
    return target()->text;
  }

  std::uintptr_t bits_ = 0;
};

}  // namespace brivane::model
