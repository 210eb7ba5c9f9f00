/*
 * Turns bytes into padded base64 text and back. Whole-buffer and piecewise encoding share one
 * routine, which pads wherever its input ends, so the piecewise encoder must pass it multiples of
 * three bytes until it finishes. Decoding goes four characters at a time and accepts only text
 * that encoding could have produced.
 */
#include "core/base64.h"

#include <cstdint>

namespace brivane::core {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void appendBase64(std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  // Rounds up to whole groups: 4 bytes make (4 + 2) / 3 * 4 = 8 characters, the last two of them
  // '='.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* to = out.data() + start;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Through unsigned char first: a byte above 0x7F in a signed char would extend its sign over
    // the whole group.
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    *to++ = kAlphabet[(group >> 18) & 63];
    *to++ = kAlphabet[(group >> 12) & 63];
    *to++ = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    *to++ = left > 2 ? kAlphabet[group & 63] : '=';
  }
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  appendBase64(bytes, out);
  return out;
}

void Base64Encoder::append(std::string_view bytes, std::string& out) {
  if (heldCount_ > 0) {
    while (heldCount_ < 3 && !bytes.empty()) {
      if (heldCount_ == 2) {
        // held_ has room for two bytes, so the third goes straight into the group and is never
        // stored.
        const char group[3] = {held_[0], held_[1], bytes.front()};
        appendBase64(std::string_view(group, 3), out);
        heldCount_ = 0;
        bytes.remove_prefix(1);
        break;
      }
      held_[heldCount_++] = bytes.front();
      bytes.remove_prefix(1);
    }
    // The piece ran out before filling the group; what is held waits.
    if (heldCount_ > 0) return;
  }
  const std::size_t whole = bytes.size() / 3 * 3;
  appendBase64(bytes.substr(0, whole), out);
  for (const char c : bytes.substr(whole)) held_[heldCount_++] = c;
}

void Base64Encoder::finish(std::string& out) {
  appendBase64(std::string_view(held_, heldCount_), out);
  heldCount_ = 0;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Counted in the last group only; an '=' anywhere else reaches sextetOf and fails the text.
    // For "TQ==" padding is 2 and the group 0x4D0000, giving the one byte 'M'.
    const std::size_t padding = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0) : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int sextet = k >= 4 - padding ? 0 : sextetOf(text[i + k]);
      if (sextet < 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(sextet);
    }
    // Bits past the last byte must be zero, or the text would not come back as it was written.
    if ((padding == 2 && (group & 0xFFFF) != 0) || (padding == 1 && (group & 0xFF) != 0)) return std::nullopt;
    out += static_cast<char>(group >> 16 & 0xFF);
    if (padding < 2) out += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace brivane::core
