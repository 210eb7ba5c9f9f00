#include "io/xlsx/package/part_scanner.h"

#include <algorithm>

#include "core/utf.h"
#include "io/xml/parse.h"

namespace brivane::io {
namespace {

constexpr std::size_t kDrainBytes = 65536;
// "<!DOCTYPE" is the longer of the two declarations the watch looks for.
constexpr std::size_t kWatchedTail = 8;

}  // namespace

std::size_t PartSource::readRaw(char* buffer, std::size_t n) {
  const std::size_t got = raw_->read(buffer, n);
  if (doctype_ || got == 0) return got;
  const std::string_view bytes(buffer, got);
  // A declaration may begin in the last bytes of the window before.
  if (!watchTail_.empty()) doctype_ = hasDoctypeOrEntity(watchTail_ + std::string(bytes.substr(0, kWatchedTail)));
  doctype_ = doctype_ || hasDoctypeOrEntity(bytes);
  if (got >= kWatchedTail) {
    watchTail_.assign(bytes.substr(got - kWatchedTail));
  } else {
    watchTail_.append(bytes);
    if (watchTail_.size() > kWatchedTail) watchTail_.erase(0, watchTail_.size() - kWatchedTail);
  }
  return got;
}

void PartSource::start() {
  started_ = true;
  // The head tells the encoding (a byte-order mark, the first bytes, the declaration up to its end);
  // its bytes stay the start of the text.
  std::string head(kXmlEncodingHeadBytes, '\0');
  std::size_t got = 0;
  for (std::size_t more = 1; more > 0 && got < head.size() && head.find('>') >= got; got += more) {
    more = readRaw(head.data() + got, head.size() - got);
  }
  head.resize(got);
  const XmlDocumentEncoding encoding = detectXmlDocumentEncoding(head);
  switch (encoding.form) {
    case XmlDocumentEncoding::Form::Utf8:
      carry_ = std::move(head);
      return;
    case XmlDocumentEncoding::Form::SingleByte:
      singleByte_ = encoding.singleByte;
      appendXmlBytesAsUtf8(head, singleByte_, pending_);
      return;
    case XmlDocumentEncoding::Form::Refused:
      refusedEncoding_ = encoding.declared;
      whole_ = true;
      return;
    case XmlDocumentEncoding::Form::Utf16Le:
    case XmlDocumentEncoding::Form::Utf16Be:
      break;
  }
  // UTF-16 is converted whole, and watched once converted, since its raw bytes hide the declarations.
  std::string bytes = std::move(head);
  char window[kDrainBytes];
  for (std::size_t more; (more = readRaw(window, sizeof window)) > 0;) bytes.append(window, more);
  pending_ = xmlUtf16ToUtf8(std::string_view(bytes).substr(encoding.markLength),
                            encoding.form == XmlDocumentEncoding::Form::Utf16Be);
  doctype_ = doctype_ || hasDoctypeOrEntity(pending_);
  whole_ = true;
}

std::size_t PartSource::read(char* buffer, std::size_t n) {
  if (!started_) start();
  for (;;) {
    if (pendingAt_ < pending_.size()) {
      const std::size_t count = std::min(n, pending_.size() - pendingAt_);
      std::copy_n(pending_.data() + pendingAt_, count, buffer);
      pendingAt_ += count;
      if (pendingAt_ == pending_.size()) {
        pending_.clear();
        pendingAt_ = 0;
      }
      return count;
    }
    if (whole_ || n == 0) return 0;
    if (singleByte_ != XmlSourceEncoding::Utf8) {
      char window[kDrainBytes];
      const std::size_t got = readRaw(window, std::min(n, sizeof window));
      if (got == 0) return 0;
      appendXmlBytesAsUtf8(std::string_view(window, got), singleByte_, pending_);
      continue;
    }
    if (n <= carry_.size()) {
      // No room for a window after the bytes the last one left: one is read aside and queued.
      std::string window(kDrainBytes, '\0');
      window.resize(read(window.data(), window.size()));
      if (window.empty()) return 0;
      pending_.insert(pendingAt_, window);
      continue;
    }
    // The window is read straight into the caller's buffer, after the bytes the last one left.
    const std::size_t carried = carry_.size();
    std::copy_n(carry_.data(), carried, buffer);
    carry_.clear();
    const std::size_t got = readRaw(buffer + carried, n - carried);
    const std::string_view window(buffer, carried + got);
    if (got == 0) {
      if (carried == 0) return 0;
      core::appendRepairedUtf8(window, pending_, true);
      continue;
    }
    const std::size_t good = core::wellFormedUtf8Prefix(window);
    if (good < window.size()) {
      // What follows the first malformed byte waits repaired in pending_, but for a sequence cut short
      // at the end, which waits for the next window.
      const std::size_t used = good + core::appendRepairedUtf8(window.substr(good), pending_, false);
      carry_.assign(window.substr(used));
    }
    if (good > 0) return good;
  }
}

void PartSource::drain() {
  char window[kDrainBytes];
  while (readRaw(window, sizeof window) > 0) {
  }
}

PartScanner::PartScanner(std::string_view bytes) : memory_(bytes), source_(memory_), scanner_(source_) {
  scanner_.keepBlankText = true;
  scanner_.validUtf8Source = true;
  scanner_.start();
}

PartScanner::PartScanner(ByteSource& raw) : memory_(std::string_view()), source_(raw), scanner_(source_) {
  scanner_.keepBlankText = true;
  scanner_.validUtf8Source = true;
  scanner_.start();
}

// A child left at its start event is passed over by the same loop, its own children included.
bool PartScanner::skipElement() {
  return forEachChild([] { return true; });
}

bool PartScanner::forEachChild(const std::function<bool()>& child) {
  if (scanner_.selfClosing) return true;
  const std::uint64_t startDepth = scanner_.depth;
  for (;;) {
    switch (scanner_.next()) {
      case XmlPullEvent::EndElement:
        if (scanner_.depth == startDepth) return true;
        break;
      case XmlPullEvent::StartElement:
        if (!child()) return false;
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
      default:
        break;
    }
  }
}

void PartScanner::currentElement(XmlNode& out) const {
  out.kind = XmlNode::Kind::Element;
  out.value.clear();
  out.namespaceUri.clear();
  out.localName.assign(scanner_.localName);
  out.qualifiedName.assign(scanner_.qualifiedName);
  out.parent = nullptr;
  out.attributes.resize(scanner_.attributes.size());
  for (std::size_t i = 0; i < out.attributes.size(); ++i) {
    XmlAttribute& to = out.attributes[i];
    const XmlAttribute& from = scanner_.attributes[i];
    to.namespaceUri.clear();
    to.localName.assign(from.localName);
    to.qualifiedName.assign(from.qualifiedName);
    to.value.assign(from.value);
  }
}

bool PartScanner::readElement(XmlNode& out, std::uint64_t& budget) {
  currentElement(out);
  if (scanner_.selfClosing) {
    out.childNodes.clear();
    return true;
  }
  open_.clear();
  open_.push_back({&out, 0});
  // Children are filled in place of the ones an earlier read left; only new ones are appended, and
  // only to the innermost open node, so the pointers held here stay valid.
  const auto nextChild = [](OpenNode& parent) -> XmlNode& {
    if (parent.used == parent.node->childNodes.size()) parent.node->childNodes.emplace_back();
    return parent.node->childNodes[parent.used++];
  };
  for (;;) {
    switch (scanner_.next()) {
      case XmlPullEvent::StartElement: {
        if (budget == 0) return false;
        --budget;
        XmlNode& child = nextChild(open_.back());
        currentElement(child);
        if (scanner_.selfClosing) {
          child.childNodes.clear();
        } else {
          open_.push_back({&child, 0});
        }
        break;
      }
      case XmlPullEvent::EndElement:
        open_.back().node->childNodes.resize(open_.back().used);
        open_.pop_back();
        if (open_.empty()) return true;
        break;
      case XmlPullEvent::Text: {
        XmlNode& text = nextChild(open_.back());
        text.kind = XmlNode::Kind::Text;
        text.value.assign(scanner_.text);
        text.namespaceUri.clear();
        text.localName.clear();
        text.qualifiedName.clear();
        text.attributes.clear();
        text.childNodes.clear();
        text.parent = nullptr;
        break;
      }
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
    }
  }
}

}  // namespace brivane::io
