// XML written as text into one growing string: the declaration, start tags with their attributes, end
// tags, empty elements and text. Texts go through the writer's escaping (element text by default),
// attribute values through the same with TAB, LF and CR as references; names are written as given, so
// they must already be valid XML names. The writer keeps no tree, adds no line breaks or indentation
// of its own (the caller appends them with raw) and uses no locale.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "io/xml/escape.h"

namespace brivane::io {

// One attribute to write: its name and a text or an integer value (written in decimal).
class XmlWriterAttribute {
 public:
  XmlWriterAttribute(std::string_view name, std::string_view value) : name_(name), text_(value) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  XmlWriterAttribute(std::string_view name, T value) : name_(name), isNumber_(true) {
    if constexpr (std::is_signed_v<T>) {
      signed_ = value;
    } else {
      unsigned_ = value;
      isUnsigned_ = true;
    }
  }

  std::string_view name() const { return name_; }
  // Appends the value, escaped as an attribute value (on top of `escaping`) when it is a text.
  void appendValue(std::string& output, XmlEscaping escaping) const;

 private:
  std::string_view name_;
  std::string_view text_;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  bool isNumber_ = false;
  bool isUnsigned_ = false;
};

class XmlWriter {
 public:
  using Attribute = XmlWriterAttribute;
  using Attributes = std::span<const Attribute>;

  explicit XmlWriter(XmlEscaping escaping = kXmlTextEscaping) : escaping_(escaping) {}

  // <?xml version="1.0" encoding="UTF-8"?> (with standalone="yes" when asked) and one line feed.
  void declaration(bool standalone);

  void startElement(std::string_view name, Attributes attributes = {});
  void startElement(std::string_view name, std::initializer_list<Attribute> attributes) {
    startElement(name, Attributes(attributes.begin(), attributes.size()));
  }
  void endElement(std::string_view name);
  // <name attributes/>
  void emptyElement(std::string_view name, Attributes attributes = {});
  void emptyElement(std::string_view name, std::initializer_list<Attribute> attributes) {
    emptyElement(name, Attributes(attributes.begin(), attributes.size()));
  }
  // Escaped character data.
  void text(std::string_view text) { appendXmlEscaped(out_, text, escaping_); }
  // <name>text</name>
  void textElement(std::string_view name, std::string_view text);
  // Markup or white space the caller vouches for, appended unchanged; never for model text.
  void raw(std::string_view markup) { out_.append(markup); }

  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::size_t size() const { return out_.size(); }
  const std::string& output() const { return out_; }
  // The text written so far; the writer is left empty.
  std::string take() {
    std::string written = std::move(out_);
    out_.clear();
    return written;
  }

 private:
  void appendTag(std::string_view name, Attributes attributes);

  XmlEscaping escaping_;
  std::string out_;
};

}  // namespace brivane::io
