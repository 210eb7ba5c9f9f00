// A sheet's name: read as the std::string it is, written only by assignment, and every write counted, so
// that the workbook's name index can tell that no name changed since it was built without comparing each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::model {

class SheetName : public std::string {
 public:
  SheetName() = default;
  SheetName(std::string text) : std::string(std::move(text)) {}  // NOLINT: a name is made from any text
  SheetName(const char* text) : std::string(text) {}              // NOLINT
  SheetName(const SheetName&) = default;
  SheetName(SheetName&&) noexcept = default;
  ~SheetName() = default;

  SheetName& operator=(const SheetName& other) { return written(other); }
  SheetName& operator=(SheetName&& other) noexcept { return written(std::move(other)); }
  SheetName& operator=(std::string text) { return written(std::move(text)); }
  SheetName& operator=(const char* text) { return written(std::string(text)); }
  SheetName& operator=(std::string_view text) { return written(std::string(text)); }

  // Read-only element access: a character written in place would go uncounted.
  char operator[](std::size_t i) const { return std::string::operator[](i); }
  char at(std::size_t i) const { return std::string::at(i); }
  char front() const { return std::string::front(); }
  char back() const { return std::string::back(); }
  const char* data() const noexcept { return std::string::data(); }
  const_iterator begin() const noexcept { return std::string::begin(); }
  const_iterator end() const noexcept { return std::string::end(); }

  // How many times any sheet's name has been written since the program started.
  static std::uint64_t writes() noexcept;

 private:
  SheetName& written(std::string text) noexcept;

  // The editing members of std::string would change a name without counting it.
  using std::string::append;
  using std::string::assign;
  using std::string::clear;
  using std::string::erase;
  using std::string::insert;
  using std::string::operator+=;
  using std::string::pop_back;
  using std::string::push_back;
  using std::string::replace;
  using std::string::resize;
  using std::string::swap;
};

}  // namespace brivane::model
