// The system's JSON value: styles, sheet objects, charts, options and whole workbook documents are held
// in it. Objects keep their members in insertion order with unique keys.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"

namespace brivane::core {

// A value is 16 bytes: the kind and one payload word (a flag, a double, or a pointer to the owned
// text, element list or member list). Reading the wrong kind gives a fallback or a shared empty value;
// changing operations first turn the value into the kind they need.
class Json {
 public:
  enum class Kind : std::int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };
  using Member = std::pair<std::string, Json>;

  Json() noexcept : kind_(Kind::Null) { payload_.number = 0.0; }
  Json(std::nullptr_t) noexcept : Json() {}
  Json(bool value) noexcept : kind_(Kind::Bool) { payload_.flag = value; }
  // Every integer type (int, long long, sizes, ...) becomes the nearest double.
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t> &&
             !std::same_as<I, char16_t> && !std::same_as<I, char32_t> && !std::same_as<I, wchar_t>)
  Json(I value) noexcept : kind_(Kind::Number) {
    payload_.number = static_cast<double>(value);
  }
  Json(double value) noexcept : kind_(Kind::Number) { payload_.number = value; }
  Json(const char* text);
  Json(std::string_view text);
  Json(std::string text);
  Json(std::vector<Json> elements);
  // Pairs are added in order through set(), so a repeated key replaces the earlier value in place.
  Json(std::initializer_list<Member> members);

  Json(const Json& other);
  Json(Json&& other) noexcept : kind_(other.kind_), sharedText_(other.sharedText_), payload_(other.payload_) {
    other.kind_ = Kind::Null;
    other.sharedText_ = false;
  }
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json() {
    if (kind_ >= Kind::String) release();
  }

  static Json array() { return Json(std::vector<Json>{}); }
  static Json object();
  static Json fromStrings(const std::vector<std::string>& items);

  // Reading: never throws, never changes the value.
  Kind kind() const noexcept { return kind_; }
  bool asBool(bool fallback) const noexcept { return kind_ == Kind::Bool ? payload_.flag : fallback; }
  double asNumber(double fallback) const noexcept { return kind_ == Kind::Number ? payload_.number : fallback; }
  // Rounded half away from zero and clamped to the int32 range; NaN and other kinds give the fallback.
  int asInt(int fallback) const noexcept;
  std::string asString(std::string_view fallback) const;
  const std::string& stringValue() const noexcept;
  const std::vector<Json>& elements() const noexcept;
  const std::vector<Member>& members() const noexcept;
  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  // The one truth of a flag or option: null false; a boolean its value; a number unless 0 or NaN; a string
  // unless it is empty or "0"; arrays and objects true.
  bool truthy() const noexcept;
  const Json* find(std::string_view key) const noexcept;
  Json* find(std::string_view key) noexcept;
  const Json& operator[](std::string_view key) const noexcept;
  const Json& operator[](std::size_t) const = delete;  // j[0] would read a null key pointer; use at()
  const Json& at(std::size_t index) const noexcept;

  // Changing. A returned reference stays valid until its list grows or this value changes again.
  Json& set(std::string_view key, Json value);
  Json& pushBack(Json value);
  std::vector<Member>& objectMembers();  // appended keys must be new
  std::vector<Json>& arrayElements();

  // Compact text for indent < 0; otherwise one element or member per line, indent spaces per level.
  std::string dump(int indent) const;
  static Result<Json> parse(std::string_view text);

 private:
  union Payload {
    bool flag;
    double number;
    std::string* text;
    std::vector<Json>* elements;
    std::vector<Member>* members;
  };

  void release() noexcept;
  void becomeString(std::string_view text);

  Kind kind_;
  bool sharedText_ = false;  // text points at a process-wide constant (empty or one byte), not owned
  Payload payload_;
};

// The text dump() gives a number (at most kNumberTextBytes bytes), written at `out`; returns its end. NaN is
// null; an infinity is 1e99999 or -1e99999, which reads back as the same infinity.
inline constexpr std::size_t kNumberTextBytes = 32;
char* writeNumberText(char* out, double x);
// Appends the text as dump() writes a string: in double quotes, with its escapes. Room for the text is
// made at once, so that a long text is not copied again while the output grows around it.
void appendJsonString(std::string& out, std::string_view text);
// Appends a piece of such a string's text with its escapes but no quotes, for a long text written in
// pieces between quotes the caller writes: the pieces give the bytes the whole text gives.
void appendJsonStringPiece(std::string& out, std::string_view text);

}  // namespace brivane::core
