/*
 * Decoding takes one valid sequence at a time off the front of the bytes, and turns a byte that
 * starts none into a single escape unit. Encoding walks the units forward, joining surrogate pairs
 * before it looks for escapes. The round trip rests on ValidSequence being strict: a sequence
 * accepted loosely would come back as different bytes.
 */
#include "platform/win32/text/utf8_escape.h"

#include <cstdint>

namespace win32::text {
namespace {

// Length of the valid UTF-8 sequence at the front of s, with its code point; 0 if invalid.
// Overlong forms, surrogates and values above U+10FFFF are invalid, as the standard says.
std::size_t ValidSequence(std::string_view s, char32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = b(0);
  std::size_t len;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    // Continuation bytes, 0xC0 and 0xC1 (always overlong) and 0xF5 upwards (past U+10FFFF) cannot
    // lead.
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 AF has the right shape but yields 0x2F,
  // below the 0x800 minimum.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string DecodeEscapedUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp = 0;
    std::size_t len = ValidSequence(bytes, cp);
    if (len == 0) {
      // Only one byte is given up, so a sequence starting right after it is still found: E2 41
      // becomes 0xDCE2, then 'A'.
      out += static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(bytes[0]));
      len = 1;
    } else if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    bytes.remove_prefix(len);
  }
  return out;
}

std::string EncodeEscapedUtf8(std::u16string_view units, bool* usedDefault) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // Pairs are tested before escapes: the low half of U+1F480 is 0xDC80, which alone would be
    // read as byte 0x80.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out += static_cast<char>(u - kEscapeBase);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += '?';
      // Set but never cleared here, so the caller starts it at false.
      if (usedDefault) *usedDefault = true;
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace win32::text
