// Loading a whole XML data file into the node tree: empty files and document type declarations are
// refused, the encoding named by the XML declaration is converted to UTF-8, line breaks inside
// attribute values are normalised, and every failure becomes one Spanish message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "io/xml/node.h"

namespace brivane::io {

inline constexpr std::string_view kXmlEmptyFile = "El archivo XML está vacío";

// With `beyondTree`, a failure sets it when the document is well formed and only too much for the tree
// (the pull scanner reads it in bounded work).
core::Result<std::unique_ptr<XmlNode>> parseXmlDocument(std::string_view bytes, bool* beyondTree = nullptr);

// A document with a UTF-16 byte-order mark as UTF-8 without one; the units that were not UTF-16 text
// (lone surrogates, an odd last byte) become U+FFFD and are added to `replaced`.
std::string utf16XmlToUtf8(std::string_view bytes, std::uint64_t& replaced);
bool hasUtf16ByteOrderMark(std::string_view bytes);

// Converts the text in place to UTF-8 after its declared encoding; false with the reason in error
// (and the text unchanged) when its bytes cannot be read.
bool convertXmlToUtf8(std::string& text, std::string& error);

// Tabs and line breaks inside quoted attribute values become spaces, as XML attribute-value
// normalisation does; everything outside tags is copied unchanged.
std::string normalizeAttributeWhitespace(std::string text);

// Whether the lower-case pattern occurs in the text with its ASCII letters lower-cased.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view lowerPattern);

}  // namespace brivane::io
