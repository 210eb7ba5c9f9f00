// The XML pull scanner: tokens are found in a buffer that grows chunk by chunk from the source
// and drops consumed input; each text run or tag is held whole, up to a fixed size.
#include "io/xml/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "core/ascii.h"
#include "core/utf.h"
#include "io/xml/checks.h"

namespace brivane::io {
namespace {

constexpr std::size_t kChunkSize = 65536;
constexpr std::size_t kDiscardAfter = 1048576;
// A single tag, text run, comment or CDATA section larger than this stops the scan.
constexpr std::size_t kMaxTokenBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxOpenElements = 512;
// Up to this many attributes, duplicates are found by comparing with each earlier one.
constexpr std::size_t kLinearAttributeCheck = 16;
// The name keys kept for the next tag; a tag of more gives its storage back.
constexpr std::size_t kKeptNameKeys = 65'536;

// The bytes decodeCharacterData must look at, in text and in attribute values (white space kept raw or not).
constexpr std::array<bool, 256> attentionTable(std::string_view bytes) {
  std::array<bool, 256> table{};
  for (const char c : bytes) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kTextAttention = attentionTable("&\r");
constexpr std::array<bool, 256> kAttributeAttention = attentionTable("&\r\t\n<");
constexpr std::array<bool, 256> kRawAttributeAttention = attentionTable("&<");

constexpr std::string_view kTokenTooLarge =
    "El archivo XML contiene una etiqueta o un bloque de texto de más de 64 MiB seguidos; no se "
    "puede leer";

bool isNameEnd(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case '"': case '\'': case '/': case '<': case '=': case '>':
      return true;
    default:
      return false;
  }
}

std::string_view afterFirstColon(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

using core::asciiLower;
using core::isAsciiSpace;

}  // namespace

XmlNode makeElementNode(const XmlPullScanner& scanner, bool localNamesOnly) {
  XmlNode node;
  node.kind = XmlNode::Kind::Element;
  node.localName = scanner.localName;
  if (localNamesOnly || scanner.qualifiedName.size() == scanner.localName.size()) {
    node.qualifiedName = node.localName;  // the same text, shared
  } else {
    node.qualifiedName = scanner.qualifiedName;
  }
  node.attributes.reserve(scanner.attributes.size());
  for (const XmlAttribute& attribute : scanner.attributes) {
    if (!localNamesOnly) {
      node.attributes.push_back(attribute);
      continue;
    }
    const std::string_view name = attribute.qualifiedName;
    if (name == "xmlns" || name.starts_with("xmlns:")) continue;
    node.attributes.push_back({std::string(), attribute.localName, attribute.localName, attribute.value});
  }
  return node;
}

XmlNode makeTextNode(std::string&& text) {
  XmlNode node;
  node.kind = XmlNode::Kind::Text;
  node.value = std::move(text);
  return node;
}

XmlPullScanner::XmlPullScanner(ByteSource& source) : source_(&source) {}

bool XmlPullScanner::readChunk(std::string& target) {
  if (sourceExhausted_) return false;
  // Read in place, so that the bytes are copied once, from the source into the buffer.
  const std::size_t before = target.size();
  target.resize(before + kChunkSize);
  const std::size_t got = std::min(source_->read(target.data() + before, kChunkSize), kChunkSize);
  target.resize(before + got);
  if (got == 0) {
    sourceExhausted_ = true;
    return false;
  }
  return true;
}

bool XmlPullScanner::addChunk() {
  if (buffer_.size() - position_ >= kMaxTokenBytes) {
    tokenTooLarge_ = true;
    return false;
  }
  const std::size_t before = buffer_.size();
  if (sourceEncoding_ == XmlSourceEncoding::Utf8) {
    if (!readChunk(buffer_)) return false;
  } else {
    std::string raw;
    if (!readChunk(raw)) return false;
    appendXmlBytesAsUtf8(raw, sourceEncoding_, buffer_);
  }
  // No part of a document may hold a NUL (other control characters are read leniently): past one
  // nothing is read, so that no token can run across it.
  const std::size_t nul = buffer_.find('\0', before);
  if (nul != std::string::npos) {
    nulFound_ = true;
    buffer_.erase(nul);
    sourceExhausted_ = true;
  }
  return true;
}

bool XmlPullScanner::ensureAvailable(std::size_t count) {
  while (buffer_.size() - position_ < count) {
    if (!addChunk()) return false;
  }
  return true;
}

bool XmlPullScanner::tokenFits(std::size_t end) {
  // The reads stop once a token has this many bytes without its end; a token found whole but longer is
  // refused as well, so that how much of it one read brought decides nothing.
  if (end - position_ <= kMaxTokenBytes) return true;
  tokenTooLarge_ = true;
  return false;
}

std::size_t XmlPullScanner::find(std::string_view pattern, std::size_t from) {
  for (;;) {
    const std::size_t at = std::string_view(buffer_).find(pattern, from);
    if (at != std::string_view::npos) return tokenFits(at + pattern.size()) ? at : std::string_view::npos;
    // A match may still begin in the last bytes once more input arrives.
    if (buffer_.size() + 1 > pattern.size()) from = std::max(from, buffer_.size() + 1 - pattern.size());
    if (!addChunk()) return std::string_view::npos;
  }
}

std::size_t XmlPullScanner::findByte(char byte, std::size_t from) {
  for (;;) {
    if (from < buffer_.size()) {
      const void* at = std::memchr(buffer_.data() + from, byte, buffer_.size() - from);
      if (at != nullptr) {
        const auto found = static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data());
        return tokenFits(found + 1) ? found : std::string_view::npos;
      }
    }
    from = std::max(from, buffer_.size());
    if (!addChunk()) return std::string_view::npos;
  }
}

std::string_view XmlPullScanner::innermostName() const {
  if (openEnds_.empty()) return {};
  const std::size_t begin = openEnds_.size() > 1 ? openEnds_[openEnds_.size() - 2] : 0;
  return std::string_view(openNames_).substr(begin, openEnds_.back() - begin);
}

void XmlPullScanner::pushOpen(std::string_view name) {
  openNames_.append(name);
  openEnds_.push_back(openNames_.size());
}

void XmlPullScanner::popOpen() {
  openEnds_.pop_back();
  openNames_.resize(openEnds_.empty() ? 0 : openEnds_.back());
}

void XmlPullScanner::setName(std::string_view name) {
  // Neighbouring events often name the same element (a start after the end of its twin, an end after
  // the text in it): then both names stand as they are.
  if (qualifiedName == name) return;
  qualifiedName.assign(name);
  localName.assign(afterFirstColon(name));
}

void XmlPullScanner::addNameKey(std::string_view content, std::string_view name) {
  tagNameKeys_.push_back(NameKey{std::hash<std::string_view>{}(name), static_cast<std::uint32_t>(name.data() - content.data()),
                                 static_cast<std::uint32_t>(name.size())});
}

std::optional<std::string_view> XmlPullScanner::repeatedAttributeName(std::string_view content, std::size_t before) {
  if (tagNameKeys_.empty()) return std::nullopt;
  // Equal names have equal hashes: sorted by hash, then by place, each name is compared only with the
  // few that share its hash. The repetition told is the one that comes first in the text.
  std::sort(tagNameKeys_.begin(), tagNameKeys_.end(), [](const NameKey& a, const NameKey& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.offset < b.offset;
  });
  const auto nameOf = [&](const NameKey& key) { return content.substr(key.offset, key.length); };
  std::optional<NameKey> first;
  for (std::size_t i = 1; i < tagNameKeys_.size(); ++i) {
    if (tagNameKeys_[i].hash != tagNameKeys_[i - 1].hash || tagNameKeys_[i].offset >= before) continue;
    for (std::size_t k = i; k-- > 0 && tagNameKeys_[k].hash == tagNameKeys_[i].hash;) {
      if (nameOf(tagNameKeys_[k]) != nameOf(tagNameKeys_[i])) continue;
      if (!first || tagNameKeys_[i].offset < first->offset) first = tagNameKeys_[i];
      break;
    }
  }
  tagNameKeys_.clear();
  if (tagNameKeys_.capacity() > kKeptNameKeys) std::vector<NameKey>().swap(tagNameKeys_);
  if (!first) return std::nullopt;
  return nameOf(*first);
}

XmlPullEvent XmlPullScanner::failAt(std::size_t offset, std::string_view reason) {
  if (const auto repeated = repeatedAttributeName(tagContent_, offset)) {
    return fail("Attribute " + std::string(*repeated) + " redefined");
  }
  return fail(reason);
}

bool XmlPullScanner::failedOnRepeatedName(std::string_view content, std::size_t offset) {
  const auto repeated = repeatedAttributeName(content, offset);
  if (repeated) fail("Attribute " + std::string(*repeated) + " redefined");
  return repeated.has_value();
}

XmlPullEvent XmlPullScanner::failRedefined(std::string_view name) {
  return fail("Attribute " + std::string(name) + " redefined");
}

XmlPullEvent XmlPullScanner::fail(std::string_view reason) {
  failed_ = true;
  error.assign(kXmlNotWellFormed);
  error += core::repairUtf8(reason);  // valid UTF-8 whatever bytes the document held
  return XmlPullEvent::Error;
}

XmlPullEvent XmlPullScanner::failAtEnd(std::string_view reason) {
  if (tokenTooLarge_) {
    failed_ = true;
    error.assign(kTokenTooLarge);
    return XmlPullEvent::Error;
  }
  return fail(nulFound_ ? std::string_view("Char 0x0 out of allowed range") : reason);
}

bool XmlPullScanner::reachesCut(std::string_view raw) const {
  return nulFound_ && raw.data() + raw.size() == buffer_.data() + buffer_.size();
}

bool XmlPullScanner::start() {
  while (buffer_.size() < 4 && addChunk()) {
  }
  if (buffer_.size() > 2 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
  const std::string name =
      validUtf8Source ? std::string() : declaredXmlEncoding(std::string_view(buffer_).substr(position_));
  sourceEncoding_ = xmlEncodingOfName(name);
  encodingError_ = xmlEncodingFailureReason(name);
  checkUtf8_ = sourceEncoding_ == XmlSourceEncoding::Utf8 && !validUtf8Source;
  if (sourceEncoding_ != XmlSourceEncoding::Utf8) {
    buffer_ = xmlBytesToUtf8(std::string_view(buffer_).substr(position_), sourceEncoding_);
    position_ = 0;
  }
  return true;
}

XmlPullEvent XmlPullScanner::endOfInput() {
  if (nulFound_) return failAtEnd({});
  if (!openEnds_.empty()) return fail("Premature end of data in tag " + std::string(innermostName()));
  if (rootSeen_) {
    ended_ = true;
    return XmlPullEvent::EndOfDocument;
  }
  return fail("Start tag expected, '<' not found");
}

XmlPullEvent XmlPullScanner::next() {
  if (failed_) return XmlPullEvent::Error;
  if (ended_) return XmlPullEvent::EndOfDocument;
  if (position_ > kDiscardAfter) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
  for (;;) {
    if (position_ >= buffer_.size() && !addChunk()) return endOfInput();
    if (buffer_[position_] != '<') {
      std::size_t end = findByte('<', position_);
      if (end == std::string_view::npos) {
        if (tokenTooLarge_) return failAtEnd({});
        end = buffer_.size();
      }
      const std::string_view run = std::string_view(buffer_).substr(position_, end - position_);
      position_ = end;
      const bool blank = isXmlBlank(run);
      if (blank && (!keepBlankText || openEnds_.empty())) continue;
      if (openEnds_.empty()) {
        return fail(rootSeen_ ? "Extra content at the end of the document" : "Start tag expected, '<' not found");
      }
      text.clear();
      if (!decodeCharacterData(run, text, false)) return XmlPullEvent::Error;
      depth = openCount();
      cdata = false;
      blankAsWritten = blank;
      return XmlPullEvent::Text;
    }
    ensureAvailable(9);
    const std::string_view rest = std::string_view(buffer_).substr(position_);
    if (rest.starts_with("<!--")) {
      const std::size_t close = find("-->", position_ + 4);
      if (close == std::string_view::npos) return failAtEnd("Comment not terminated");
      position_ = close + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t close = find("]]>", position_ + 9);
      if (close == std::string_view::npos) return failAtEnd("CData section not finished");
      if (openEnds_.empty()) return fail("Extra content at the end of the document");
      text.assign(buffer_, position_ + 9, close - position_ - 9);
      position_ = close + 3;
      if (checkUtf8_ && !core::isValidUtf8(text)) return fail(encodingError_);
      if (text.empty()) continue;
      depth = openCount();
      cdata = true;
      blankAsWritten = false;
      return XmlPullEvent::Text;
    }
    if (rest.size() < 2) return readStartTag();
    if (rest[1] == '?') {
      const std::size_t close = find("?>", position_ + 2);
      if (close == std::string_view::npos) return failAtEnd("ParsePI: PI xml never end ...");
      position_ = close + 2;
      continue;
    }
    if (rest[1] == '!') {
      bool doctype = rest.size() >= 9;
      for (std::size_t k = 0; doctype && k < 9; ++k) doctype = asciiLower(rest[k]) == "<!doctype"[k];
      if (!doctype) return fail("StartTag: invalid element name");
      failed_ = true;
      error.assign(kXmlDoctypeRefused);
      return XmlPullEvent::Error;
    }
    if (rest[1] == '/') {
      const std::size_t close = findByte('>', position_ + 2);
      if (close == std::string_view::npos) return failAtEnd("expected '>'");
      std::string_view name = std::string_view(buffer_).substr(position_ + 2, close - position_ - 2);
      while (!name.empty() && isAsciiSpace(name.back())) name.remove_suffix(1);
      if (openEnds_.empty() || name != innermostName()) {
        return fail("Opening and ending tag mismatch: " + std::string(innermostName()) + " and " + std::string(name));
      }
      setName(name);
      popOpen();
      position_ = close + 1;
      depth = openCount();
      attributes.clear();
      selfClosing = false;
      return XmlPullEvent::EndElement;
    }
    return readStartTag();
  }
}

XmlPullEvent XmlPullScanner::readStartTag() {
  // The tag ends at the first '>' outside a quoted run; after more input the search resumes.
  std::size_t searched = position_ + 1;
  char quote = 0;
  std::size_t close;
  while ((close = findTagEnd(buffer_, searched, quote)) == std::string_view::npos) {
    searched = buffer_.size();
    if (!addChunk()) return failAtEnd("Couldn't find end of Start Tag");
  }
  if (!tokenFits(close + 1)) return failAtEnd({});

  std::string_view content = std::string_view(buffer_).substr(position_ + 1, close - position_ - 1);
  selfClosing = !content.empty() && content.back() == '/';
  if (selfClosing) content.remove_suffix(1);

  std::size_t at = 0;
  while (at < content.size() && !isNameEnd(content[at])) ++at;
  const std::string_view name = content.substr(0, at);
  if (name.empty() || name[0] == '-' || name[0] == '.' || (name[0] >= '0' && name[0] <= '9')) {
    return fail("StartTag: invalid element name");
  }
  const bool utf8 = checkUtf8_;
  if (utf8 && !core::isValidUtf8(name)) return fail(encodingError_);
  if (rootSeen_ && openEnds_.empty()) return fail("Extra content at the end of the document");

  setName(name);
  std::size_t count = 0;  // attributes of this tag; the vector's strings are reused
  tagAttributeNames_.clear();
  tagNameKeys_.clear();
  tagContent_ = content;
  for (;;) {
    const std::size_t before = at;
    while (at < content.size() && isAsciiSpace(content[at])) ++at;
    if (at >= content.size()) break;
    if (at == before) return failAt(at, "attributes construct error");
    const std::size_t nameStart = at;
    while (at < content.size() && !isNameEnd(content[at])) ++at;
    const std::string_view attributeName = content.substr(nameStart, at - nameStart);
    if (attributeName.empty()) return failAt(nameStart, "attributes construct error");
    if (utf8 && !core::isValidUtf8(attributeName)) return failAt(nameStart, encodingError_);
    while (at < content.size() && isAsciiSpace(content[at])) ++at;
    if (at >= content.size() || content[at] != '=') {
      return failAt(nameStart, "Specification mandates value for attribute " + std::string(attributeName));
    }
    ++at;
    while (at < content.size() && isAsciiSpace(content[at])) ++at;
    if (at >= content.size() || (content[at] != '"' && content[at] != '\'')) {
      return failAt(nameStart, "AttValue: \" or ' expected");
    }
    const std::size_t valueEnd = content.find(content[at], at + 1);
    if (valueEnd == std::string_view::npos) return failAt(nameStart, "AttValue: ' expected");
    const std::string_view raw = content.substr(at + 1, valueEnd - at - 1);
    at = valueEnd + 1;

    // The first names are compared at once (views into the buffer, which stays put until the tag is
    // done); past them each name leaves its hash, and the hashes are sorted once the tag is read.
    bool duplicate = false;
    if (const std::size_t names = tagAttributeNames_.size(); names < kLinearAttributeCheck) {
      for (std::size_t k = 0; k < names && !duplicate; ++k) duplicate = tagAttributeNames_[k] == attributeName;
      tagAttributeNames_.push_back(attributeName);
      if (names + 1 == kLinearAttributeCheck && !duplicate) {
        for (const std::string_view known : tagAttributeNames_) addNameKey(content, known);
      }
    } else {
      addNameKey(content, attributeName);
    }
    std::string& value = count < maxAttributes ? valueSlot(count) : leftOutValue_;
    value.clear();
    if (!decodeCharacterData(raw, value, true)) {
      // Its own fault is told unless a repetition came before it.
      failedOnRepeatedName(content, nameStart);
      return XmlPullEvent::Error;
    }
    if (duplicate) return failRedefined(attributeName);
    if (count >= maxAttributes) {
      ++attributesLeftOut;
      continue;
    }
    XmlAttribute& attribute = attributes[count];
    attribute.namespaceUri.clear();
    attribute.qualifiedName.assign(attributeName);
    attribute.localName.assign(afterFirstColon(attributeName));
    ++count;
  }
  // Only a tag of many attributes has hashed names left to compare.
  if (!tagNameKeys_.empty() && failedOnRepeatedName(content, content.size())) return XmlPullEvent::Error;
  attributes.resize(count);

  depth = openCount();
  if (openCount() >= kMaxOpenElements) return fail("nesting too deep");
  if (!selfClosing) pushOpen(name);
  rootSeen_ = true;
  position_ = close + 1;
  text.clear();
  return XmlPullEvent::StartElement;
}

bool XmlPullScanner::decodeCharacterData(std::string_view raw, std::string& out, bool inAttribute) {
  if (checkUtf8_ && !core::isValidUtf8(raw)) {
    fail(encodingError_);
    return false;
  }
  const auto& attention =
      !inAttribute ? kTextAttention : rawAttributeWhitespace ? kRawAttributeAttention : kAttributeAttention;
  const auto plainEnd = [&](std::size_t plain) {
    while (plain < raw.size() && !attention[static_cast<unsigned char>(raw[plain])]) ++plain;
    return plain;
  };
  std::size_t i = 0;
  const std::size_t size = raw.size();
  if (plainEnd(0) == size) {
    out.append(raw);  // the common case: nothing to decode
    return true;
  }
  out.reserve(out.size() + raw.size());
  while (i < size) {
    // Copy the plain bytes up to the next one that needs attention in one piece.
    const std::size_t plain = plainEnd(i);
    out.append(raw, i, plain - i);
    i = plain;
    if (i >= size) break;

    const char c = raw[i];
    if (c == '\r') {
      out += inAttribute ? ' ' : '\n';
      i += (i + 1 < size && raw[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\t' || c == '\n') {
      out += ' ';
      ++i;
      continue;
    }
    if (c == '<') {
      fail("Unescaped '<' not allowed in attributes values");
      return false;
    }
    // A reference: its ';' must come within 12 bytes of the '&'.
    const std::string_view window = raw.substr(i + 1, 12);
    const std::size_t semicolon = window.find(';');
    if (semicolon == std::string_view::npos) {
      // A reference that a NUL cut short fails at that character.
      if (i + 13 > size && reachesCut(raw)) {
        failAtEnd({});
      } else {
        fail("undefined entity");
      }
      return false;
    }
    const std::string_view name = window.substr(0, semicolon);
    i += semicolon + 2;
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() < 2 || name[0] != '#') {
      fail("undefined entity");
      return false;
    } else {
      const XmlCharacterReference reference = readXmlCharacterReference(name);
      if (!reference.valid) {
        fail("xmlParseCharRef: invalid xmlChar value " + std::to_string(reference.value));
        return false;
      }
      core::appendUtf8(out, static_cast<std::uint32_t>(reference.value));
    }
  }
  return true;
}

bool XmlPullScanner::readElement(XmlNode& out, std::uint64_t maxElements, bool& truncated) {
  out = makeElementNode(*this, false);
  truncated = false;
  if (selfClosing) return true;
  const std::uint64_t startDepth = depth;
  std::vector<XmlNode*> open{&out};
  std::uint64_t kept = 0;
  std::uint64_t skip = 0;
  for (;;) {
    switch (next()) {
      case XmlPullEvent::StartElement:
        if (skip == 0 && kept < maxElements) {
          ++kept;
          XmlNode& parent = *open.back();
          parent.childNodes.push_back(makeElementNode(*this, false));
          if (!selfClosing) open.push_back(&parent.childNodes.back());
        } else {
          truncated = true;
          if (!selfClosing) ++skip;
        }
        break;
      case XmlPullEvent::EndElement:
        if (depth == startDepth) return true;
        if (skip > 0) {
          --skip;
        } else {
          open.pop_back();
        }
        break;
      case XmlPullEvent::Text:
        if (skip == 0) open.back()->childNodes.push_back(makeTextNode(std::move(text)));
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
    }
  }
}

}  // namespace brivane::io
