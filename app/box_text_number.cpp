#include "app/box_text_number.h"

namespace {
// Only these count as white space, whatever the locale: no byte from 0x80 up.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
}  // namespace

std::int32_t BoxTextToNumber(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Wraps modulo 2^32 as unsigned arithmetic does: no overflow check, no clamping.
  std::uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + (*p - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}
