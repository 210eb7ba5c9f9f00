// The XML writer: tags and attributes appended to the output, values through the one escaping.
#include "io/xml/writer.h"

#include <charconv>

namespace brivane::io {

// Both flags are set on a by-value copy, so the escaping the writer uses for element text stays as
// it was. A number skips escaping altogether: it holds nothing but digits and perhaps a minus
// sign.
void XmlWriterAttribute::appendValue(std::string& output, XmlEscaping escaping) const {
  if (!isNumber_) {
    escaping.carriageReturnReference = true;
    escaping.lineBreakReferences = true;
    appendXmlEscaped(output, text_, escaping);
    return;
  }
  // The longest 64-bit values, such as -9223372036854775808 and 18446744073709551615, take 20
  // characters, so the conversion cannot run out of room and its error code is not read. to_chars
  // writes no terminator, hence the append up to written.ptr.
  char digits[24];
  const auto written = isUnsigned_ ? std::to_chars(digits, digits + sizeof digits, unsigned_)
                                   : std::to_chars(digits, digits + sizeof digits, signed_);
  output.append(digits, written.ptr);
}

void XmlWriter::declaration(bool standalone) {
  out_ += standalone ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

// Leaves the tag unclosed: startElement ends it with > and emptyElement with />.
void XmlWriter::appendTag(std::string_view name, Attributes attributes) {
  out_ += '<';
  out_ += name;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name();
    out_ += "=\"";
    attribute.appendValue(out_, escaping_);
    out_ += '"';
  }
}

void XmlWriter::startElement(std::string_view name, Attributes attributes) {
  appendTag(name, attributes);
  out_ += '>';
}

void XmlWriter::endElement(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += '>';
}

void XmlWriter::emptyElement(std::string_view name, Attributes attributes) {
  appendTag(name, attributes);
  out_ += "/>";
}

void XmlWriter::textElement(std::string_view name, std::string_view text) {
  startElement(name);
  appendXmlEscaped(out_, text, escaping_);
  endElement(name);
}

}  // namespace brivane::io
