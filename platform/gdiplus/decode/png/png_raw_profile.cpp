/*
 * Decodes a profile kept as text: it skips the name's line, reads a decimal byte count, then pairs
 * up hexadecimal digits. The count must match exactly, so the caller gets the whole profile or
 * nothing.
 */
#include "platform/gdiplus/decode/png/png_raw_profile.h"

#include <cctype>

namespace gdiplus {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Space(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::uint8_t> RawProfileBytes(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size() && Space(text[at])) ++at;
  // The profile's name, to the end of its line.
  while (at < text.size() && text[at] != '\n') ++at;
  while (at < text.size() && Space(text[at])) ++at;
  std::size_t count = 0;
  bool digits = false;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    count = count * 10 + static_cast<std::size_t>(text[at] - '0');
    // Checked after each digit, so a long number stops before it can overflow, and the reserve
    // below stays within limit.
    if (count > limit) return {};
    digits = true;
    ++at;
  }
  if (!digits || count == 0) return {};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count);
  int high = -1;
  for (; at < text.size(); ++at) {
    if (Space(text[at])) continue;
    if (text[at] == '\0') break;
    const int value = HexValue(text[at]);
    // A new pair may not start once count bytes are there: with a count of 2, a fifth digit fails.
    if (value < 0 || (high < 0 && bytes.size() == count)) return {};
    if (high < 0) {
      high = value;
    } else {
      // The digits 4 and d become 0x4D.
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  if (high >= 0 || bytes.size() != count) return {};
  return bytes;
}

}  // namespace gdiplus
